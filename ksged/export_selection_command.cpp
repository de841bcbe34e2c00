// The selection exports from the command line: the records F10 writes on the
// person or family selection screen, every question at its preset answer.
#include <algorithm>
#include <ostream>

#include "ksged/export_run.h"
#include "ksged/export_selection.h"
#include "platform/dos_fs.h"
#include "store/file_set.h"
#include "text/text_utils.h"

namespace ksged {
namespace {

constexpr int kUsageError = 2;
constexpr std::string_view kPersonCommand = "--export-person";
constexpr std::string_view kFamilyCommand = "--export-family";

// Filled word by word while parsing. OnePerson has no option of its own, so as the starting value
// of the mode it also means that no mode has been chosen yet.
struct SelectionCommand {
  bool family = false;
  uint16_t record = 0;
  std::string file;
  bool force = false;
  bool standard = false;
  PersonSelection person;
};

// A whole number from `minimum` to `maximum` written in digits only.
std::optional<int> NumberParameter(const std::string& word, int minimum, int maximum) {
  // std::stoi throws on an empty text and on a number too large for int; letting through only one
  // to five digits rules out both. Signs and blanks fail too, and leading zeros count towards the
  // five: 00012 gives 12, 000012 is refused.
  if (word.empty() || word.size() > 5 ||
      !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const int value = std::stoi(word);
  if (value < minimum || value > maximum) return std::nullopt;
  return value;
}

// Sets the person export's mode once; a second mode is a malformed request.
bool SetMode(SelectionCommand& command, PersonExportMode mode) {
  // Repeating the same mode is refused like naming two different ones, because after the first the
  // mode is no longer OnePerson. A family command takes no mode at all.
  if (command.family || command.person.mode != PersonExportMode::OnePerson) return false;
  command.person.mode = mode;
  return true;
}

// Takes one parameter after the command word and its record number;
// `next` moves past a value the parameter takes. False: malformed.
bool TakeParameter(SelectionCommand& command, const std::vector<std::string>& parameters,
                   size_t& next, bool& noHalf) {
  const std::string& word = parameters[next];
  if (word == "--force") {
    command.force = true;
  } else if (word == "--standard") {
    command.standard = true;
  } else if (word == "--ancestors") {
    return SetMode(command, PersonExportMode::Ancestors);
  } else if (word == "--relatives") {
    return SetMode(command, PersonExportMode::Relatives);
  } else if (word == "--no-half") {
    noHalf = true;
  } else if (word == "--descendants") {
    // Moving the caller's index onto G keeps the loop from taking the number as the file name
    // afterwards. When the option is the last word there is no G to read.
    if (++next == parameters.size()) return false;
    const auto generations = NumberParameter(parameters[next], 0, kMaxDescendantGenerations);
    if (!generations) return false;
    command.person.descendantGenerations = *generations;
    return SetMode(command, PersonExportMode::Descendants);
  } else if (text::UpperText(word) == "MONO") {
    // The full-screen program's colour switch means nothing here.
  } else if (word.starts_with("--") || !command.file.empty() || word.empty()) {
    // Reached by an unknown option, a second command word, an empty word, or a second plain word
    // once the file name is set.
    return false;
  } else {
    command.file = word;
  }
  return true;
}

// Takes the record number from the word right after the command word, then offers the other words
// to TakeParameter in turn. Returns nothing at the first word that does not fit.
std::optional<SelectionCommand> ParseSelectionCommand(const std::vector<std::string>& parameters,
                                                      size_t commandAt) {
  SelectionCommand command;
  command.family = parameters[commandAt] == kFamilyCommand;
  if (commandAt + 1 >= parameters.size()) return std::nullopt;
  // Zero is let through here so that RecordRefusal can answer it with its own message instead of
  // the usage text. The upper limit is the largest uint16_t, so the cast below loses nothing.
  const auto record = NumberParameter(parameters[commandAt + 1], 0, 65535);
  if (!record) return std::nullopt;
  command.record = static_cast<uint16_t>(*record);
  bool noHalf = false;
  // The walk starts at the first parameter, not after the command word, so options and file name
  // may also stand before it: OUT.GED --force --export-person 12 is accepted.
  for (size_t next = 0; next < parameters.size(); ++next) {
    if (next == commandAt || next == commandAt + 1) continue;
    if (!TakeParameter(command, parameters, next, noHalf)) return std::nullopt;
  }
  if (command.file.empty()) return std::nullopt;
  // Tested only after the loop because --no-half may come before --relatives. In a family command
  // the mode stays OnePerson, so the option is refused there as well.
  if (noHalf && command.person.mode != PersonExportMode::Relatives) return std::nullopt;
  command.person.includeHalfRelatives = !noHalf;
  command.person.startPerson = command.record;
  return command;
}

// Why record n cannot start the export, once the database is open.
std::optional<std::string> RecordRefusal(bool family, uint16_t n) {
  const std::string what = std::string(family ? "family" : "person") + " record ";
  const int32_t count = family ? store::FamilyCount() : store::PersonCount();
  if (n == 0) return what + "0 is the empty record of the file; give a number from 1";
  // The range is tested before the lookup, so a number past the end is reported with the count and
  // only one within the file can be called deleted.
  if (n > count)
    return what + std::to_string(n) + " does not exist (the database holds " +
           std::to_string(count) + ")";
  const WalkRecords records;
  if (family ? !records.Family(n) : !records.Person(n))
    return what + std::to_string(n) + " is deleted";
  return std::nullopt;
}

const char* const kUsage =
    "usage: ksged --export-person N FILE [--ancestors | --descendants G | --relatives "
    "[--no-half]] [--standard] [--force]\n"
    "       ksged --export-family N FILE [--standard] [--force]\n";

}  // namespace

std::optional<int> RunSelectionCommandLine(const std::vector<std::string>& parameters,
                                           std::ostream& out, std::ostream& err) {
  // The first command word decides between person and family.
  const auto commandAt = std::find_if(parameters.begin(), parameters.end(), [](const auto& word) {
    return word == kPersonCommand || word == kFamilyCommand;
  });
  if (commandAt == parameters.end()) return std::nullopt;
  const auto command =
      ParseSelectionCommand(parameters, static_cast<size_t>(commandAt - parameters.begin()));
  if (!command) {
    err << kUsage;
    return kUsageError;
  }
  platform::ResetPlatform();
  CommandExport what;
  // The functions stored in what hold command by reference; it lives until this function returns,
  // so they must not be kept beyond the ExportCommand call.
  what.check = [&command] { return RecordRefusal(command->family, command->record); };
  if (command->family) {
    // The empty action texts make WriteSelection show nothing before the persons and the families.
    what.body = [&command] { WriteSelection(SelectFamilyRecords(command->record), {}, {}); };
    what.records = [&command] { return SelectFamilyRecords(command->record); };
  } else {
    what.body = [&command] { WritePersonSelection(command->person); };
    what.records = [&command] { return SelectPersonRecords(command->person); };
  }
  const GedcomForm form = command->standard ? GedcomForm::Standard : GedcomForm::Dialect;
  return ExportCommand(command->file, command->force, what, form, out, err);
}

}  // namespace ksged
