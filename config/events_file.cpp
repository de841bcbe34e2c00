/*
 * Reads and writes the text table of event kinds. ReadEventTable creates the file from the
 * built-in list if it cannot be opened, then parses it line by line; FormatEventLine and
 * ParseEventLine must agree on the 17-character name column. A kind's number is its line position,
 * so reordering lines changes the numbers.
 */
#include "config/events_file.h"

#include "platform/dos_file.h"
#include "text/text_utils.h"

namespace config {
namespace {

constexpr const char* kEventsFile = "EVENTS.DAT";
constexpr size_t kEventLineLength = 32;

}  // namespace

const std::array<EventKind, 10>& DefaultEventKinds() {
  static const std::array<EventKind, 10> kinds = {{
      {"Bar Mitzvah", "BARM"},
      {"Bas Mitzvah", "BASM"},
      {"Baptism", "BAPM"},
      {"Baptism LDS", "BAPL"},
      {"Christening", "CHR"},
      {"Confirmation", "CONF"},
      {"Confirmation LDS", "CONL"},
      {"Engagement", "ENGA"},
      {"First Communion", "FCOM"},
      {"Graduation", "GRAD"},
  }};
  return kinds;
}

EventKind ParseEventLine(std::string_view line) {
  line = line.substr(0, std::min(line.size(), kEventLineLength));
  std::string_view name = line.substr(0, std::min(line.size(), kEventNameLength));
  // A line of 17 characters or fewer leaves this empty, and so the tag. "Baptism LDS" plus six
  // spaces and "BAPL" splits into that name and tag.
  std::string_view rest = line.substr(name.size());
  EventKind kind;
  kind.Name = text::LeftPart(text::Trim(name, 'B'), kEventNameLength);
  kind.Tag = text::LeftPart(text::Trim(rest, 'A'), kEventTagLength);
  return kind;
}

std::string FormatEventLine(const EventKind& kind) {
  return text::JustifyLeft(kind.Name, kEventNameLength) + kind.Tag;
}

void CreateEventsFile() {
  auto writer = platform::TextWriter::Replace(kEventsFile);
  for (const EventKind& kind : DefaultEventKinds()) writer.WriteLine(FormatEventLine(kind));
  writer.Close();
}

std::vector<EventKind> ReadEventTable() {
  int error = 0;
  auto reader = platform::TextReader::TryOpen(kEventsFile, error);
  // A failed open for any reason leads here, not just a missing file.
  if (!reader) {
    CreateEventsFile();
    reader = platform::TextReader::Open(kEventsFile);
  }
  std::vector<EventKind> table;
  std::string line;
  // The size is tested first, so no line is read once 20 kinds are held. A blank line still takes
  // a number, with an empty name and tag.
  while (table.size() < kMaxEventKinds && reader->ReadLine(line, kEventLineLength))
    table.push_back(ParseEventLine(line));
  return table;
}

int FindEventKind(const std::vector<EventKind>& table, std::string_view name) {
  // The match is exact, including case, and the first of duplicate names wins. In the default
  // table "Baptism" is at index 2 and returns 3.
  for (size_t i = 0; i < table.size(); ++i)
    if (table[i].Name == name) return static_cast<int>(i + 1);
  return 0;
}

}  // namespace config
