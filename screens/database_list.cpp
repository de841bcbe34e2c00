/*
 * Shows the databases found as settings files and lets the user pick, create, edit or delete one.
 * SelectDatabase loops: it builds the list, runs it, and starts again whenever something may have
 * changed on disk. Alt-E and DEL are handled inside the running list by HandleDatabaseKey, which
 * asks for a new list by changing the key to kRebuild. Only a choice with ENTER changes
 * CurrentDatabase here and writes CONFIG.DAT.
 */
#include <algorithm>

#include "config/config_state.h"
#include "config/palette.h"
#include "platform/dos_fs.h"
#include "platform/key_codes.h"
#include "screens/database_screens.h"
#include "screens/screen_frame.h"
#include "screens/scroll_list.h"
#include "store/file_set.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace screens {
namespace {

// Put in place of the user's key to end the list. SelectDatabase takes it for neither ESC nor
// ENTER, and so builds the list again.
constexpr uint8_t kRebuild = 1;
constexpr uint8_t kAltE = keys::AltLetter('E');

bool SameDatabase(std::string_view a, std::string_view b) {
  return text::UpperText(a) == text::UpperText(b);
}

bool HasSettingsFiles() {
  return !platform::FindFiles("*.SET", 0).empty();
}

void DrawCurrentDatabaseLine() {
  const config::ConfigState& state = config::Configuration();
  const config::PaletteState& p = config::Palette();
  // The store's count still includes deleted records, so they are taken off: 120 persons with 5
  // deleted show as 115.
  int32_t persons = store::PersonCount() - int32_t{state.Settings.DeletedPersons};
  int32_t families = store::FamilyCount() - int32_t{state.Settings.DeletedFamilies};
  std::string line = "Current database : " + state.Config.CurrentDatabase + " (" +
                     std::to_string(persons) + " persons, " + std::to_string(families) +
                     " families)";
  tui::FillRect(3, 4, 78, 4, p.LightGray, p.Blue);
  tui::WriteText(3, 4, p.LightGray, p.Blue, line);
}

void ShowNoDatabases() {
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard box(1, 10, 80, 15, p.White, p.Red, 1);
  tui::WriteText(3, 11, p.White, p.Red,
                 "No databases were found.  A database is a set of Kinstead data");
  tui::WriteText(3, 12, p.White, p.Red,
                 "files.  You must have at least one database for Kinstead to");
  tui::WriteText(3, 13, p.White, p.Red,
                 "operate with.  You will now be taken to the \"Create a Database\" screen.");
  tui::WriteCentered(1, 80, 14, p.Black, p.LightGray, " press any key ");
  tui::GetKey();
}

void ShowDeletionNotAllowed() {
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard box(1, 9, 80, 16, p.White, p.Red, 1);
  tui::WriteText(3, 9, p.Black, p.LightGray, " Deletion Not Allowed ");
  tui::WriteText(3, 11, p.White, p.Red,
                 "You may not delete the active database.  If you wish to delete it, first");
  tui::WriteText(3, 12, p.White, p.Red,
                 "change to a different database before doing so.  If you only wish to empty");
  tui::WriteText(3, 13, p.White, p.Red,
                 "the database files, use the \"Re-create the Current Database\" option from the");
  tui::WriteText(3, 14, p.White, p.Red, "Utilities Menu.");
  tui::WriteCentered(1, 80, 16, p.Black, p.LightGray, " press any key ");
  tui::GetKey();
}

bool ConfirmDeletion(std::string_view line) {
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard box(1, 8, 80, 17, p.White, p.Red, 1);
  tui::WriteText(3, 8, p.Black, p.LightGray, " Please Confirm ");
  tui::WriteText(3, 10, p.White, p.Red,
                 "You are about to delete this entire database.  All of it's data files and");
  tui::WriteText(3, 11, p.White, p.Red, "note files will be removed from disk.");
  tui::WriteCentered(1, 80, 13, p.Yellow, p.Red, line);
  tui::WriteCentered(1, 80, 15, p.White, p.Red, "Are you sure? (Y/N)");
  tui::WriteCentered(1, 80, 17, p.Black, p.LightGray,
                     " enter Y to begin deletion or any other key to abort ");
  // Any key but Y aborts, ENTER and ESC included, so a stray key deletes nothing.
  uint8_t key = tui::GetKey();
  return key == 'y' || key == 'Y';
}

// Alt-E on a list line: edit that database, then give the current database
// its own settings back.
void EditListedDatabase(std::string_view name) {
  config::ConfigState& state = config::Configuration();
  // This is a copy, because the next line overwrites the settings in memory with those of the
  // listed database.
  config::DatabaseSettings before = state.Settings;
  state.Settings = config::ReadSettings(name);
  EditDatabaseInfo(false, name, state.Settings);
  // CurrentDatabase already follows a rename of the current database. Its
  // settings file is missing while the load is still looking for one.
  const std::string& current = state.Config.CurrentDatabase;
  // The file is read again rather than simply restoring the copy, since the database just edited
  // may be the current one and its new settings must take effect.
  if (platform::FileExists(config::SettingsFileName(current)))
    state.Settings = config::ReadSettings(current);
  else
    state.Settings = before;
  // A rename may have changed the name shown in this line.
  DrawCurrentDatabaseLine();
  tui::CursorHidden();
}

// Returns whether the database was deleted.
bool DeleteListedDatabase(const std::string& line) {
  std::string name = DatabaseNameOfLine(line);
  // Names compare without regard to case, as DOS file names do, so the
  // current database is never deleted under another spelling.
  if (SameDatabase(name, config::Configuration().Config.CurrentDatabase)) {
    ShowDeletionNotAllowed();
    return false;
  }
  // The whole list line is shown, so the user sees the description as well as the name before
  // agreeing.
  if (!ConfirmDeletion(line)) return false;
  DeleteDatabase(name);
  return true;
}

void HandleDatabaseKey(const std::vector<std::string>& items, uint8_t& key, int item) {
  // Line 1 (the create line) names no database.
  if (item <= 1 || item > static_cast<int>(items.size())) return;
  // List items count from 1 and the vector from 0, hence the - 1; the check above keeps the index
  // in range.
  const std::string& line = items[item - 1];
  if (key == kAltE) {
    EditListedDatabase(DatabaseNameOfLine(line));
    key = kRebuild;
  } else if (key == keys::kDel && DeleteListedDatabase(line)) {
    key = kRebuild;
  }
}

}  // namespace

