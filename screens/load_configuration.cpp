#include "screens/load_configuration.h"

#include <algorithm>
#include <array>
#include <limits>

#include "config/aux_files.h"
#include "config/config_state.h"
#include "config/palette.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "screens/database_screens.h"
#include "store/file_set.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace screens {
namespace {

std::function<int64_t(std::string_view)>& FreeSpaceProbe() {
  static std::function<int64_t(std::string_view)> probe;
  return probe;
}

bool IsDriveRoot(std::string_view path) {
  return path.size() >= 2 && path.ends_with(":\\");
}

std::string WithoutTrailingBackslash(std::string_view path) {
  if (path.ends_with('\\')) path.remove_suffix(1);
  return std::string(path);
}

// The error and warning boxes of the load: a frame with a title on its top
// edge, lines of text below it and " press any key " on its bottom edge.
void ShowMessageBox(int x1, int y1, int x2, int y2, std::string_view title,
                    std::initializer_list<std::string_view> lines, bool waitForKey = true) {
  const config::PaletteState& p = config::Palette();
  tui::WriteText(x1 + 2, y1, p.Black, p.LightGray, title);
  int row = y1 + 1;
  for (std::string_view line : lines) tui::WriteText(x1 + 2, row++, p.LightGray, p.Red, line);
  tui::WriteCentered(x1, x2, y2, p.Black, p.LightGray, " press any key ");
  if (waitForKey) tui::GetKey();
}

// Saves the screen in slot 1 and clears it to black; gives it back on leaving.
class ClearedScreen {
 public:
  ClearedScreen() {
    tui::SaveScreen(1);
    tui::FillRect(1, 1, 80, 25, config::Palette().LightGray, config::Palette().Black);
  }
  ~ClearedScreen() {
    tui::RestoreScreen(1);
    tui::DiscardScreen(1);
  }
  ClearedScreen(const ClearedScreen&) = delete;
  ClearedScreen& operator=(const ClearedScreen&) = delete;
};

void ShowSettingsNotFound() {
  ClearedScreen cleared;
  {
    const config::PaletteState& p = config::Palette();
    tui::PopupGuard popup(22, 11, 61, 15, p.White, p.Red, 1);
    ShowMessageBox(22, 11, 61, 15, " Error ",
                   {"The path settings file for the last", "database that was used was not found.",
                    "You must select a new database."});
  }
  SelectDatabase();
}

// Step 3: repeat until the current database's settings file opens.
void OpenCurrentSettings() {
  config::ConfigState& state = config::Configuration();
  for (;;) {
    int error = 0;
    if (auto settings = config::TryReadSettings(state.Config.CurrentDatabase, error)) {
      state.Settings = *settings;
      return;
    }
    ShowSettingsNotFound();
  }
}

// Asks whether to create a missing path; returns false when the user declines.
bool OfferToCreate(std::string_view label, const std::string& path) {
  const config::PaletteState& p = config::Palette();
  bool create = false;
  {
    tui::PopupGuard popup(1, 10, 80, 16, p.White, p.Blue, 1);
    tui::WriteText(3, 12, p.LightGray, p.Blue,
                   std::string(label) + "\"" + path + "\", does not exist.");
    tui::AskYesNo(create, 3, 14, 0, "Do you wish to create it? ");
  }
  if (create) CreateDirectoryPath(path);
  return create;
}

// One pass over the three paths; true when every missing path was created.
bool CheckPathsOnce() {
  const config::DatabaseSettings& s = config::Configuration().Settings;
  const std::array<std::pair<std::string_view, const std::string*>, 3> paths = {{
      {"The data files path, ", &s.DataPath},
      {"The person notes path, ", &s.PersonNotesPath},
      {"The family notes path, ", &s.FamilyNotesPath},
  }};
  bool allPresent = true;
  for (const auto& [label, path] : paths)
    if (!PathExists(*path) && !OfferToCreate(label, *path)) allPresent = false;
  return allPresent;
}

// The invalid-paths box: edit the settings ("Y") or select another database.
void ResolveInvalidPaths() {
  config::ConfigState& state = config::Configuration();
  ClearedScreen cleared;
  uint8_t key = 0;
  {
    const config::PaletteState& p = config::Palette();
    tui::PopupGuard popup(22, 10, 60, 16, p.White, p.Red, 1);
    ShowMessageBox(22, 10, 60, 16, " Error ",
                   {"The path settings file for the last", "database that was used contains in-",
                    "valid paths.  You must correct the", "settings file or select a different",
                    "database.  Correct settings? (Y/N)"},
                   false);
    key = tui::GetKey();
  }
  if (key == 'y' || key == 'Y') {
    EditedDatabase edited = EditDatabaseInfo(false);
    state.Settings = edited.Settings;
    // The settings file carries the name it was last saved under; a name
    // typed but never saved names no file.
    state.Config.CurrentDatabase = text::LeftPart(edited.SavedName, kDatabaseNameLength);
    config::WriteConfig();
  } else {
    SelectDatabase();
    state.Settings = config::ReadSettings(state.Config.CurrentDatabase);
  }
}

// A damaged database is not opened (see store::FindDatabaseDamage): the box
// says why, and the program ends once a key is pressed, before any file of
// the database is created or changed.
void RefuseDamagedDatabase() {
  const std::string& dataPath = config::Configuration().Settings.DataPath;
  const auto damage = store::FindDatabaseDamage(dataPath);
  if (!damage) return;
  {
    ClearedScreen cleared;
    const config::PaletteState& p = config::Palette();
    tui::PopupGuard popup(1, 10, 80, 16, p.White, p.Red, 1);
    ShowMessageBox(1, 10, 80, 16, " Error ",
                   {"The database is damaged:", store::DescribeDamage(*damage) + ".",
                    "Data files path: " + dataPath,
                    "Restore the missing file from a backup.  Nothing was changed."});
  }
  throw platform::ProgramExit(kExitDamagedDatabase);
}

void AssignAuxiliaryFiles() {
  config::ConfigState& state = config::Configuration();
  const std::string& data = state.Settings.DataPath;
  state.MacroFile = data + "MACRO.DAT";
  state.UpdateHistoryFile = data + "UPDATE.HST";
  state.KidsIndexFile = data + "KIDS.NDX";
  state.HotkeyFile = "HOTKEY.DAT";
  state.MarginsFile = "MARGINS.DAT";
}

}  // namespace

