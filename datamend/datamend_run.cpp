#include "datamend/datamend_run.h"

#include <cstdio>

#include "config/alphabet_file.h"
#include "config/config_record.h"
#include "config/config_state.h"
#include "config/palette.h"
#include "datamend/repair_log.h"
#include "datamend/repair_passes.h"
#include "platform/dos_error.h"
#include "platform/dos_file.h"
#include "platform/dos_fs.h"
#include "platform/terminal.h"
#include "screens/screen_frame.h"
#include "store/file_set.h"
#include "text/cp437.h"
#include "text/text_utils.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/toolkit.h"

namespace datamend {
namespace {

constexpr const char* kConfigFile = "CONFIG.DAT";
constexpr int kProgramForms = 3;
constexpr int kDatabaseForm = 1;
constexpr int kNameField = 1;
constexpr int kNoFrame = 0;
constexpr uint8_t kEscKey = 27;
constexpr size_t kDatabaseNameLength = 8;

bool Batch() {
  return Datamend().options.batch;
}

// ---- Start-up ----

void StartToolkit() {
  tui::ResetToolkit();
  config::LoadAlphabet();
  tui::FormSetup(kProgramForms);
  store::ResetStore();
  config::ResetConfiguration();
  // Only the first parameter is looked at.
  tui::Screen().monoForced = text::UpperText(Datamend().options.firstParameter) == "MONO";
  config::ChooseColourSet();
  ResetRepairLog(Batch() ? LogOutput::Stream : LogOutput::Window, stdout);
  ComputeLogAttributes();
}

void DrawStartScreen() {
  screens::DrawScreenFrame(config::Palette(), store::Store().settings.NeedsReindex, kProgramTitle,
                           "");
  KeepScreenInLog();
  tui::MoveCursor(LogScreenColumn(), LogScreenRow());
}

void WriteWarning() {
  LogLine("Datamend checks and repairs the person and family files of one database.");
  LogLine("");
  LogLine("This is a data file correction utility for the Kinstead genealogy");
  LogLine("program version 1.1x.  DO NOT run this on data files of other versions");
  LogLine("because it could damage them (It WILL damage versions older than 1.10!).");
  LogLine("");
  LogLine("BACK UP YOUR DATA before running this!");
  LogLine("");
}

// ---- Questions at the log position ----

// The screen is brought up to date and the normal cursor shown for the
// question; afterwards the log takes over what the question left on the
// window and the cursor goes back to the log position.
class QuestionScope {
 public:
  QuestionScope() {
    DrawLogWindow();
    tui::CursorNormal();
  }
  ~QuestionScope() {
    KeepScreenInLog();
    tui::MoveCursor(LogScreenColumn(), LogScreenRow());
  }
  QuestionScope(const QuestionScope&) = delete;
  QuestionScope& operator=(const QuestionScope&) = delete;
};

bool AskYesNoAtLog(std::string_view label, bool preset) {
  if (Batch()) {
    LogLine(std::string(label) + "Y");
    return true;
  }
  QuestionScope scope;
  bool answer = preset;
  tui::AskYesNo(answer, LogScreenColumn(), LogScreenRow(), kNoFrame, label);
  return answer;
}

// The one-field form bound to CurrentDatabase; false when left with ESC.
bool AskDatabaseName() {
  std::string& name = config::Configuration().Config.CurrentDatabase;
  if (Batch()) {
    name = DatabaseNameFromArgument(Datamend().options.database);
    LogLine(name);
    return true;
  }
  QuestionScope scope;
  const config::PaletteState& p = config::Palette();
  tui::FormSelect(kDatabaseForm);
  tui::FormFields(1);
  tui::FormColours(p.ValueFg, p.ValueBg, p.ValueFg, p.ValueBg, p.PromptFg, p.PromptBg);
  tui::FieldPlace(kNameField, 0, 0, 0, 0, LogScreenColumn(), LogScreenRow());
  tui::FieldText(kNameField, name, "!!!!!!!!");
  tui::FormEscAllowed(true);
  tui::FormDraw();
  tui::FormRun(kNameField);
  const bool escaped = tui::FormLastKey() == kEscKey;
  tui::FormFree();
  return !escaped;
}

// ---- CONFIG.DAT ----

void RecreateConfigFile() {
  try {
    platform::ReplaceWholeFile(kConfigFile, config::PackConfig(config::DefaultConfigRecord()));
  } catch (const platform::DosError&) {
    // Not reported: reading the file next tells whether it is usable.
  }
  LogLine("Configuration file (CONFIG.DAT) created.");
}

// The size of an existing CONFIG.DAT; a file that cannot be opened counts as
// the right size, so that reading it reports the failure.
uint64_t ConfigFileSize() {
  int error = 0;
  auto file = platform::DosFile::TryOpen(kConfigFile, platform::OpenMode::Read, error);
  return file ? file->Size() : config::kConfigRecordSize;
}

// False when the user declines to re-create a wrong-sized file.
bool CheckConfigFile() {
  if (!platform::FileExists(kConfigFile)) {
    LogError("The configuration file (CONFIG.DAT) is missing!");
    RecreateConfigFile();
    return true;
  }
  if (ConfigFileSize() == config::kConfigRecordSize) return true;
  LogError("The size of the configuration file (CONFIG.DAT) is wrong!");
  LogLine("");
  if (!AskYesNoAtLog("Do you want to re-create the configuration file? ", true)) return false;
  RecreateConfigFile();
  return true;
}

// ---- The database and its settings ----

enum class SettingsResult { Loaded, Missing };

SettingsResult LoadSettings() {
  config::ConfigState& cfg = config::Configuration();
  const std::string name = cfg.Config.CurrentDatabase;
  const std::string fileName = config::SettingsFileName(name);
  if (!platform::FileExists(fileName)) {
    LogError("Database settings file, " + fileName + " not found!");
    return SettingsResult::Missing;
  }
  try {
    cfg.Settings = config::ReadSettings(name);
  } catch (const platform::DosError&) {
    // Without a whole settings record the data path is unknown: nothing
    // may be repaired on a guess.
    LogError("Database settings file, " + fileName + " cannot be read!");
    return SettingsResult::Missing;
  }
  config::WriteConfig();  // the typed name becomes the current database
  return SettingsResult::Loaded;
}

// Asks until a database with a readable settings file is named; false when
// the user leaves with ESC (batch mode: when the named one has none).
bool ChooseDatabase() {
  for (;;) {
    LogLine("Enter the name of the database that you wish to process. (ESC=Abort)");
    if (!AskDatabaseName()) return false;
    if (!Batch()) tui::CursorHidden();
    if (LoadSettings() == SettingsResult::Loaded) return true;
    if (Batch()) return false;
  }
}

// ---- The end ----

void WaitForKeyAtEnd() {
  DrawLogWindow();
  const config::PaletteState& p = config::Palette();
  tui::WriteText(4, 24, p.FooterBarFg, p.FooterBarBg, "Press any key.");
  tui::GetKey();
}

int ExitRoutine(int code = 0) {
  if (Batch()) {
    std::fflush(stdout);
    return code;
  }
  DrawLogWindow();
  tui::FillRect(1, 24, 80, 25, tui::LightGray, tui::Black);
  tui::MoveCursor(1, 24);
  tui::CursorNormal();
  platform::PresentScreen();
  return code;
}

}  // namespace

std::string DatabaseNameFromArgument(const std::string& utf8) {
  std::string typed;
  for (size_t pos = 0; pos < utf8.size();) {
    const int code = text::UnicodeToCp437(text::DecodeUtf8(utf8, pos));
    typed.push_back(code < 0 ? '?' : static_cast<char>(code));
  }
  return text::UpperText(typed).substr(0, kDatabaseNameLength);
}

DatamendState& Datamend() {
  static DatamendState state;
  return state;
}

int RunDatamend(const DatamendOptions& options) {
  Datamend() = DatamendState{};
  Datamend().options = options;
  StartToolkit();
  if (!Batch()) DrawStartScreen();
  WriteWarning();
  if (!AskYesNoAtLog("Continue? ", false)) return ExitRoutine();
  if (!Batch()) tui::CursorHidden();
  LogLine("");

  store::ClearPersonCache();
  config::Configuration().Settings = config::DatabaseSettings{};
  if (!CheckConfigFile()) return ExitRoutine();
  config::ReadConfig();
  if (!ChooseDatabase()) return ExitRoutine(Batch() ? kExitSettingsNotFound : 0);

  ResetRepair(options.form);
  if (RunRepairPasses() != RepairOutcome::Done) {
    // Ends at once with the screen as it is; the lines are shown again on
    // standard output, where they stay readable after the screen is gone.
    if (Batch()) return ExitRoutine(kExitUnableToOpen);
    PresentLog();
    Datamend().closingLines = Repair().refusal;
    return 0;
  }
  LogLine("Done!  You should reindex the database now.");
  if (!Batch()) WaitForKeyAtEnd();
  return ExitRoutine(Repair().counts.unreadableFiles != 0 && Batch() ? kExitFilesUnreadable : 0);
}

}  // namespace datamend
