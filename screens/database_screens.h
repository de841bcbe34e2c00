// The screens that list, select, create, edit and delete databases. They
// change only files in the program directory (settings files, CONFIG.DAT,
// EVENTS.DAT) and, for deletion, the files of a database that is not current.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/database_settings.h"

namespace screens {

constexpr size_t kMaxDatabaseLines = 300;
constexpr size_t kDatabaseNameLength = 8;
// Line 1 of the database list.
inline constexpr std::string_view kCreateDatabaseLine = "           Create a new database.";

// The database list: the create line, then "NAME     - Description" for each
// settings file in the program directory, sorted by text (at most 300 lines).
std::vector<std::string> BuildDatabaseList();
// The database name of a list line: its text up to the first space.
std::string DatabaseNameOfLine(std::string_view line);

// The Select a Database screen. A chosen database becomes CurrentDatabase and
// CONFIG.DAT is written; returns false when the user left with ESC.
bool SelectDatabase();

struct EditedDatabase {
  std::string Name;                   // the name in the form
  config::DatabaseSettings Settings;  // the settings in the form
  std::string SavedName;              // the name its settings file carries (empty: never saved)
};
// The Edit Database Info screen for a new database (create) or for the
// current database (CurrentDatabase with the settings in memory). Returns
// the name and settings as they stand in the form when the user leaves.
EditedDatabase EditDatabaseInfo(bool create);
// The same screen on a named database and its settings (the list's Alt-E).
EditedDatabase EditDatabaseInfo(bool create, std::string_view name,
                                const config::DatabaseSettings& settings);

// Removes a database: its settings file, data and index files, note files
// with their subdirectories and the data directory. Only the settings file's
// read and removal can fail (DosError); every other error is ignored.
void DeleteDatabase(std::string_view name);

// The character chooser beside a field: one of the codes 128-255, or nothing
// on ESC.
std::optional<uint8_t> SelectCharacter(int column);

}  // namespace screens
