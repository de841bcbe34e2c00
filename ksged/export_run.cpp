#include "ksged/export_run.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <ostream>

#include "config/config_state.h"
#include "config/palette.h"
#include "config/protected_files.h"
#include "ksged/export_family.h"
#include "ksged/export_header.h"
#include "ksged/export_individual.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "ksged/export_questions.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "platform/key_codes.h"
#include "screens/load_configuration.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "text/text_utils.h"
#include "tui/error_report.h"
#include "tui/file_browser.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksged {
namespace {

constexpr int kMessageColumn = 27;
constexpr int32_t kHighestRecordNumber = 65535;
constexpr int kDosFileExists = 80;
constexpr std::string_view kGedExtension = ".GED";

// ---- The file-name prompt ----

// Edits the name in a one-field form; F1 puts the browser's choice into the
// field. False when the edit ended with ESC.
bool EditFileName(std::string& name) {
  tui::FormFields(1);
  tui::FieldPlace(1, 1, 1, 1, 0, 3, 6);
  tui::FieldText(1, name, std::string(kGedcomFileNameLength, '*'));
  UseExportFormColours();
  tui::FormEscAllowed(true);
  tui::FormKeyHook([&name](uint8_t& key, int& /*field*/, int& action) {
    if (key != keys::kF1) return;
    std::string chosen;
    int code = 0;
    tui::PickFile("*.GED", chosen, code);
    name = text::LeftPart(chosen, static_cast<int>(kGedcomFileNameLength));
    action = tui::kActionReloadField;
    key = 0;
  });
  tui::FormDraw();
  tui::FormRun(1);
  tui::FormFree();
  return tui::FormLastKey() != keys::kEsc;
}

void ShowNameMessage(const std::string& first, std::string_view second) {
  const config::PaletteState& p = config::Palette();
  tui::WriteText(kMessageColumn, 7, p.Yellow, p.Blue, first);
  tui::WriteText(kMessageColumn, 8, p.Yellow, p.Blue, second);
}

void ClearNameMessage() {
  ClearArea(kMessageColumn, 7, 79, 8);
}

// Shows a refusal of the name and waits for a key.
void RefuseName(const std::string& first, std::string_view second) {
  ShowNameMessage(first, second);
  tui::GetKey();
  ClearNameMessage();
}

constexpr std::string_view kChooseAnother = "You must chose a different name.  Press any key.";

// ---- The run ----

// The supplementary files stay open for the whole body, so that each lookup
// reads its record without opening and closing the file again. Files that do
// not exist are left to the lookups.
class SupplementaryFilesOpen {
 public:
  SupplementaryFilesOpen() {
    for (int k = 0; k < store::kSupplementaryKindCount; ++k) {
      const store::StoreFile file = store::FileOf(static_cast<store::SupplementaryKind>(k));
      if (platform::FileExists(store::StoreFilePath(file))) guards_.emplace_back(file);
    }
  }