std::string DatabaseNameOfLine(std::string_view line) {
  // "DEMO     - Test data" gives "DEMO". A line without a space is returned whole, because min
  // cuts the not-found value to the line's length. The create line starts with a space and gives
  // an empty name.
  return std::string(line.substr(0, std::min(line.find(' '), line.size())));
}

std::vector<std::string> BuildDatabaseList() {
  std::vector<std::string> lines = {std::string(kCreateDatabaseLine)};
  for (const platform::DirEntry& entry : platform::FindFiles("*.SET", 0)) {
    // The create line counts towards the limit, so at most 299 databases are listed.
    if (lines.size() >= kMaxDatabaseLines) break;
    config::DatabaseSettings settings = config::ReadSettings(entry.base);
    lines.push_back(text::JustifyLeft(entry.base, 9) + "- " + settings.Description);
  }
  // The create line starts with spaces, which sort before the characters of a file name, so it
  // stays first. The code that treats item 1 as "create" relies on this.
  std::sort(lines.begin(), lines.end());
  return lines;
}

bool SelectDatabase() {
  const config::PaletteState& p = config::Palette();
  tui::CursorHidden();
  screens::DrawScreenFrame(config::Palette(), store::Store().settings.NeedsReindex,
                           "Select a Database",
                           "\x18\x19=Scroll   ENTER=Select   DEL=Delete   Alt-E=Edit   ESC=Abort");
  DrawCurrentDatabaseLine();
  std::string chosen;
  for (;;) {
    // The list needs at least one database. Leaving the create screen without saving brings the
    // message back, until a settings file exists.
    while (!HasSettingsFiles()) {
      ShowNoDatabases();
      EditDatabaseInfo(true);
    }
    // Built anew on each pass, since creating, editing, renaming or deleting changes the files.
    // The key handler refers to this vector, which must live until ScrollList returns.
    std::vector<std::string> items = BuildDatabaseList();
    ScrollListOptions options;
    options.ListColumn = 7;
    options.ListTopRow = 0;
    options.ListWidth = 61;
    options.ListKeyHandler = [&items](uint8_t& key, int item) {
      HandleDatabaseKey(items, key, item);
    };
    tui::FillRect(2, 5, 79, 23, p.Blue, p.Blue);
    ScrollListResult result = ScrollList(items, options);
    // Chosen is still empty here, and that is what makes the function return false.
    if (result.key == keys::kEsc || result.key == keys::kAltEsc) break;
    if (result.key != keys::kEnter) continue;  // rebuild request or F10
    if (result.item == 1) {
      // A new database is not selected by creating it; the list comes back and the user chooses
      // from it.
      EditDatabaseInfo(true);
      tui::CursorHidden();
      continue;
    }
    chosen = DatabaseNameOfLine(items[result.item - 1]);
    break;
  }
  if (chosen.empty()) return false;
  // Only the name is stored. The settings in memory remain those of the earlier database until the
  // caller reads the new ones, as LoadConfiguration does.
  config::Configuration().Config.CurrentDatabase = chosen;
  config::WriteConfig();
  return true;
}

}  // namespace screens
