/*
 * Runs the form that creates or edits a database's settings. EditDatabaseInfo fills an EditState,
 * RunEditScreen draws the screen and runs the form on it, and HandleKey steps in on certain keys
 * before returning to the form. Save is the one path that writes to disk: it checks the name,
 * renames the settings file if needed, makes the directories and writes the settings. NameOnEntry
 * follows the name on disk, while Name is what the user has typed.
 */
#include <string>
#include <vector>

#include "config/config_state.h"
#include "config/events_file.h"
#include "config/palette.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/key_codes.h"
#include "screens/database_screens.h"
#include "screens/load_configuration.h"
#include "text/text_utils.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace screens {
namespace {

constexpr uint8_t kAltC = keys::AltLetter('C');
constexpr int kNameField = 2;
constexpr int kFieldCount = 7;

// Characters a DOS file name cannot hold; the name becomes a file name.
const tui::CharSet kNotInFileNames = {' ', '.', '"', '*', '+', ',',  '/', ':', ';',
                                      '<', '=', '>', '?', '[', '\\', ']', '|'};

// Everything the form and its key hook share during one run. CreatingDatabase turns false at the
// first save, and NameOnEntry is then the name that was saved. The event choices are numbers into
// Events counted from 1.
struct EditState {
  bool CreatingDatabase = false;
  std::string Name;
  std::string NameOnEntry;
  config::DatabaseSettings Settings;
  std::vector<config::EventKind> Events;
  uint8_t Event1Choice = 0;
  uint8_t Event2Choice = 0;
};

void DrawLabels() {
  const config::PaletteState& p = config::Palette();
  tui::WriteText(3, 1, p.Black, p.Cyan, " Edit Database Info ");
  const char* labels[] = {"Description       :",
                          "Database name     :",
                          "Data files path   :",
                          "Person notes path :",
                          "Family notes path :",
                          "Event 1           :     Choose from the",
                          "Event 2           :     events below."};
  // The labels take rows 4 to 10, the same rows DefineForm gives fields 1 to 7 with 3 + f.
  for (int i = 0; i < kFieldCount; ++i) tui::WriteText(3, 4 + i, p.Black, p.Cyan, labels[i]);
  tui::WriteText(32, 5, p.Black, p.Cyan, "Must be a valid filename with no extension.");
  tui::WriteText(46, 9, p.Blue, p.Cyan, "It is highly recommended that you");
  tui::WriteText(46, 10, p.Blue, p.Cyan, "do not alter the default paths");
  tui::WriteText(46, 11, p.Blue, p.Cyan, "unless you're proficient with DOS.");
  tui::WriteCentered(1, 80, 24, p.Black, p.Cyan, "F10=Save    ESC=Exit");
}

void DrawEventTable(const std::vector<config::EventKind>& events) {
  const config::PaletteState& p = config::Palette();
  for (size_t i = 0; i < events.size(); ++i) {
    // Ten events go in each column: event 12 has i = 11 and lands at column 3 + 20 * 1 = 23, row
    // 13 + 1 = 14.
    int column = 3 + 20 * static_cast<int>(i / 10);
    int row = 13 + static_cast<int>(i % 10);
    tui::WriteText(column, row, p.Black, p.Cyan,
                   text::IntToText(static_cast<long>(i + 1), 2) + " " + events[i].Name);
  }
}

// Shows a boxed message and waits for one key, which is thrown away. The lines go on consecutive
// rows from firstRow, so the caller must size the box to hold them above its bottom edge.
void WaitInBox(int x1, int y1, int x2, int y2, std::string_view title,
               std::initializer_list<std::string_view> lines, int firstRow) {
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard box(x1, y1, x2, y2, p.White, p.Red, 1);
  tui::WriteText(x1 + 2, y1, p.Black, p.LightGray, title);
  int row = firstRow;
  for (std::string_view line : lines) tui::WriteText(x1 + 2, row++, p.White, p.Red, line);
  tui::WriteCentered(x1, x2, y2, p.Black, p.LightGray, " press any key ");
  tui::GetKey();
}

void ShowDirections() {
  WaitInBox(1, 10, 80, 16, " Directions ",
            {"To create a new database, type in a description and press ENTER.  This may",
             "be anything you wish.  Then type in a name for the database and press ENTER.",
             "The path fields will automatically be filled for you, and it is best to",
             "leave them alone unless you are very familiar with DOS.  After making any",
             "final adjustments, save it with the F10 key."},
            11);
}

void ShowDuplicateName() {
  WaitInBox(1, 11, 80, 14, " Duplicate Name ",
            {"The database name that you have chosen is already in use by another data-",
             "base.  You must choose a different name for this new database."},
            12);
}

void ShowRenameRefused(const std::string& name) {
  WaitInBox(22, 11, 60, 15, " Error ",
            {"You may not rename this database to", name + " because that name is being",
             "used by another database."},
            12);
}

void ShowSaved() {
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard box(2, 24, 79, 24, p.Yellow, p.Black, 0);
  tui::WriteCentered(2, 79, 24, p.Yellow, p.Black, "Information saved.  Press any key.");
  tui::GetKey();
}

bool SettingsFileExists(std::string_view name) {
  return platform::FileExists(config::SettingsFileName(name));
}

// Ignores case, since DOS file names do: "Demo" and "DEMO" name the same settings file.
bool SameDatabase(std::string_view a, std::string_view b) {
  return text::UpperText(a) == text::UpperText(b);
}

// A new database may not take the name of one that exists: its settings
// file would be overwritten. Shows the box and empties the name.
bool RefuseDuplicateName(EditState& e) {
  // An existing database is let through, because its own settings file would always be found;
  // RenameIfChanged guards its name instead.
  if (!e.CreatingDatabase || e.Name.empty() || !SettingsFileExists(e.Name)) return false;
  ShowDuplicateName();
  e.Name.clear();
  return true;
}

// Empty path fields become "\" + name: the database's own directory.
void FillEmptyPaths(EditState& e) {
  // For the name DEMO, each empty path becomes "\DEMO"; the closing backslash is added by
  // EnsureDirectory when saving. Paths already filled in are kept, even if the name changes later.
  for (std::string* path :
       {&e.Settings.DataPath, &e.Settings.PersonNotesPath, &e.Settings.FamilyNotesPath})
    if (path->empty()) *path = "\\" + e.Name;
}

// Leaving the name field: refuse a duplicate, or fill empty paths.
void LeaveNameField(EditState& e, uint8_t& key, int& action) {
  if (RefuseDuplicateName(e)) {
    key = 0;  // the cursor stays in the name field
    action = tui::kActionReloadField;
    return;
  }
  if (e.Name.empty()) return;
  FillEmptyPaths(e);
  // The form has to show the paths that were just filled in, so all fields are reloaded and not
  // only this one.
  action = tui::kActionReloadAll;
}

// Renames the settings file when the name changed; false when the new name
// belongs to another database.
bool RenameIfChanged(EditState& e) {
  // An empty NameOnEntry means that no settings file has been saved yet, so there is nothing to
  // rename.
  if (e.NameOnEntry.empty() || e.NameOnEntry == e.Name) return true;
  // When only the case changed, the file found is the database's own, so the rename goes ahead.
  if (SettingsFileExists(e.Name) && !SameDatabase(e.Name, e.NameOnEntry)) {
    ShowRenameRefused(e.Name);
    e.Name = e.NameOnEntry;
    return false;
  }
  std::string from = config::SettingsFileName(e.NameOnEntry), to = config::SettingsFileName(e.Name);
  if (int error = platform::RenameFile(from, to); error != 0) platform::FailDos(error, from);
  config::ConfigRecord& config = config::Configuration().Config;
  // CONFIG.DAT names the current database. Without this update the next load would look for a
  // settings file under the old name.
  if (SameDatabase(config.CurrentDatabase, e.NameOnEntry)) {
    config.CurrentDatabase = e.Name;
    config::WriteConfig();
  }
  // A second save in the same run must start from the new name, or it would try to rename a file
  // that is gone.
  e.NameOnEntry = e.Name;
  return true;
}

void TakeEventChoices(EditState& e) {
  auto inTable = [&e](uint8_t choice) { return choice >= 1 && choice <= e.Events.size(); };
  // A number outside the table keeps the event kind the database has.
  if (inTable(e.Event1Choice)) {
    e.Settings.Event1Name = e.Events[e.Event1Choice - 1].Name;
    e.Settings.Event1Tag = e.Events[e.Event1Choice - 1].Tag;
  }
  if (inTable(e.Event2Choice)) {
    e.Settings.Event2Name = e.Events[e.Event2Choice - 1].Name;
    e.Settings.Event2Tag = e.Events[e.Event2Choice - 1].Tag;
  }
}

// Nothing is written until the name has passed its checks; an empty, duplicate or refused name
// ends the save early. After a success the form stays open and F10 can save again.
void Save(EditState& e) {
  if (e.Name.empty()) return;
  if (RefuseDuplicateName(e)) return;
  if (!RenameIfChanged(e)) return;
  TakeEventChoices(e);
  // A new database saved straight from the name field never had its paths
  // filled in; without paths its files would land in the program directory.
  if (e.CreatingDatabase) FillEmptyPaths(e);
  // EnsureDirectory may change the path itself by adding the closing backslash and cutting it to
  // the field's length. It has to run before CreateSettingsFile, so that the file holds the path
  // in the form that file names are appended to.
  EnsureDirectory(e.Settings.DataPath);
  EnsureDirectory(e.Settings.PersonNotesPath);
  EnsureDirectory(e.Settings.FamilyNotesPath);
  config::CreateSettingsFile(e.Name, e.Settings);
  // From now on the settings file exists. If the flag stayed set, the next F10 would refuse the
  // database's own name as a duplicate.
  e.CreatingDatabase = false;
  e.NameOnEntry = e.Name;
  ShowSaved();
}

void TypeChosenCharacter(int field) {
  // Leaving the chooser with ESC gives no character, and the field stays as it was.
  if (auto ch = SelectCharacter(8))
    tui::FieldTypeChar(field, std::string(1, static_cast<char>(*ch)));
}

// Called by the form through its key hook. Setting key to 0 marks it as used up here, and action
// tells the form what to reload. ESC is not among the keys handled, so leaving the screen checks
// and saves nothing.
void HandleKey(EditState& e, uint8_t& key, int& field, int& action) {
  if (key == keys::kF10) {
    Save(e);
    key = 0;
    // Save may have emptied or restored the name, or changed the paths, so every field is read
    // again.
    action = tui::kActionReloadAll;
  } else if (key == kAltC) {
    TypeChosenCharacter(field);
    key = 0;
  } else if (field == kNameField &&
             (key == keys::kEnter || key == keys::kUp || key == keys::kDown || key == keys::kTab ||
              key == keys::kShiftTab)) {
    LeaveNameField(e, key, action);
  }
}

void DefineForm(EditState& e) {
  const config::PaletteState& p = config::Palette();
  tui::FormFields(kFieldCount);
  for (int f = 1; f <= kFieldCount; ++f) {
    // The fields form a ring: going back from field 1 leads to field 7, and going on from field 7
    // leads to field 1.
    int before = f == 1 ? kFieldCount : f - 1;
    int after = f == kFieldCount ? 1 : f + 1;
    tui::FieldPlace(f, before, after, before, after, 23, 3 + f);
  }
  const std::string path(config::kPathLength, '!');
  tui::FieldText(1, e.Settings.Description, std::string(50, '*'));
  tui::FieldText(2, e.Name, "!!!!!!!!");
  tui::FieldOptions(2, tui::kOptionEmptyAllowed | tui::kOptionZeroShownEmpty, tui::kNoRestriction,
                    kNotInFileNames);
  tui::FieldText(3, e.Settings.DataPath, path);
  tui::FieldText(4, e.Settings.PersonNotesPath, path);
  tui::FieldText(5, e.Settings.FamilyNotesPath, path);
  tui::FieldByte(6, e.Event1Choice, "##", 0, 99);
  tui::FieldByte(7, e.Event2Choice, "##", 0, 99);
  tui::FormColours(p.Black, p.LightGray, p.LightCyan, p.Black, p.White, p.Red);
  tui::FormEscAllowed(true);
  // The hook holds a reference to e, so e must outlive the form; RunEditScreen frees the form
  // before it returns.
  tui::FormKeyHook(
      [&e](uint8_t& key, int& field, int& action) { HandleKey(e, key, field, action); });
}

EditedDatabase RunEditScreen(EditState& e) {
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard screen(1, 1, 80, 25, p.White, p.Cyan, 1);
  DrawLabels();
  // The table must be read before the choices are looked up and before it is drawn. The choices
  // show the numbers of the events the database already has.
  e.Events = config::ReadEventTable();
  e.Event1Choice = static_cast<uint8_t>(config::FindEventKind(e.Events, e.Settings.Event1Name));
  e.Event2Choice = static_cast<uint8_t>(config::FindEventKind(e.Events, e.Settings.Event2Name));
  DrawEventTable(e.Events);
  if (e.CreatingDatabase) ShowDirections();
  DefineForm(e);
  tui::FormDraw();
  tui::FormRun(1);
  tui::FormFree();
  // The name and settings are returned even if they were never saved. The third value tells the
  // caller which name is on disk: it is empty for a new database that was not saved.
  return {e.Name, e.Settings, e.CreatingDatabase ? std::string() : e.NameOnEntry};
}

}  // namespace

// When creating, the name and settings passed in are ignored and the form starts from the defaults
// with an empty name.
EditedDatabase EditDatabaseInfo(bool create, std::string_view name,
                                const config::DatabaseSettings& settings) {
  EditState e;
  e.CreatingDatabase = create;
  if (create) {
    e.Settings = config::NewDatabaseSettings();
    e.Settings.SettingsVersion = config::Configuration().Config.ConfigVersion;
  } else {
    e.Name = text::LeftPart(name, kDatabaseNameLength);
    e.Settings = settings;
  }
  // For an existing database this records the name on disk, against which a rename is detected;
  // for a new one it stays empty.
  e.NameOnEntry = e.Name;
  return RunEditScreen(e);
}

EditedDatabase EditDatabaseInfo(bool create) {
  const config::ConfigState& state = config::Configuration();
  return EditDatabaseInfo(create, state.Config.CurrentDatabase, state.Settings);
}

}  // namespace screens
