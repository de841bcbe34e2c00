/*
 * Turns the parameters into one export and runs it, or hands them to the full-screen program when
 * none of them starts with "--". Parsing needs no database: it sorts the parameters into the
 * export, its options and the remaining words, and then checks that they fit together. The run
 * loads the database, checks the record and the target, writes through an ExportWriter and closes
 * it before it reports the result. Problems travel as exceptions up to the two functions that run
 * a command, which turn them into a message on `err` and an exit code.
 */
#include "ksascii/command_line.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "ksascii/ksascii_program.h"
#include "platform/dos_fs.h"
#include "screens/command_database.h"
#include "store/file_set.h"

namespace ksascii {
namespace {

using screens::CommandFailure;

// A record number outside the database ends with this code too, as a malformed command does.
constexpr int kExitUsage = 2;

const std::map<std::string, ExportCommandKind>& CommandWords() {
  static const std::map<std::string, ExportCommandKind> words = {
      {"--persons", ExportCommandKind::Persons},
      {"--families", ExportCommandKind::Families},
      {"--person", ExportCommandKind::Person},
      {"--family", ExportCommandKind::Family},
      {"--ancestors", ExportCommandKind::Ancestors}};
  return words;
}

// The parser expects a record number before the file for these kinds, and the run checks that
// number against the database. A new kind that takes a record must be added here as well as to the
// command words.
bool TakesRecord(ExportCommandKind kind) {
  return kind == ExportCommandKind::Person || kind == ExportCommandKind::Family ||
         kind == ExportCommandKind::Ancestors;
}

// Always throws, so the checks that call it need no return or else branch after a failure.
[[noreturn]] void Usage(const std::string& problem) {
  throw CommandFailure{kExitUsage, problem + " (ksascii --help shows the usage)"};
}

uint32_t ParseNumber(const std::string& text, uint32_t maximum, const std::string& what) {
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  // from_chars accepts no sign or leading blank and stops at the first character that is no digit.
  // So "-1" fails outright, "12x" leaves the pointer short of the end, and 70000 is read but
  // exceeds a maximum of 65535.
  if (text.empty() || result.ec != std::errc() || result.ptr != end || value > maximum)
    Usage(what + " must be a number from 0 to " + std::to_string(maximum) + ", not \"" + text +
          "\"");
  return value;
}

// The value after an option, or a usage failure.
const std::string& ValueAfter(const std::vector<std::string>& parameters, size_t& i) {
  if (i + 1 >= parameters.size()) Usage(parameters[i] + " needs a value");
  // Moving `i` past the value keeps the caller's loop from reading it again as a word or an
  // option.
  return parameters[++i];
}

// Leaves `i` on the last parameter the option used. An option given twice keeps its later value.
void ParseOption(const std::vector<std::string>& parameters, size_t& i, ExportCommand& command) {
  const std::string& word = parameters[i];
  if (word == "--force") {
    command.force = true;
  } else if (word == "--table") {
    command.form = OutputForm::Table;
  } else if (word == "--empty") {
    command.emptyRecords = true;
  } else if (word == "--delimiter") {
    const std::string& value = ValueAfter(parameters, i);
    // The length is tested as well because only the first character is looked up: ",*" would
    // otherwise pass as a comma.
    if (value.size() != 1 || kDelimiters.find(value[0]) == std::string_view::npos)
      Usage("the delimiter must be one of , * | ~, not \"" + value + "\"");
    command.delimiter = value[0];
  } else if (word == "--generations") {
    // `word` stays bound to the option while ValueAfter moves `i`, so a refusal names
    // --generations and not its value.
    command.generations = static_cast<int>(ParseNumber(ValueAfter(parameters, i), 255, word));
  } else {
    Usage("unknown option " + word);
  }
}

// Searches the parameters themselves for --generations, because the command cannot tell a default
// from a given value: "--generations 4" leaves the same 4 as no option at all.
void CheckOptionsFit(const ExportCommand& c, const std::vector<std::string>& parameters) {
  const auto has = [&parameters](const char* word) {
    return std::find(parameters.begin(), parameters.end(), word) != parameters.end();
  };
  const bool whole = c.kind == ExportCommandKind::Persons || c.kind == ExportCommandKind::Families;
  if (c.form == OutputForm::Table && !whole) Usage("--table goes with --persons or --families");
  if (c.kind != ExportCommandKind::Ancestors && (has("--generations") || has("--empty")))
    Usage("--generations and --empty go with --ancestors");
}

// The person the selection screen shows for number n: n, or the nearest
// lower one that is not deleted (record 0 at the last).
uint16_t ShownPerson(uint16_t n) {
  while (n > 0 && store::ReadCachedPerson(n).Deleted != 0) --n;
  // With persons 7 and 6 deleted and 5 not, 7 gives 5. When every person from n down to 1 is
  // deleted, the loop ends at 0 without reading that record.
  return n;
}

// The record of a one-record command, checked against its file.
uint16_t CheckedRecord(const ExportCommand& c, std::ostream& err) {
  const bool family = c.kind == ExportCommandKind::Family;
  const int32_t count = family ? store::FamilyCount() : store::PersonCount();
  const char* what = family ? "family" : "person";
  if (c.record == 0 || c.record > static_cast<uint32_t>(count))
    throw CommandFailure{kExitUsage, std::string(what) + " " + std::to_string(c.record) +
                                         " is not in the database (" + what + " records 1 to " +
                                         std::to_string(count) + ")"};
  // ParseExportCommand refuses numbers above 65535, so the narrower type cuts nothing off.
  const auto n = static_cast<uint16_t>(c.record);
  if (family) return n;
  const uint16_t shown = ShownPerson(n);
  // The notice goes to `err`, which leaves `out` with just the result line for a script to read.
  if (shown != n)
    err << "KSASCII: person " << n << " is deleted; person " << shown
        << " is exported, as the selection screen shows it\n";
  return shown;
}

uint32_t WriteExport(const ExportCommand& c, uint16_t record, ExportWriter& out) {
  // Both callbacks are empty, and the runs test each one before they call it.
  const ExportProgress silent;
  switch (c.kind) {
    case ExportCommandKind::Persons:
      return ExportAllPersons(out, silent);
    case ExportCommandKind::Families:
      return ExportAllFamilies(out, silent);
    case ExportCommandKind::Person:
      ExportOnePerson(out, record, silent);
      // The one-record runs return no count. One block is written even for record 0, so the count
      // is 1.
      return 1;
    case ExportCommandKind::Family:
      ExportOneFamily(out, record, silent);
      return 1;
    case ExportCommandKind::Ancestors:
      return ExportPersonAndAncestors(out, record, c.generations, c.emptyRecords, silent);
  }
  // The switch names each kind and has no default, so a compiler can warn when a new kind is left
  // out of it.
  return 0;
}

bool IsFamilyExport(ExportCommandKind kind) {
  return kind == ExportCommandKind::Families || kind == ExportCommandKind::Family;
}

}  // namespace

// The text repeats values set elsewhere, such as the default of 4 generations, the range 0 to 255
// and the four delimiters. A change to one of those needs a change here.
const std::string& UsageText() {
  static const std::string text =
      "Usage: ksascii [MONO]\n"
      "       ksascii --persons FILE [--table] [--delimiter C] [--force]\n"
      "       ksascii --families FILE [--table] [--delimiter C] [--force]\n"
      "       ksascii --person N FILE [--delimiter C] [--force]\n"
      "       ksascii --family N FILE [--delimiter C] [--force]\n"
      "       ksascii --ancestors N FILE [--generations G] [--empty] [--delimiter C] [--force]\n"
      "       ksascii --help\n"
      "\n"
      "Exports person or family records of the current Kinstead database (the one\n"
      "CONFIG.DAT names) to delimited text files. Run it in the directory that\n"
      "holds CONFIG.DAT. The commands write exactly the file the full-screen\n"
      "program writes for the same answers.\n"
      "\n"
      "  MONO           monochrome colours (any letter case)\n"
      "  --persons      every person that is not deleted, one block each\n"
      "  --families     every family that is not deleted, one block each\n"
      "  --person N     person N (a deleted one: the nearest lower one that is not,\n"
      "                 as the selection screen shows it)\n"
      "  --family N     family N, deleted or not\n"
      "  --ancestors N  person N and the direct-line ancestors in Ahnentafel order;\n"
      "                 --generations G: 0 to 255, default 4; at most 16 are\n"
      "                 exported (0 and numbers above 16 export 16);\n"
      "                 --empty: an empty block for each missing ancestor\n"
      "  --table        one row per record instead of blocks: a header row naming\n"
      "                 the fields, RFC 4180 quoting, CR LF, UTF-8\n"
      "  --delimiter C  one of , * | ~ (default ,)\n"
      "  --force        replace FILE when it exists (never a file of the database\n"
      "                 or a program file)\n"
      "  --help         this text\n"
      "\n"
      "FILE is used as it is given (no extension is added). A record number 0 or\n"
      "beyond its file ends with exit code 2 and writes no file; other errors are\n"
      "printed on standard error with a non-zero exit code.\n";
  return text;
}

std::optional<ExportCommand> ParseExportCommand(const std::vector<std::string>& parameters) {
  // No parameters at all also count as none starting with "--", so both an empty command line and
  // a lone MONO lead to the full-screen program.
  if (std::none_of(parameters.begin(), parameters.end(),
                   [](const std::string& p) { return p.starts_with("--"); }))
    return std::nullopt;
  ExportCommand command;
  // Kept apart from the command, whose kind is Persons by default, so that "no export named" can
  // be told from --persons.
  std::optional<ExportCommandKind> kind;
  std::vector<std::string> words;  // the record number and the file, in order
  for (size_t i = 0; i < parameters.size(); ++i) {
    const std::string& word = parameters[i];
    // The exports are looked up before the options because both start with "--", and ParseOption
    // refuses each word it does not know.
    if (const auto it = CommandWords().find(word); it != CommandWords().end()) {
      if (kind) Usage("only one export at a time");
      kind = it->second;
    } else if (word.starts_with("--")) {
      ParseOption(parameters, i, command);
    } else {
      // Only the order of these words among themselves counts: "12 --person OUT.ASC" is read like
      // "--person 12 OUT.ASC".
      words.push_back(word);
    }
  }
  if (!kind) Usage("no export named (--persons, --families, --person, --family, --ancestors)");
  command.kind = *kind;
  // The number of words needed depends on the kind, which may come after them, so it is tested
  // once the loop is done. The size test also comes before back(), which needs at least one word.
  const size_t wanted = TakesRecord(command.kind) ? 2 : 1;
  if (words.size() != wanted || words.back().empty())
    Usage(wanted == 2 ? "a record number and one FILE are needed" : "one FILE is needed");
  // 0 passes here and is refused by CheckedRecord, which knows the range of the database.
  if (wanted == 2) command.record = ParseNumber(words.front(), 65535, "the record number");
  command.file = words.back();
  CheckOptionsFit(command, parameters);
  return command;
}

int RunExportCommand(const ExportCommand& command, std::ostream& out, std::ostream& err) {
  try {
    screens::LoadDatabaseForCommand();
    // The record and the target are both checked before the writer is made, so a refusal begins no
    // output file.
    const uint16_t record = TakesRecord(command.kind) ? CheckedRecord(command, err) : uint16_t{0};
    const std::string dosPath = screens::CommandDosPath(command.file);
    screens::CheckCommandTarget(command.file, dosPath, command.force);
    const ExportKind kind =
        IsFamilyExport(command.kind) ? ExportKind::Families : ExportKind::Persons;
    ExportWriter writer(dosPath, kind, command.delimiter, command.form);
    const uint32_t written = WriteExport(command, record, writer);
    // Closing can still fail, so it comes before the result line. A failure then gives an error
    // message and no count of blocks.
    writer.Close();
    out << command.file << ": " << written << (kind == ExportKind::Families ? " family" : " person")
        << (command.form == OutputForm::Table ? " rows\n" : " blocks\n");
    store::CloseDatabase();
    return 0;
  } catch (const CommandFailure& failure) {
    err << "KSASCII: " << failure.message << '\n';
    store::ResetStore();
    // A failure must not end with 0, which a script takes for success, so a code of 0 becomes 1.
    // The handler below does the same with the error's number.
    return failure.code != 0 ? failure.code : 1;
  } catch (const platform::DosError& error) {
    err << "KSASCII: " << screens::CommandErrorText(error) << '\n';
    store::ResetStore();
    return error.Number() != 0 ? error.Number() : 1;
  }
}

int RunCommandLine(const std::vector<std::string>& parameters, std::ostream& out, std::ostream& err,
                   const screens::ProgramStartup& startup) {
  // Looked for before any parsing, so --help gives the text wherever it stands, even among
  // parameters that would be refused.
  if (std::find(parameters.begin(), parameters.end(), "--help") != parameters.end()) {
    out << UsageText();
    return 0;
  }
  std::optional<ExportCommand> command;
  // This handler is separate from the one in RunExportCommand because the database is not loaded
  // yet and the store needs no reset.
  try {
    command = ParseExportCommand(parameters);
  } catch (const CommandFailure& failure) {
    err << "KSASCII: " << failure.message << '\n';
    return failure.code;
  }
  if (!command) return RunKsascii(parameters, startup);
  platform::ResetPlatform();
  return RunExportCommand(*command, out, err);
}

}  // namespace ksascii