 private:
  std::deque<store::StoreFileGuard> guards_;
};

void ShowDone() {
  const config::PaletteState& p = config::Palette();
  tui::FillRect(4, 24, 77, 24, p.FooterBarFg, p.FooterBarBg);
  tui::WriteText(4, 24, p.FooterBarFg + tui::kBlinkBit, p.FooterBarBg, "Done!  Press any key.");
  tui::GetKey();
}

// A run that ends early (a failure) gives its new file up, so that a file
// of the name stays as it was.
class ExportFileGuard {
 public:
  ExportFileGuard() = default;
  ExportFileGuard(const ExportFileGuard&) = delete;
  ExportFileGuard& operator=(const ExportFileGuard&) = delete;
  ~ExportFileGuard() {
    if (GedcomExport().outputOpen) DiscardExportFile();
  }
};

void WriteBody(const std::function<void()>& body) {
  SupplementaryFilesOpen open;
  body();
  if (GedcomExport().showProgress) ShowExportCounters();
}

// ---- The command line ----

struct CommandFailure {
  int code;
  std::string message;
};

// CONFIG.DAT, the current database's settings and its files, without any
// screen: what the full-screen load would ask about is a failure here.
void LoadDatabaseForCommand() {
  if (!platform::FileExists("CONFIG.DAT"))
    throw CommandFailure{2, "CONFIG.DAT not found in the program directory"};
  config::ConfigState& c = config::Configuration();
  config::ReadConfig();
  int error = 0;
  auto settings = config::TryReadSettings(c.Config.CurrentDatabase, error);
  if (!settings)
    throw CommandFailure{error, "settings file " +
                                    config::SettingsFileName(c.Config.CurrentDatabase) +
                                    " of the current database not found"};
  c.Settings = *settings;
  for (const std::string* path :
       {&c.Settings.DataPath, &c.Settings.PersonNotesPath, &c.Settings.FamilyNotesPath})
    if (!screens::PathExists(*path)) throw CommandFailure{3, "path " + *path + " does not exist"};
  if (auto damage = store::FindDatabaseDamage(c.Settings.DataPath))
    throw CommandFailure{screens::kExitDamagedDatabase, screens::DamagedDatabaseMessage(*damage)};
  // The export only reads: a database on read-only media is exported too.
  store::OpenDatabase(screens::StoreSettingsFromConfig(), store::DatabaseAccess::ReadWhenProtected);
}

// The options as KSGED.DAT holds them (the defaults when it holds no
// record); the file is not written.
void LoadStoredOptions() {
  ExportOptionsState& state = ExportState();
  const auto bytes = platform::ReadWholeFile(state.FileName);
  if (bytes && bytes->size() >= kExportOptionsSize)
    state.Options = UnpackExportOptions(
        std::span(reinterpret_cast<const uint8_t*>(bytes->data()), kExportOptionsSize));
  else
    state.Options = DefaultExportOptions();
  state.AncestralFileSubmission = false;
}

// A DOS path for the command's file (see platform::DosPathOfHostPath).
std::string CommandDosPath(const std::string& path) {
  if (auto dos = platform::DosPathOfHostPath(path)) return *dos;
  throw CommandFailure{3, path + " lies on no drive (map one with KINSTEAD_DRIVE_<letter>)"};
}

// The refusals of the command line: a name that cannot be the output file,
// and an existing file without `force`.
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
    case FileNameCheck::ExistingFile:
      if (!force)
        throw CommandFailure{kDosFileExists, path + " already exists (--force replaces it)"};
      return;
    case FileNameCheck::Accept:
    case FileNameCheck::Empty:
      return;
  }
}

void WriteCommandExport(const std::string& dosPath, const std::function<void()>& body) {
  GedcomExport().showProgress = false;
  ResetExportCounters();
  ExportFileGuard guard;
  CreateExportFile(dosPath);
  WriteHeader();
  if (!config::Configuration().Config.UserName.empty())
    WriteSubmitterRecord(SubmitterFromConfiguration());
  WriteBody(body);
  WriteTrailer();
}

}  // namespace

FileNameCheck CheckExportFileName(std::string& name) {
  if (tui::HasExtension(name) && platform::DirectoryExists(name)) return FileNameCheck::Directory;
  name = tui::WithDefaultExtension(name, kGedExtension, kGedcomFileNameLength);
  if (name == kGedExtension) name.clear();
  if (name.empty()) return FileNameCheck::Empty;
  return CheckExportTarget(name);
}

FileNameCheck CheckExportTarget(std::string_view name) {
  // A name that became a directory's only through the extension is refused
  // as well: creating the file would fail.
  if (platform::DirectoryExists(name)) return FileNameCheck::Directory;
  if (config::IsDatabaseOrProgramFile(name)) return FileNameCheck::Protected;
  if (const int problem = platform::NewFileProblem(name); problem != 0)
    return problem == 3 ? FileNameCheck::MissingPath : FileNameCheck::ReadOnly;
  if (platform::FileExists(name)) return FileNameCheck::ExistingFile;
  return FileNameCheck::Accept;
}

bool AskExportFileName() {
  ResetExportCounters();
  const config::PaletteState& p = config::Palette();
  tui::WriteText(3, 5, p.LightGray, p.Blue,
                 "Type the name of the gedcom file to create and press ENTER");
  tui::WriteText(3, 7, p.LightGray, p.Blue, "(GED extension assumed)");
  ShowFooterText("F1=File Directory");
  std::string& name = ExportState().Options.GedcomFileName;
  for (;;) {
    if (!EditFileName(name)) return false;
    switch (CheckExportFileName(name)) {
      case FileNameCheck::Accept:
        return true;
      case FileNameCheck::Empty:
        break;
      case FileNameCheck::Directory:
        RefuseName(name + " is the name of a subdirectory.", kChooseAnother);
        name.clear();
        break;
      case FileNameCheck::MissingPath:
        RefuseName(name + ": the path does not exist.", "Type another name.  Press any key.");
        break;
      case FileNameCheck::Protected:
        RefuseName(name + " is a database or program file.", kChooseAnother);
        break;
      case FileNameCheck::ReadOnly:
        RefuseName(name + " is a read-only file.", kChooseAnother);
        break;
      case FileNameCheck::ExistingFile: {
        ShowNameMessage(name + " already exists.", "Overwrite it? (Y/N)");
        const uint8_t answer = tui::GetKey();
        ClearNameMessage();
        if (answer == 'Y' || answer == 'y') return true;
        break;
      }
    }
  }
}

