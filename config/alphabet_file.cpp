#include "config/alphabet_file.h"

#include <array>
#include <optional>
#include <string>

#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "text/text_utils.h"

namespace config {
namespace {

constexpr size_t kAlphabetLineLength = 30;

// The three lines of the file, or nullopt when it cannot be opened or read
// or holds fewer than three lines.
std::optional<std::array<std::string, 3>> ReadAlphabetLines() {
  int error = 0;
  std::optional<platform::TextReader> reader = platform::TextReader::TryOpen("ALPHABET.DAT", error);
  if (!reader) return std::nullopt;
  std::array<std::string, 3> lines;
  try {
    for (std::string& line : lines)
      if (!reader->ReadLine(line, kAlphabetLineLength)) return std::nullopt;
  } catch (const platform::DosError&) {
    return std::nullopt;  // an unreadable table is a missing table
  }
  return lines;
}

}  // namespace

void LoadAlphabet() {
  const auto lines = ReadAlphabetLines();
  text::Alphabet() = lines ? text::AlphabetFromLines((*lines)[0], (*lines)[1], (*lines)[2])
                           : text::AlphabetTable{};
}

}  // namespace config
