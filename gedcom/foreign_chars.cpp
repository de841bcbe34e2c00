/*
 * Bytes of 128 or more are swapped one for one through a table built at compile time from a short
 * list of pairs, so a text keeps its length.
 */
#include "gedcom/foreign_chars.h"

#include <array>
#include <cstdint>

namespace gedcom {
namespace {

struct Replacement {
  uint8_t code;
  char plain;
};

constexpr Replacement kReplacements[] = {
    {128, 'C'}, {129, 'u'}, {150, 'u'}, {151, 'u'}, {163, 'u'}, {130, 'e'}, {136, 'e'},
    {137, 'e'}, {138, 'e'}, {131, 'a'}, {132, 'a'}, {133, 'a'}, {134, 'a'}, {160, 'a'},
    {135, 'c'}, {139, 'i'}, {140, 'i'}, {141, 'i'}, {161, 'i'}, {142, 'A'}, {143, 'A'},
    {144, 'E'}, {147, 'o'}, {148, 'o'}, {149, 'o'}, {162, 'o'}, {152, 'y'}, {153, 'O'},
    {154, 'U'}, {164, 'n'}, {165, 'N'}, {168, '?'}, {173, '!'},
};

// Replacement of each code from 128 to 255.
constexpr std::array<char, 128> BuildTable() {
  std::array<char, 128> table{};
  for (char& c : table) c = '*';
  // Runs after the fill with '*', which would otherwise wipe these entries; {130, 'e'} sets entry
  // 2.
  for (const Replacement& r : kReplacements) table[r.code - 128] = r.plain;
  return table;
}
constexpr std::array<char, 128> kTable = BuildTable();

}  // namespace

std::string ReplaceForeignCharacters(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Where char is signed, byte 130 is -126 and would fail the test below without this cast.
    const auto code = static_cast<uint8_t>(c);
    if (code >= 128) c = kTable[code - 128];
  }
  return out;
}

}  // namespace gedcom
