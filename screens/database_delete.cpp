/*
 * Deletes a database from disk, given its name. DeleteDatabase reads the settings for the paths,
 * removes the settings file, counts the records, and only then removes the data files, notes and
 * directories. The order matters, because the settings and the record counts can't be had once
 * their files are gone.
 */
#include <array>
#include <string>

#include "config/config_state.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "screens/database_screens.h"

namespace screens {
namespace {

// These sizes turn a file's length into a record count, so they must match the records as stored.
constexpr size_t kPersonRecordBytes = 696, kFamilyRecordBytes = 209;

// Every data, index and history file of a database, in its data path.
constexpr std::array<const char*, 29> kDatabaseFiles = {
    "PERSON.DAT", "FAMILY.DAT",  "EVENT1.DAT",   "EVENT2.DAT",   "CENS.DAT",    "ADDR.DAT",
    "NAMECH.DAT", "IMMI.DAT",    "LIST.DAT",     "SSN.DAT",      "SOURCE.DAT",  "MISC.DAT",
    "NOTES.DAT",  "MACRO.DAT",   "PNUM.NDX",     "NAME.NDX",     "1STNAME.NDX", "BDAY.NDX",
    "MALES.NDX",  "FEMALES.NDX", "DECEASED.NDX", "BUR_CRE.NDX",  "ID.NDX",      "KIDS.NDX",
    "FNUM.NDX",   "FNAME.NDX",   "MARRIAGE.NDX", "DIVORCED.NDX", "UPDATE.HST"};

// Records in a file beyond record 0; -1 when the file cannot be opened.
int64_t RecordsAfterZero(const std::string& dosPath, size_t recordBytes) {
  int error = 0;
  auto file = platform::DosFile::TryOpen(dosPath, platform::OpenMode::Read, error);
  if (!file) return -1;
  // Record 0 is not counted: a PERSON.DAT of 2088 bytes gives 2088 / 696 - 1 = 2. An empty file
  // gives -1, just like one that can't be opened.
  return static_cast<int64_t>(file->Size() / recordBytes) - 1;
}

void RemoveMatching(const std::string& directory, std::string_view pattern) {
  for (const platform::DirEntry& entry : platform::FindFiles(directory + std::string(pattern), 0))
    if ((entry.attributes & platform::kAttrDirectory) == 0)
      platform::RemoveFile(directory + entry.hostName);
}

std::string WithoutTrailingBackslash(std::string path) {
  if (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// Removes a directory named by a settings path; an empty path (the program
// directory) is never removed.
void RemoveSettingsDirectory(const std::string& path) {
  // A path of a single backslash also becomes empty here, so the root directory is left alone too.
  std::string name = WithoutTrailingBackslash(path);
  if (!name.empty()) platform::RemoveDirectory(name);
}

// The kind letter keeps person and family notes apart when both lie in one directory; that
// directory can go only after the second kind has been removed.
void RemoveNoteDirectory(const std::string& directory, char kind) {
  std::string prefix(1, kind);
  RemoveMatching(directory, prefix + "*.NOT");
  RemoveMatching(directory, prefix + "*.BAK");
  RemoveSettingsDirectory(directory);
}

void RemoveNotes(const std::string& notesPath, char kind, int64_t records, bool oneDirectory) {
  if (oneDirectory) return RemoveNoteDirectory(notesPath, kind);
  // Each subdirectory covers a hundred record numbers: 250 records visit P0 to P2. With -1 records
  // the division gives 0, so P0 is still cleaned up.
  for (int64_t i = 0; i <= records / 100; ++i)
    RemoveNoteDirectory(notesPath + kind + std::to_string(i) + "\\", kind);
}

}  // namespace

void DeleteDatabase(std::string_view name) {
  config::DatabaseSettings settings = config::ReadSettings(name);
  if (int error = platform::RemoveFile(config::SettingsFileName(name)); error != 0)
    platform::FailDos(error, config::SettingsFileName(name));
  const std::string& data = settings.DataPath;
  int64_t persons = RecordsAfterZero(data + "PERSON.DAT", kPersonRecordBytes);
  int64_t families = RecordsAfterZero(data + "FAMILY.DAT", kFamilyRecordBytes);
  for (const char* file : kDatabaseFiles) platform::RemoveFile(data + file);
  bool oneDirectory = config::Configuration().Config.NotesInOneDirectory != 0;
  RemoveNotes(settings.PersonNotesPath, 'P', persons, oneDirectory);
  RemoveNotes(settings.FamilyNotesPath, 'F', families, oneDirectory);
  // The data directory goes last, since the files and note directories removed above may lie
  // inside it.
  RemoveSettingsDirectory(data);
}

}  // namespace screens
