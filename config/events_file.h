// EVENTS.DAT: the list of event kinds offered for a database's two chosen
// event kinds, a text file in the program directory. One kind per line: the
// display name left-aligned and padded with spaces to 17 characters, then
// the GEDCOM tag. A line is read as at most 32 characters; the name is its
// first 17 characters trimmed of spaces, the tag the rest with every space
// removed (at most 4 characters). At most 20 kinds are held; further lines
// are not read.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace config {

constexpr size_t kMaxEventKinds = 20;
constexpr size_t kEventNameLength = 17;
constexpr size_t kEventTagLength = 4;

struct EventKind {
  std::string Name;  // EventTypeName
  std::string Tag;   // EventTypeTag
};

// The kinds written to a new EVENTS.DAT, in file order.
const std::array<EventKind, 10>& DefaultEventKinds();

EventKind ParseEventLine(std::string_view line);
std::string FormatEventLine(const EventKind& kind);

// Writes EVENTS.DAT with the ten default kinds (failures throw DosError).
void CreateEventsFile();
// Reads EVENTS.DAT, creating it first when it is missing. Kinds are
// numbered from 1 by their position in the result + 1.
std::vector<EventKind> ReadEventTable();
// The number (1-based) of the kind named `name`, 0 when none matches.
int FindEventKind(const std::vector<EventKind>& table, std::string_view name);

}  // namespace config
