/*
 * Turns a name given for an export into a FileNameCheck result. CheckExportFileName completes the
 * name in place and hands it to CheckExportTarget, whose tests run in a fixed order with the first
 * match deciding. RefusalLines words the results that a prompt refuses outright.
 */
#include "screens/output_file.h"

#include "config/protected_files.h"
#include "platform/dos_fs.h"
#include "tui/file_browser.h"

namespace screens {

namespace {
constexpr std::string_view kChooseAnother = "You must chose a different name.  Press any key.";
}  // namespace

FileNameCheck CheckExportFileName(std::string& name, std::string_view extension, size_t maxLength) {
  // Only a name that already has an extension is tested this early. A plain OUT passes even beside
  // a directory OUT, because it goes on to become OUT.GED.
  if (tui::HasExtension(name) && platform::DirectoryExists(name)) return FileNameCheck::Directory;
  name = tui::WithDefaultExtension(name, extension, maxLength);
  if (name == extension) name.clear();
  if (name.empty()) return FileNameCheck::Empty;
  return CheckExportTarget(name);
}

FileNameCheck CheckExportTarget(std::string_view name) {
  // A name that became a directory's only through the extension is refused
  // as well: creating the file would fail.
  if (platform::DirectoryExists(name)) return FileNameCheck::Directory;
  // Comes before the test for an existing file, so that a database or program file never leads to
  // the overwrite question.
  if (config::IsDatabaseOrProgramFile(name)) return FileNameCheck::Protected;
  // Problem 3 is the DOS number of "path not found"; other non-zero numbers are reported as
  // ReadOnly.
  if (const int problem = platform::NewFileProblem(name); problem != 0)
    return problem == 3 ? FileNameCheck::MissingPath : FileNameCheck::ReadOnly;
  if (platform::FileExists(name)) return FileNameCheck::ExistingFile;
  return FileNameCheck::Accept;
}

std::optional<std::array<std::string, 2>> RefusalLines(FileNameCheck check,
                                                       const std::string& name) {
  switch (check) {
    case FileNameCheck::Directory:
      return std::array<std::string, 2>{name + " is the name of a subdirectory.",
                                        std::string(kChooseAnother)};
    case FileNameCheck::MissingPath:
      return std::array<std::string, 2>{name + ": the path does not exist.",
                                        "Type another name.  Press any key."};
    case FileNameCheck::Protected:
      return std::array<std::string, 2>{name + " is a database or program file.",
                                        std::string(kChooseAnother)};
    case FileNameCheck::ReadOnly:
      return std::array<std::string, 2>{name + " is a read-only file.",
                                        std::string(kChooseAnother)};
    case FileNameCheck::Accept:
    case FileNameCheck::Empty:
    case FileNameCheck::ExistingFile:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace screens
