// DOS paths on the host. The data files hold DOS paths ("C:\KS\DATA\",
// "\NEW\", "DATA\"); this module maps them onto host directories:
// - the program directory is the current directory at start;
// - drive X: maps to $KINSTEAD_DRIVE_X when set; otherwise the current drive is
//   C: rooted at the program directory (or, when the program directory lies
//   under a mapped drive root, that drive with the path that follows from it);
// - "\" separates components; a leading "\" starts at the drive root, else the
//   path is relative to the drive's current directory;
// - existing names match without regard to letter case; new names are created
//   as spelled.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The platform layer's reset: its program-wide state is the DOS file system
// mapping, which this re-reads from the program directory (the current
// directory) and the drive variables. Called at start and by tests after
// they change either.
void ResetPlatform();

// The host path for a DOS path. Components that exist are matched
// case-insensitively (or by the 8.3 form of a long name); the rest keep the
// spelling given. Empty for a drive that is not mapped.
std::string HostPath(std::string_view dosPath);

// The DOS path of a host path, for names given on a command line: a relative
// host path stays relative (to the program directory, with "/" turned into
// "\"); an absolute one becomes the path on the drive whose host root holds
// it (the deepest root when several do). nullopt when no drive holds it.
std::optional<std::string> DosPathOfHostPath(const std::string& hostPath);

// Maps a drive that nothing maps yet onto a host directory, for the rest of
// the run or until UnmapDrive (a command's temporary directory, a file named
// by its host path): the letter from Z down, or 0 when every letter is taken.
char MapFreeDrive(const std::string& hostDir);
void UnmapDrive(char letter);

char CurrentDrive();  // 'C', ...
// The current directory of a drive as DOS shows it: "C:\" or "C:\KS\DATA"
// (names in their upper-cased 8.3 form); empty for a drive that is not mapped.
std::string CurrentDirectory(char drive);
// Changes the current drive and directory; returns 0 or a DOS error number
// (3 path not found, 15 invalid drive). "D:" alone changes only the drive.
int ChangeDirectory(std::string_view dosPath);

bool FileExists(std::string_view dosPath);       // an existing regular file
bool DirectoryExists(std::string_view dosPath);  // an existing directory

// Each returns 0 on success or the DOS error number of the failure.
int MakeDirectory(std::string_view dosPath);
int RemoveDirectory(std::string_view dosPath);
int RemoveFile(std::string_view dosPath);
int RenameFile(std::string_view fromDosPath, std::string_view toDosPath);

// Free bytes on the drive of a DOS path (from statvfs of its host directory);
// -1 when the drive does not exist.
int64_t FreeSpace(std::string_view dosPath);

struct DosDateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
};

// Attribute bits of directory entries.
constexpr uint8_t kAttrReadOnly = 1;
constexpr uint8_t kAttrHidden = 2;
constexpr uint8_t kAttrSystem = 4;
constexpr uint8_t kAttrVolume = 8;
constexpr uint8_t kAttrDirectory = 16;
constexpr uint8_t kAttrArchive = 32;
constexpr uint8_t kAttrAnyFile = 63;

struct DirEntry {
  std::string name;       // as DOS shows it: "PERSON.DAT", "DATA"; upper-cased 8.3 form
  std::string base;       // up to 8 characters: "PERSON"
  std::string extension;  // up to 3 characters: "DAT"
  std::string hostName;   // the real name on the host, never altered
  uint32_t size = 0;
  DosDateTime modified;
  uint8_t attributes = 0;  // directory 16, archive 32 on files, read-only 1 when not writable
};

// Directory search: a DOS pattern ("C:\KS\*.GED", "P*.NOT", "?") and an
// attribute mask as the DOS FindFirst takes it (plain files are always
// listed; directories only when the mask has bit 16, host names starting with
// a dot, which DOS shows as hidden, only with bit 2). "." and ".." come first
// for a directory below the drive root, as DOS does; the rest are sorted by
// host name. A directory that cannot be searched gives an empty list.
std::vector<DirEntry> FindFiles(std::string_view dosPattern, uint8_t attributeMask);

// Whether an 8.3 name matches a DOS pattern ("*" and "?" as DOS applies them).
bool MatchesDosPattern(std::string_view name, std::string_view pattern);

// Opens the host file of a DOS path with open(2) flags (the file classes of
// dos_file.h build on it). An existing name is found in any letter case or by
// the 8.3 form FindFiles shows for a long name; with O_CREAT a missing file
// is created as spelled (never through an 8.3 form, so that a long-named file
// is not overwritten by accident). Returns the descriptor and sets hostPath,
// or returns -1 and sets dosError.
int OpenHostFile(std::string_view dosPath, int openFlags, std::string& hostPath, int& dosError);

// While one lives, this program counts as the only writer of the directories
// it looks names up in: their listings are trusted, and the watch that
// reports changes is asked only after this program changed a directory and
// once every few hundred lookups, instead of at every lookup. A change that
// another program makes meanwhile is seen a little later; a file it removed
// is found missing at its opening and looked up again. Nestable.
class TrustedListings {
 public:
  TrustedListings();
  ~TrustedListings();
  TrustedListings(const TrustedListings&) = delete;
  TrustedListings& operator=(const TrustedListings&) = delete;
};

// The DOS error that writing a file of this path would give for the path
// itself, 0 when none: 3 when the drive or a directory on the way does not
// exist, when ".." climbs above the drive root or the name holds a wildcard;
// 5 when it names a directory, a drive root, a device or a read-only file.
int NewFileProblem(std::string_view dosPath);

// Where a DOS path leads on the host, told by identity rather than by name:
// the device and inode of the file when it exists (links followed), and
// those of the directory that holds or would hold it with the name
// upper-cased. Letter case, "." and "..", and links name one place alike.
struct FileLocation {
  bool exists = false;
  uint64_t device = 0, inode = 0;
  uint64_t dirDevice = 0, dirInode = 0;
  std::string name;
  // The file exists under another name as well (a hard link), or the path
  // reaches it through a symbolic link.
  bool aliased = false;
};
// nullopt when the path cannot name a file (see NewFileProblem).
std::optional<FileLocation> LocateFile(std::string_view dosPath);
// The same file: for two existing files the same device and inode, else the
// same directory and name.
bool SameFile(const FileLocation& a, const FileLocation& b);

// Creates an empty host file under a hidden name of its own in the host
// directory that holds (or is to hold) the file of a DOS path, for a new
// file that is to replace that one whole (FileReplacement, dos_file.h). The
// new file takes the old one's modes. Returns the descriptor and sets the
// host paths of the new file and of the file it is to replace; or returns -1
// and sets the DOS error (3 path not found, 5 when the path names a
// directory, a drive root, a device or a read-only file).
int CreateReplacementHostFile(std::string_view dosPath, std::string& tempHostPath,
                              std::string& targetHostPath, int& dosError);
// Puts the new host file in the old one's place (one rename, so that the
// name always holds either file whole); 0 or the DOS error.
int ReplaceHostFile(const std::string& tempHostPath, const std::string& targetHostPath);

}  // namespace platform
