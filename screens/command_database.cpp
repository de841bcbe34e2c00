/*
 * Prepares a command line run without any screen. LoadDatabaseForCommand checks the configuration,
 * settings, paths and database files in that order and opens the store only when each check has
 * passed; CommandDosPath and CheckCommandTarget then settle where the output may go. A refusal
 * leaves as a CommandFailure holding an exit code and a message, while CommandErrorText words a
 * file error for the caller.
 */
#include "screens/command_database.h"

#include "config/config_state.h"
#include "platform/dos_fs.h"
#include "screens/load_configuration.h"
#include "screens/output_file.h"
#include "store/file_set.h"
#include "tui/error_report.h"

namespace screens {

void LoadDatabaseForCommand() {
  if (!platform::FileExists("CONFIG.DAT"))
    throw CommandFailure{2, "CONFIG.DAT not found in the program directory"};
  config::ConfigState& c = config::Configuration();
  config::ReadConfig();
  int error = 0;
  // No other database is offered when the settings are missing; the error set here becomes the
  // exit code.
  auto settings = config::TryReadSettings(c.Config.CurrentDatabase, error);
  if (!settings)
    throw CommandFailure{error, "settings file " +
                                    config::SettingsFileName(c.Config.CurrentDatabase) +
                                    " of the current database not found"};
  c.Settings = *settings;
  for (const std::string* path :
       {&c.Settings.DataPath, &c.Settings.PersonNotesPath, &c.Settings.FamilyNotesPath})
    if (!PathExists(*path)) throw CommandFailure{3, "path " + *path + " does not exist"};
  // This must come before OpenDatabase, so that a damaged database is refused before the store
  // touches its files.
  if (auto damage = store::FindDatabaseDamage(c.Settings.DataPath))
    throw CommandFailure{kExitDamagedDatabase, DamagedDatabaseMessage(*damage)};
  // The exports only read: a database on read-only media is exported too.
  store::OpenDatabase(StoreSettingsFromConfig(), store::DatabaseAccess::ReadWhenProtected);
}

std::string CommandDosPath(const std::string& path) {
  if (auto dos = platform::DosPathOfHostPath(path)) return *dos;
  throw CommandFailure{3, path + " lies on no drive (map one with KINSTEAD_DRIVE_<letter>)"};
}

void CheckCommandTarget(const std::string& path, const std::string& dosPath, bool force) {
  switch (CheckExportTarget(dosPath)) {
    case FileNameCheck::Directory:
      throw CommandFailure{5, path + " is a directory"};
    case FileNameCheck::MissingPath:
      throw CommandFailure{3, path + ": " + tui::ErrorText(3) + " (the path does not exist)"};
    case FileNameCheck::ReadOnly:
      throw CommandFailure{5, path + " is a read-only file"};
    case FileNameCheck::Protected:
      throw CommandFailure{5, path +
                                  " is a file of the database or of the programs; an export "
                                  "never writes over it, --force or not"};
    // Only this case looks at force; the refusals above hold with or without it.
    case FileNameCheck::ExistingFile:
      if (!force)
        throw CommandFailure{kExitFileExists, path + " already exists (--force replaces it)"};
      return;
    case FileNameCheck::Accept:
    case FileNameCheck::Empty:
      return;
  }
}

std::string CommandErrorText(const platform::DosError& error) {
  std::string text = tui::ErrorText(error.Number());
  // An error without detail gives the bare text, with no empty brackets after it.
  if (*error.what() != '\0') text += std::string(" (") + error.what() + ")";
  return text;
}

}  // namespace screens