bool RunGedcomExport(const std::function<void()>& body) {
  GedcomExport().showProgress = true;
  if (!AskExportFileName()) return false;
  ClearArea(2, 5, 79, 8);
  ExportFileGuard guard;
  CreateExportFile(ExportState().Options.GedcomFileName);
  AskAncestralFile();
  WriteHeader();
  AskSubmitter();
  if (ExportState().AncestralFileSubmission)
    AskIncludeNotes();
  else
    AskExportOptions();
  WriteBody(body);
  WriteTrailer();
  ShowDone();
  return true;
}

void WriteEntireDatabase() {
  store::FileSetState& s = store::Store();
  GedcomExportState& run = GedcomExport();
  ShowExportAction("Exporting person records...");
  // Record numbers are 16-bit: a longer file has no records beyond 65535.
  const int32_t persons = std::min(store::PersonCount(), kHighestRecordNumber);
  for (int32_t n = 1; n <= persons; ++n) {
    store::ReadPerson(static_cast<uint16_t>(n), s.CurrentPerson);
    if (s.CurrentPerson.Deleted != 0) continue;
    WriteIndividual();
    ++run.PersonsExported;
  }
  ShowExportAction("Exporting family records...");
  const int32_t families = std::min(store::FamilyCount(), kHighestRecordNumber);
  for (int32_t n = 1; n <= families; ++n) {
    store::ReadRecord(store::StoreFile::Family, static_cast<uint16_t>(n), s.CurrentFamily);
    if (s.CurrentFamily.Deleted != 0) continue;
    WriteFamily();
    ++run.FamiliesExported;
  }
}

void ExportEntireDatabase() {
  screens::DrawScreenFrame(config::Palette(), store::Store().settings.NeedsReindex,
                           "Export Entire Database", "ESC=Exit");
  RunGedcomExport(WriteEntireDatabase);
}

int ExportAllCommand(const std::string& path, bool force, std::ostream& out, std::ostream& err) {
  return ExportCommand(path, force, {{}, WriteEntireDatabase}, out, err);
}

int ExportCommand(const std::string& path, bool force, const CommandExport& what, std::ostream& out,
                  std::ostream& err) {
  try {
    LoadDatabaseForCommand();
    if (what.check)
      if (auto refusal = what.check()) throw CommandFailure{2, *refusal};
    LoadStoredOptions();
    const std::string dosPath = CommandDosPath(path);
    CheckCommandTarget(path, dosPath, force);
    WriteCommandExport(dosPath, what.body);
    const GedcomExportState& run = GedcomExport();
    out << path << ": " << run.ExportLineCount << " lines, " << run.PersonsExported << " persons, "
        << run.FamiliesExported << " families\n";
    if (run.NoteFlagsKept != 0)
      err << "KSGED: the database was opened for reading only: " << run.NoteFlagsKept
          << (run.NoteFlagsKept == 1 ? " person keeps" : " persons keep")
          << " in PERSON.DAT the flag of a note file that is missing\n";
    store::CloseDatabase();
    return 0;
  } catch (const CommandFailure& failure) {
    err << "KSGED: " << failure.message << '\n';
    store::ResetStore();
    return failure.code != 0 ? failure.code : 1;
  } catch (const platform::DosError& error) {
    err << "KSGED: " << tui::ErrorText(error.Number());
    if (*error.what() != '\0') err << " (" << error.what() << ")";
    err << '\n';
    ResetGedcomExport();
    store::ResetStore();
    return error.Number() != 0 ? error.Number() : 1;
  }
}

std::optional<int> RunExportCommandLine(const std::vector<std::string>& parameters,
                                        std::ostream& out, std::ostream& err) {
  const auto command = std::find(parameters.begin(), parameters.end(), "--export-all");
  if (command == parameters.end()) return std::nullopt;
  bool force = false;
  std::vector<std::string> files;
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    if (it == command) continue;
    if (*it == "--force")
      force = true;
    else if (text::UpperText(*it) != "MONO")
      files.push_back(*it);
  }
  if (files.size() != 1 || files.front().empty()) {
    err << "usage: ksged --export-all FILE [--force]\n";
    return 2;
  }
  platform::ResetPlatform();
  return ExportAllCommand(files.front(), force, out, err);
}

}  // namespace ksged
