/*
 * Carries out an export from choosing the file to the closing message, either on the full screen
 * or from the command line. RunGedcomExport asks for the name, creates the file, asks the
 * questions and writes header, submitter, body and trailer in that order; ExportCommand does the
 * same work from stored options and reports through streams and an exit code. Both take the
 * records as a callback, so other export modes reuse the sequence. They share the run state of
 * GedcomExport(), whose outputOpen flag tells ExportFileGuard whether an unfinished file has to be
 * discarded.
 */
#include "ksged/export_run.h"

#include <algorithm>
#include <filesystem>
#include <ostream>

#include "config/config_state.h"
#include "config/palette.h"
#include "ksged/export_family.h"
#include "ksged/export_header.h"
#include "ksged/export_individual.h"
#include "ksged/export_options.h"
#include "ksged/export_output.h"
#include "ksged/export_questions.h"
#include "ksged/standard_export.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "platform/key_codes.h"
#include "screens/command_database.h"
#include "screens/load_configuration.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "store/supplementary.h"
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
constexpr std::string_view kGedExtension = ".GED";

// ---- The file-name prompt ----

// Edits the name in a one-field form; F1 puts the browser's choice into the
// field. False when the edit ended with ESC.
bool EditFileName(std::string& name) {
  tui::FormFields(1);
  tui::FieldPlace(1, 1, 1, 1, 0, 3, 6);
  // The field edits the caller's string itself, and the mask has one asterisk for each character
  // the name may hold.
  tui::FieldText(1, name, std::string(kGedcomFileNameLength, '*'));
  UseExportFormColours();
  tui::FormEscAllowed(true);
  tui::FormKeyHook([&name](uint8_t& key, int& /*field*/, int& action) {
    if (key != keys::kF1) return;
    std::string chosen;
    int code = 0;
    tui::PickFile("*.GED", chosen, code);
    // The browser's path is cut to the length of the field, so a longer choice arrives shortened
    // and the name check then judges the shortened text.
    name = text::LeftPart(chosen, static_cast<int>(kGedcomFileNameLength));
    // The hook changed the string behind the field, so the form is told to load it again;
    // otherwise the field could still hold the text from before F1.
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
void RefuseName(const std::array<std::string, 2>& lines) {
  ShowNameMessage(lines[0], lines[1]);
  tui::GetKey();
  ClearNameMessage();
}

// ---- The run ----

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
    // Runs on normal return as well as on an exception. A successful run must therefore have
    // closed its output by then, or the finished file would be discarded too.
    if (GedcomExport().outputOpen) DiscardExportFile();
  }
};

void WriteBody(const std::function<void()>& body) {
  // This object and the one below last for the length of the call, so the body and the counters
  // after it run while both are in force.
  store::SupplementaryReading reading;
  // The export only reads the directories of the note files.
  platform::TrustedListings trusted;
  body();
  if (GedcomExport().showProgress) ShowExportCounters();
}

// ---- The command line ----

// The options as KSGED.DAT holds them (the defaults when it holds no
// record); the file is not written.
void LoadStoredOptions() {
  ExportOptionsState& state = ExportState();
  const auto bytes = platform::ReadWholeFile(state.FileName);
  // A missing or short file gives the defaults; a longer one is accepted and its first
  // kExportOptionsSize bytes are used. The size test must come first, because the span below takes
  // that many bytes without checking.
  if (bytes && bytes->size() >= kExportOptionsSize)
    state.Options = UnpackExportOptions(
        std::span(reinterpret_cast<const uint8_t*>(bytes->data()), kExportOptionsSize));
  else
    state.Options = DefaultExportOptions();
  state.AncestralFileSubmission = false;
}

void WriteCommandExport(const std::string& dosPath, const CommandExport& what, GedcomForm form) {
  // Turned off before anything is written, so WriteBody skips the counters that belong to the full
  // screen.
  GedcomExport().showProgress = false;
  ResetExportCounters();
  // Set up before the file is created, so a failure at any later step finds it in place.
  ExportFileGuard guard;
  if (form == GedcomForm::Standard) {
    CreateExportFile(dosPath, gedcom::LineCharset::Utf8);
    // The records are chosen inside the body, so their reading also falls under the scopes
    // WriteBody sets up. This form needs what.records and the other one what.body; calling an
    // empty std::function throws.
    WriteBody([&what] { WriteStandardGedcom(what.records()); });
  } else {
    CreateExportFile(dosPath);
    WriteHeader();
    // Without a user name in the configuration the dialect file gets no submitter record. A script
    // has nobody to ask, so AskSubmitter is not used here.
    if (!config::Configuration().Config.UserName.empty())
      WriteSubmitterRecord(SubmitterFromConfiguration());
    WriteBody(what.body);
  }
  WriteTrailer();
}

}  // namespace

FileNameCheck CheckExportFileName(std::string& name) {
  return screens::CheckExportFileName(name, kGedExtension, kGedcomFileNameLength);
}

