#include "config/protected_files.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_fs.h"
#include "store/file_set.h"
#include "store/supplementary.h"
#include "text/text_utils.h"

namespace config {
namespace {

using platform::FileLocation;

constexpr std::array<std::string_view, 7> kProgramFiles = {
    "CONFIG.DAT", "EVENTS.DAT", "PRINTER.DAT", "MARGINS.DAT",
    "HOTKEY.DAT", "KSGED.DAT",  "ALPHABET.DAT"};
constexpr std::array<std::string_view, 2> kDataPathFiles = {"MACRO.DAT", "UPDATE.HST"};
constexpr std::string_view kSettingsExtension = ".SET";
constexpr std::string_view kNoteExtension = ".NOT";
constexpr uint32_t kHighestRecordNumber = 65535;

// The DOS paths of the files that have fixed names: the program files, every
// settings file of the program directory, and the database's data and index
// files.
std::vector<std::string> NamedFiles() {
  const std::string& data = store::Store().settings.DataPath;
  std::vector<std::string> files(kProgramFiles.begin(), kProgramFiles.end());
  for (const platform::DirEntry& e : platform::FindFiles("*.SET", 0)) files.push_back(e.name);
  for (int k = 0; k < store::kStoreFileCount; ++k)
    files.push_back(store::StoreFilePath(static_cast<store::StoreFile>(k)));
  for (std::string_view name : kDataPathFiles) files.push_back(data + std::string(name));
  return files;
}

bool SameAs(const FileLocation& target, const std::string& dosPath) {
  const std::optional<FileLocation> file = platform::LocateFile(dosPath);
  return file && platform::SameFile(target, *file);
}

// A name that becomes a settings file of the program directory (a new
// database for the database screens).
bool IsSettingsName(const FileLocation& target) {
  if (!target.name.ends_with(kSettingsExtension)) return false;
  const std::optional<FileLocation> settings =
      platform::LocateFile("X" + std::string(kSettingsExtension));
  return settings && target.dirDevice == settings->dirDevice &&
         target.dirInode == settings->dirInode;
}

// A note file of the database under its own name: "P<n>.NOT" in the person
// notes path (or its subdirectory for n), "F<n>.NOT" likewise.
bool IsNoteFileName(const FileLocation& target) {
  const std::string& name = target.name;
  if (name.size() < 2 + kNoteExtension.size() || !name.ends_with(kNoteExtension)) return false;
  const std::string digits = name.substr(1, name.size() - 1 - kNoteExtension.size());
  if (digits.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::optional<int32_t> n = text::TryTextToLong(digits);
  if (!n || *n < 1 || static_cast<uint32_t>(*n) > kHighestRecordNumber) return false;
  const store::StoreSettings& s = store::Store().settings;
  if (name.front() == 'P')
    return SameAs(target, store::NoteFilePath(store::NoteKind::Person, static_cast<uint32_t>(*n),
                                              s.PersonNotesPath, s.NotesInOneDirectory));
  if (name.front() == 'F')
    return SameAs(target, store::NoteFilePath(store::NoteKind::Family, static_cast<uint32_t>(*n),
                                              s.FamilyNotesPath, s.NotesInOneDirectory));
  return false;
}

// Whether any note file of one kind is the target (searched only for a file
// that has other names as well, so that a link under another name is found).
bool IsNoteFileOfKind(const FileLocation& target, char letter, const std::string& notesPath,
                      bool oneDirectory) {
  std::vector<std::string> directories = {notesPath};
  if (!oneDirectory)
    for (const platform::DirEntry& e :
         platform::FindFiles(notesPath + letter + "*", platform::kAttrDirectory))
      if (e.attributes == platform::kAttrDirectory)
        directories.push_back(notesPath + e.name + "\\");
  for (const std::string& directory : directories)
    for (const platform::DirEntry& e :
         platform::FindFiles(directory + letter + "*" + std::string(kNoteExtension), 0))
      if (SameAs(target, directory + e.name)) return true;
  return false;
}

bool IsNoteFileAlias(const FileLocation& target) {
  if (!target.exists || !target.aliased) return false;
  const store::StoreSettings& s = store::Store().settings;
  return IsNoteFileOfKind(target, 'P', s.PersonNotesPath, s.NotesInOneDirectory) ||
         IsNoteFileOfKind(target, 'F', s.FamilyNotesPath, s.NotesInOneDirectory);
}

}  // namespace

bool IsDatabaseOrProgramFile(std::string_view dosPath) {
  const std::optional<FileLocation> target = platform::LocateFile(dosPath);
  if (!target) return false;  // names no file: nothing can be written there
  for (const std::string& file : NamedFiles())
    if (SameAs(*target, file)) return true;
  return IsSettingsName(*target) || IsNoteFileName(*target) || IsNoteFileAlias(*target);
}

}  // namespace config
