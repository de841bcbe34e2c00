// ksged --import: the GEDCOM import without a screen.
#include <ostream>

#include "config/alphabet_file.h"
#include "config/config_state.h"
#include "config/palette.h"
#include "ksged/export_options.h"
#include "ksged/import_run.h"
#include "ksged/import_state.h"
#include "ksged/ksged_program.h"
#include "platform/dos_error.h"
#include "platform/dos_fs.h"
#include "platform/headless_backend.h"
#include "screens/load_configuration.h"
#include "screens/scroll_list.h"
#include "store/file_set.h"
#include "text/text_utils.h"
#include "tui/error_report.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace ksged {
namespace {

// The codes overlap: 1 is a usage error, a question that cannot be answered or a full database,
// and 2 is a configuration problem or a failed read of the import file. Only the printed text
// tells them apart.
constexpr int kExitUsage = 1;
constexpr int kExitDatabaseFull = 1;
constexpr int kExitNoConfiguration = 2;
constexpr int kExitFileNotFound = 2;  // the DOS number of "file not found"
constexpr int kExitPathNotFound = 3;  // the DOS number of "path not found"
constexpr int32_t kProgressEveryLines = 20000;

// A line on the error stream for the first line of a pass and each time the
// count passes a multiple of kProgressEveryLines (it may pass over several
// lines at once).
void ReportProgress(std::ostream& err, const ImportProgress& p, ImportProgress& last) {
  // Comparing quotients finds a passed multiple even when the count jumps over it: from 19990 to
  // 20010 the quotient goes from 0 to 1, so a line is due.
  const bool next =
      p.pass != last.pass || p.lines / kProgressEveryLines > last.lines / kProgressEveryLines;
  if (p.lines != 1 && !next) return;
  // Updated only when a line is written, so last holds the progress last reported, not the one
  // last seen.
  last = p;
  err << "Pass " << p.pass << ": line " << p.lines << ", " << p.persons << " persons, "
      << p.families << " families imported\n";
}

// Reads the configuration, then the settings of the database it names, then looks for damage under
// their data path. RunCommand calls this before LoadConfiguration, so a failure here ends the
// command with a message and exit code 2 before the normal load starts.
bool SettingsOfCurrentDatabaseReadable(std::ostream& err) {
  config::ReadConfig();
  const std::string& name = config::Configuration().Config.CurrentDatabase;
  int error = 0;
  auto settings = config::TryReadSettings(name, error);
  if (!settings) {
    err << "KSGED: the settings file " << config::SettingsFileName(name)
        << " of the current database cannot be read (DOS error " << error << ")\n";
    return false;
  }
  config::Configuration().Settings = *settings;
  if (auto damage = store::FindDatabaseDamage(settings->DataPath)) {
    err << "KSGED: " << screens::DamagedDatabaseMessage(*damage) << "\n";
    return false;
  }
  return true;
}

// Runs inside tui::RunProgram. The order matters: the configuration and the export options are
// loaded before the import state is filled, because the options supply the defaults for it.
int RunCommand(const ImportCommandOptions& options, std::ostream& out, std::ostream& err) {
  ResetProgramState();
  if (!SettingsOfCurrentDatabaseReadable(err)) return kExitNoConfiguration;
  config::ResetConfiguration();
  screens::LoadConfiguration();
  LoadExportOptions();
  ImportState& s = Import();
  s.interactive = false;
  s.log = &err;
  // An option given on the command line wins even when its value is 0 or false, since value_or
  // looks at whether a value is present, not at what it is.
  s.notesMode =
      static_cast<uint8_t>(options.notesMode.value_or(ExportState().Options.ImportNotesMode));
  s.searchSuffixes = options.suffixes.value_or(ExportState().Options.ImportSearchSuffixes);
  // The lambda is mutable because it carries last from one call to the next; the stream is held by
  // reference and must outlive the import.
  s.onProgress = [&err, last = ImportProgress{}](const ImportProgress& p) mutable {
    ReportProgress(err, p, last);
  };
  ResetImportRun();
  // The passes take a DOS path, so the host file must lie under a mapped drive.
  const std::optional<std::string> dosPath = platform::DosPathOfHostPath(options.file);
  if (!dosPath) {
    err << "KSGED: " << options.file
        << " lies on no drive (map one with KINSTEAD_DRIVE_<letter>)\n";
    store::CloseDatabase();
    return kExitPathNotFound;
  }
  if (!RunImportPasses(*dosPath)) {
    store::CloseDatabase();
    return kExitFileNotFound;
  }
  out << "Imported " << s.PersonsImported << " persons and " << s.FamiliesImported
      << " families from " << options.file << "\n";
  // Copied because s refers to the shared import state, which ResetImport resets before the exit
  // code is chosen. A full database still reports what was imported, but ends with code 1.
  const bool full = s.DatabaseFull;
  if (full) out << "The database is full: the rest of the file was not imported.\n";
  store::CloseDatabase();
  ResetImport();
  return full ? kExitDatabaseFull : 0;
}

}  // namespace

// Options and the file name may come in any order, and a repeated option replaces its earlier
// value. On failure the result is empty and error holds the reason.
std::optional<ImportCommandOptions> ParseImportCommand(const std::vector<std::string>& words,
                                                       std::string& error) {
  ImportCommandOptions options;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // An option standing last without its value matches neither option branch and, as it begins
    // with two dashes, cannot become the file name; it ends as an unexpected argument. So does a
    // second file name.
    const bool hasValue = i + 1 < words.size();
    if (word == "--notes-mode" && hasValue) {
      const auto mode = text::TryTextToInt(words[++i]);
      if (!mode || *mode < 0 || *mode > 4) {
        error = "--notes-mode takes a number from 0 to 4";
        return std::nullopt;
      }
      options.notesMode = *mode;
    } else if (word == "--suffixes" && hasValue) {
      const std::string answer = text::UpperText(words[++i]);
      if (answer != "Y" && answer != "N") {
        error = "--suffixes takes y or n";
        return std::nullopt;
      }
      options.suffixes = answer == "Y";
    } else if (options.file.empty() && !word.starts_with("--")) {
      options.file = word;
    } else {
      error = "unexpected argument " + word;
      return std::nullopt;
    }
  }
  if (options.file.empty()) {
    error = "--import needs the name of a GEDCOM file";
    return std::nullopt;
  }
  return options;
}

int ImportCommand(const ImportCommandOptions& options, std::ostream& out, std::ostream& err) {
  platform::ResetPlatform();
  config::LoadAlphabet();
  if (!platform::FileExists("CONFIG.DAT")) {
    err << "KSGED: CONFIG.DAT not found in the current directory\n";
    return kExitNoConfiguration;
  }
  int code = 0;
  try {
    code = tui::RunProgram([&] { return RunCommand(options, out, err); },
                           tui::FailureReport::RuntimeLine);
  } catch (const platform::ScriptExhausted&) {
    // The load stopped to ask the user something (low disk space, a database
    // to choose): the command line cannot answer.
    err << "KSGED: the database needs an answer on the screen; run KSGED without --import\n";
    code = kExitUsage;
  }
  return code;
}

// Parsing comes first, so a malformed command line returns before the platform is reset or a file
// is looked for.
int ImportCommand(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto options = ParseImportCommand(words, error);
  if (!options) {
    err << "KSGED: " << error << "\n"
        << "usage: ksged --import FILE [--notes-mode 0-4] [--suffixes y|n]\n";
    return kExitUsage;
  }
  return ImportCommand(*options, out, err);
}

}  // namespace ksged