bool AskExportFileName() {
  ResetExportCounters();
  const config::PaletteState& p = config::Palette();
  tui::WriteText(3, 5, p.LightGray, p.Blue,
                 "Type the name of the gedcom file to create and press ENTER");
  tui::WriteText(3, 7, p.LightGray, p.Blue, "(GED extension assumed)");
  ShowFooterText("F1=File Directory");
  // A reference into the stored options: each round of the loop edits the same text, so a refused
  // name is still in the field to be corrected.
  std::string& name = ExportState().Options.GedcomFileName;
  for (;;) {
    if (!EditFileName(name)) return false;
    const FileNameCheck check = CheckExportFileName(name);
    switch (check) {
      case FileNameCheck::Accept:
        return true;
      case FileNameCheck::Empty:
        // An empty name just opens the field again, with no message.
        break;
      case FileNameCheck::Directory:
        // The lines are fetched before the name is cleared, because the message is made from it.
        RefuseName(*screens::RefusalLines(FileNameCheck::Directory, name));
        name.clear();
        break;
      case FileNameCheck::MissingPath:
      case FileNameCheck::Protected:
      case FileNameCheck::ReadOnly:
        RefuseName(*screens::RefusalLines(check, name));
        break;
      case FileNameCheck::ExistingFile: {
        ShowNameMessage(name + " already exists.", "Overwrite it? (Y/N)");
        const uint8_t answer = tui::GetKey();
        ClearNameMessage();
        // Y in either case accepts the name; another key returns to the field. Nothing is
        // overwritten yet, as the file is created later by RunGedcomExport.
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
  // From here on a failure discards the new file. ESC at the name prompt has returned earlier,
  // before there was a file to give up.
  ExportFileGuard guard;
  CreateExportFile(ExportState().Options.GedcomFileName);
  AskAncestralFile();
  // Written after AskAncestralFile, so the submission flag is already settled when the header goes
  // out.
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
  // The counter is wider than a record number on purpose: a 16-bit one would wrap from 65535 to 0
  // and never pass a limit of 65535. Numbering starts at 1.
  for (int32_t n = 1; n <= persons; ++n) {
    // WriteIndividual takes no argument, so the person to export has to be in the store's shared
    // CurrentPerson first. Families work the same way through CurrentFamily.
    store::ReadPerson(static_cast<uint16_t>(n), s.CurrentPerson);
    if (s.CurrentPerson.Deleted != 0) continue;
    // Names the following person while the current one is still to be written. A deleted person
    // has been skipped before this point and requests nothing.
    store::PrefetchSupplementaryRecords(static_cast<uint16_t>(n + 1));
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

int ExportAllCommand(const std::string& path, bool force, std::ostream& out, std::ostream& err,
                     GedcomForm form) {
  return ExportCommand(path, force, {{}, WriteEntireDatabase, EntireDatabaseSelection}, form, out,
                       err);
}

int ExportCommand(const std::string& path, bool force, const CommandExport& what, GedcomForm form,
                  std::ostream& out, std::ostream& err) {
  try {
    screens::LoadDatabaseForCommand();
    // The request is checked with the database open but before any path or file is touched, so a
    // refusal ends with code 2 and leaves no file behind.
    if (what.check)
      if (auto refusal = what.check()) throw screens::CommandFailure{2, *refusal};
    LoadStoredOptions();
    const std::string dosPath = screens::CommandDosPath(path);
    screens::CheckCommandTarget(path, dosPath, force);
    WriteCommandExport(dosPath, what, form);
    const GedcomExportState& run = GedcomExport();
    out << path << ": " << run.ExportLineCount << " lines, " << run.PersonsExported << " persons, "
        << run.FamiliesExported << " families\n";
    // A notice and not a failure: the export is complete and the exit code stays 0.
    if (run.NoteFlagsKept != 0)
      err << "KSGED: the database was opened for reading only: " << run.NoteFlagsKept
          << (run.NoteFlagsKept == 1 ? " person keeps" : " persons keep")
          << " in PERSON.DAT the flag of a note file that is missing\n";
    store::CloseDatabase();
    return 0;
  } catch (const screens::CommandFailure& failure) {
    err << "KSGED: " << failure.message << '\n';
    store::ResetStore();
    // A failure without a number of its own becomes 1, so a script does not take it for success.
    return failure.code != 0 ? failure.code : 1;
  } catch (const platform::DosError& error) {
    err << "KSGED: " << screens::CommandErrorText(error) << '\n';
    // The guard in WriteCommandExport has been destroyed while the exception travelled here, so it
    // judged outputOpen before the run state is reset.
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
  GedcomForm form = GedcomForm::Dialect;
  std::vector<std::string> files;
  for (auto it = parameters.begin(); it != parameters.end(); ++it) {
    // Skips just the first --export-all, by position. A second one falls through to the file
    // names, which makes the request malformed when a file is given as well.
    if (it == command) continue;
    if (*it == "--force")
      force = true;
    else if (*it == "--standard")
      form = GedcomForm::Standard;
    else if (text::UpperText(*it) != "MONO")
      files.push_back(*it);
  }
  // Exactly one name must remain. An unknown switch counts as a name, so "out.ged --fast" leaves
  // two entries and gives the usage text, while "mono" in any case is ignored.
  if (files.size() != 1 || files.front().empty()) {
    err << "usage: ksged --export-all FILE [--standard] [--force]\n";
    return 2;
  }
  platform::ResetPlatform();
  return ExportAllCommand(files.front(), force, out, err, form);
}

}  // namespace ksged