std::string DamagedDatabaseMessage(const store::DatabaseDamage& damage) {
  return "the database in " + config::Configuration().Settings.DataPath +
         " is damaged: " + store::DescribeDamage(damage) +
         " (restore it from a backup; nothing was changed)";
}

store::StoreSettings StoreSettingsFromConfig() {
  const config::ConfigState& state = config::Configuration();
  store::StoreSettings s;
  s.DataPath = state.Settings.DataPath;
  s.PersonNotesPath = state.Settings.PersonNotesPath;
  s.FamilyNotesPath = state.Settings.FamilyNotesPath;
  s.NotesInOneDirectory = state.Config.NotesInOneDirectory != 0;
  s.NeedsReindex = state.Settings.NeedsReindex != 0;
  s.DeletedPersons = state.Settings.DeletedPersons;
  s.DeletedFamilies = state.Settings.DeletedFamilies;
  return s;
}

bool PathExists(std::string_view path) {
  if (path.empty() || IsDriveRoot(path)) return true;
  std::string name = WithoutTrailingBackslash(path);
  return platform::DirectoryExists(name) || platform::FileExists(name);
}

void CreateDirectoryPath(std::string_view pathIn) {
  if (pathIn.empty()) return;
  std::string path(pathIn);
  if (!path.ends_with('\\')) path += '\\';
  if (IsDriveRoot(path)) return;
  if (platform::MakeDirectory(WithoutTrailingBackslash(path)) == 0) return;
  // Build the path one level at a time; levels that exist fail harmlessly.
  std::string prefix = path.starts_with('\\') ? "\\" : "";
  size_t start = prefix.size();
  while (start < path.size()) {
    size_t end = path.find('\\', start);
    std::string component = path.substr(start, end - start);
    start = end + 1;
    if (component.empty()) continue;
    if (!prefix.empty() && !prefix.ends_with('\\')) prefix += '\\';
    prefix += component;
    platform::MakeDirectory(prefix);
  }
}

void EnsureDirectory(std::string& path) {
  if (!path.empty() && !path.ends_with('\\'))
    path = text::LeftPart(path + "\\", config::kPathLength);
  if (path.empty() || IsDriveRoot(path)) return;
  if (!PathExists(path)) CreateDirectoryPath(path);
}

char WorkDrive() {
  const std::string& work = config::Configuration().Config.WorkPath;
  if (work.size() > 1 && work[1] == ':') return text::UpperText(work.substr(0, 1))[0];
  return platform::CurrentDrive();
}

void SetFreeSpaceProbeForTesting(std::function<int64_t(std::string_view)> probe) {
  FreeSpaceProbe() = std::move(probe);
}

void CheckDiskSpace() {
  std::string root = std::string(1, WorkDrive()) + ":\\";
  int64_t bytes = FreeSpaceProbe() ? FreeSpaceProbe()(root) : platform::FreeSpace(root);
  // The free count is a signed 32-bit number; a large host disk counts as
  // the largest such number rather than wrapping into a negative one.
  int32_t free = static_cast<int32_t>(std::clamp<int64_t>(
      bytes, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
  if (free >= kLowDiskSpace) return;
  const config::PaletteState& p = config::Palette();
  tui::PopupGuard popup(22, 10, 60, 16, p.White, p.Red, 1);
  std::string last = "temp drive has " + std::to_string(free) + " bytes free.";
  ShowMessageBox(
      22, 10, 60, 16, " Warning! ",
      {"The disk space on your work/temp", "drive is running low.  Kinstead",
       "needs at least 400000 bytes of free", "disk space to operate.  The work/", last});
}

void LoadConfiguration() {
  config::ConfigState& state = config::Configuration();
  store::ClearPersonCache();
  state.Settings = config::DatabaseSettings{};
  config::ReadConfig();
  OpenCurrentSettings();
  while (!CheckPathsOnce()) ResolveInvalidPaths();
  AssignAuxiliaryFiles();
  RefuseDamagedDatabase();
  store::OpenDatabase(StoreSettingsFromConfig());
  config::LoadPrinterDriver();
  config::EnsureMacroFile();
  config::LoadMargins();
  config::ResetUpdateHistory();
  config::EnsureHotkeyFile();
  CheckDiskSpace();
}

}  // namespace screens
