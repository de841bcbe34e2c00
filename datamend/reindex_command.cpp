/*
 * Rebuilds the index files of one database from the command line. RunReindex resets the shared
 * store and configuration around the work, and Rebuild goes step by step: settings file, data
 * path, both data files, then the indexes. The first step that fails writes its message to err and
 * gives the exit code.
 */
#include "datamend/reindex_command.h"

#include "config/alphabet_file.h"
#include "config/config_state.h"
#include "datamend/datamend_run.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "store/file_set.h"
#include "store/index_build.h"
#include "tui/error_report.h"

namespace datamend {
namespace {

std::string DosErrorLine(int error) {
  return tui::ErrorText(error) + " (DOS error " + std::to_string(error) + ")";
}

// Opens an existing data file (never creating it); false after saying why not.
bool OpenDataFile(store::StoreFile file, std::FILE* err) {
  int error = 0;
  if (store::OpenExistingStoreFile(file, error)) return true;
  std::fprintf(err, "datamend: %s cannot be opened: %s.\n",
               std::string(store::InfoOf(file).name).c_str(), DosErrorLine(error).c_str());
  return false;
}

void ReportRebuild(const std::string& name, const store::IndexRebuild& rebuild, std::FILE* out) {
  std::fprintf(out, "Index files of database %s rebuilt from %d person and %d family records:\n",
               name.c_str(), static_cast<int>(rebuild.persons), static_cast<int>(rebuild.families));
  for (size_t k = 0; k < store::kRebuiltIndexes.size(); ++k)
    std::fprintf(out, "  %-12s %zu entries\n",
                 std::string(store::InfoOf(store::kRebuiltIndexes[k]).name).c_str(),
                 rebuild.entries[k]);
}

int Rebuild(const std::string& name, std::FILE* out, std::FILE* err) {
  const std::string settingsFile = config::SettingsFileName(name);
  int error = 0;
  std::optional<config::DatabaseSettings> settings;
  if (platform::FileExists(settingsFile)) {
    try {
      settings = config::TryReadSettings(name, error);
    } catch (const platform::DosError& failure) {
      // settings stays empty after a throw, so this joins the path of a read that returned
      // nothing.
      error = failure.Number();
    }
  }
  if (!settings) {
    std::fprintf(err, "datamend: database settings file %s %s.\n", settingsFile.c_str(),
                 platform::FileExists(settingsFile) ? "cannot be read" : "not found");
    return kExitSettingsNotFound;
  }
  // Must come before the data files are opened, as the store was just reset and knows no data path
  // of this database.
  store::Store().settings.DataPath = settings->DataPath;
  // Stops at the first file that fails, so a missing PERSON.DAT is reported without FAMILY.DAT
  // being tried.
  if (!OpenDataFile(store::StoreFile::Person, err) || !OpenDataFile(store::StoreFile::Family, err))
    return kExitUnableToOpen;
  try {
    // RebuildIndexes runs to its end before ReportRebuild is entered, so a DosError from it leaves
    // no half-written report on out.
    ReportRebuild(name, store::RebuildIndexes(), out);
  } catch (const platform::DosError& failure) {
    std::fprintf(err, "datamend: the index files could not be written: %s.\n",
                 DosErrorLine(failure.Number()).c_str());
    std::fprintf(err, "datamend: the old index files are kept as they were.\n");
    return failure.Number();
  }
  // The flag is only read here; nothing in this command writes the settings file back.
  if (settings->NeedsReindex != 0)
    std::fprintf(out, "%s stays marked for reindexing in Kinstead.\n", name.c_str());
  return 0;
}

}  // namespace

int RunReindex(const std::string& databaseArgument, std::FILE* out, std::FILE* err) {
  store::ResetStore();
  config::ResetConfiguration();
  config::LoadAlphabet();  // the keys are upper-cased as the search prompts upper-case
  // The name is first brought to the form the name field gives: genealogy1 becomes GENEALOG,
  // upper-cased and cut to 8 characters.
  const int code = Rebuild(DatabaseNameFromArgument(databaseArgument), out, err);
  store::ResetStore();
  std::fflush(out);
  return code;
}

}  // namespace datamend
