// ksged --preview FILE: the preview's reading without the screen. It needs
// no CONFIG.DAT and opens no file of the database; KS.TMP and KSINDEX.TMP go
// to a temporary directory of its own, removed at the end, so that nothing
// is written into the current directory.
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <system_error>

#include "ksged/preview.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "text/cp437.h"
#include "text/text_utils.h"
#include "tui/error_report.h"

namespace ksged {
namespace {

namespace fs = std::filesystem;

constexpr int kExitUsage = 1;
constexpr int kExitSortFailed = 1;
constexpr int kExitUnreadable = 2;
constexpr int kExitOutputFailed = 1;
constexpr int kExitOutputClosed = 128 + SIGPIPE;  // as the shell tells a writer ended by it

// A temporary directory under a drive letter of its own, and the GEDCOM
// file's directory under another, both given up at the end (the directory
// removed with whatever it still holds).
class CommandDrives {
 public:
  CommandDrives() = default;
  CommandDrives(const CommandDrives&) = delete;
  CommandDrives& operator=(const CommandDrives&) = delete;
  ~CommandDrives() {
    for (char letter : {tempDrive_, fileDrive_})
      if (letter != 0) platform::UnmapDrive(letter);
    std::error_code ignored;  // nothing is left to tell
    if (!tempDir_.empty()) fs::remove_all(tempDir_, ignored);
  }

  // Makes the temporary directory; the DOS error number of a failure, or 0.
  int MakeTemporaryDirectory() {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / "ksged-preview.XXXXXX").string();
    if (error || !mkdtemp(pattern.data())) return platform::DosErrorFromErrno(errno);
    tempDir_ = pattern;
    tempDrive_ = platform::MapFreeDrive(tempDir_);
    return tempDrive_ == 0 ? 15 : 0;  // 15: invalid drive (every letter is taken)
  }
  // The DOS path of a file in the temporary directory.
  std::string TemporaryFile(std::string_view name) const {
    return std::string(1, tempDrive_) + ":\\" + std::string(name);
  }
  // The DOS path of the GEDCOM file named by its host path; empty when no
  // drive letter is left.
  std::string GedcomFile(const fs::path& hostPath) {
    const fs::path absolute = fs::absolute(hostPath);
    fileDrive_ = platform::MapFreeDrive(absolute.parent_path().string());
    if (fileDrive_ == 0) return {};
    return std::string(1, fileDrive_) + ":\\" + absolute.filename().string();
  }

 private:
  std::string tempDir_;
  char tempDrive_ = 0;
  char fileDrive_ = 0;
};

// A reader that leaves the pipe early (ksged --preview FILE | head) makes
// the writes fail instead of ending the program, so that the temporary
// directory is still removed.
class BrokenPipeIgnored {
 public:
  BrokenPipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous_);
  }
  ~BrokenPipeIgnored() { sigaction(SIGPIPE, &previous_, nullptr); }
  BrokenPipeIgnored(const BrokenPipeIgnored&) = delete;
  BrokenPipeIgnored& operator=(const BrokenPipeIgnored&) = delete;

 private:
  struct sigaction previous_ {};
};

void WriteListLine(std::ostream& out, const PreviewRecord& record) {
  out << text::Cp437ToUtf8(record.Name) << '\t' << text::Cp437ToUtf8(record.Sex) << '\t'
      << text::Cp437ToUtf8(text::Trim(record.Born, 'B')) << '\t'
      << text::Cp437ToUtf8(text::Trim(record.Died, 'B')) << '\n';
}

void WriteFigures(std::ostream& err, const PreviewCounts& counts) {
  err << "Persons: " << counts.persons << '\n'
      << "Families: " << counts.families << '\n'
      << "Bytes needed: " << BytesNeeded(counts) << '\n'
      << "Bytes free: " << CurrentDriveFreeSpace() << '\n';
}

// The file is there and is no directory; else the message and false.
bool GedcomFilePresent(const std::string& file, std::ostream& err) {
  std::error_code error;
  const fs::file_status status = fs::status(file, error);
  if (!fs::exists(status)) {
    err << "KSGED: " << file << ": file not found\n";
    return false;
  }
  if (fs::is_directory(status)) {
    err << "KSGED: " << file << " is a directory, not a GEDCOM file\n";
    return false;
  }
  return true;
}

int RunPreview(const std::string& file, std::ostream& out, std::ostream& err) {
  platform::ResetPlatform();
  if (!GedcomFilePresent(file, err)) return kExitUnreadable;
  CommandDrives drives;
  if (const int error = drives.MakeTemporaryDirectory(); error != 0) {
    err << "KSGED: no temporary directory can be made (DOS error " << error << ")\n";
    return error;
  }
  const BrokenPipeIgnored brokenPipe;
  const std::string gedcomFile = drives.GedcomFile(file);
  PreviewReadOptions options;
  options.screen = false;
  options.sort.spillFile = drives.TemporaryFile("KSINDEX.TMP");
  try {
    PreviewListFile list(drives.TemporaryFile("KS.TMP"));
    const PreviewCounts counts = ReadGedcomIntoList(gedcomFile, list, options);
    if (counts.sortError != store::kSortOk) {
      err << "KSGED: " << SortErrorText(counts.sortError) << '\n';
      return kExitSortFailed;
    }
    errno = 0;
    list.ReadInOrder([&out](const PreviewRecord& record) {
      if (out) WriteListLine(out, record);
    });
    out.flush();
    if (!out) {
      if (errno == EPIPE) return kExitOutputClosed;
      err << "KSGED: the list cannot be written to standard output\n";
      return kExitOutputFailed;
    }
    WriteFigures(err, counts);
  } catch (const GedcomUnreadable& failure) {
    err << "KSGED: " << file << " cannot be read (DOS error " << failure.number << ": "
        << tui::ErrorText(failure.number) << ")\n";
    return kExitUnreadable;
  } catch (const platform::DosError& failure) {
    err << "KSGED: a temporary file failed (DOS error " << failure.Number() << ": "
        << tui::ErrorText(failure.Number()) << ")\n";
    return failure.Number();
  }
  return 0;
}

}  // namespace

int PreviewCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.size() != 1 || words.front().empty()) {
    err << "KSGED: --preview needs the name of one GEDCOM file\n"
        << "usage: ksged --preview FILE\n";
    return kExitUsage;
  }
  return RunPreview(words.front(), out, err);
}

}  // namespace ksged
