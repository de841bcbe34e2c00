/*
 * Chooses what a run does from its parameters and returns the exit code. The checks go in a fixed
 * order: help first, then the two export handlers, then import and preview by their first word,
 * and last the full-screen program, which takes whatever nothing before it claimed.
 */
#include "ksged/command_line.h"

#include <algorithm>

#include "ksged/export_run.h"
#include "ksged/export_selection.h"
#include "ksged/import_run.h"
#include "ksged/preview.h"

namespace ksged {

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. Nothing ties the text to the parsing: an option added to a command must be added here by
// hand.
const std::string& UsageText() {
  static const std::string text =
      "Usage: ksged [MONO]\n"
      "       ksged --export-all FILE [--standard] [--force]\n"
      "       ksged --export-person N FILE [--ancestors | --descendants G |\n"
      "                                     --relatives [--no-half]] [--standard] [--force]\n"
      "       ksged --export-family N FILE [--standard] [--force]\n"
      "       ksged --import FILE [--notes-mode 0-4] [--suffixes y|n]\n"
      "       ksged --preview FILE\n"
      "       ksged --help\n"
      "\n"
      "GEDCOM preview, import and export for the current Kinstead database (the\n"
      "one CONFIG.DAT names). Run it in the directory that holds CONFIG.DAT.\n"
      "\n"
      "  MONO          monochrome colours (any letter case)\n"
      "  --export-all  write the whole database to FILE as the full-screen\n"
      "                export does with every question at its preset answer;\n"
      "                an existing FILE is replaced only with --force, and\n"
      "                never a file of the database or a program file\n"
      "  --standard    with --export-all, --export-person or --export-family:\n"
      "                standard GEDCOM 5.5.1 in UTF-8, for other genealogy\n"
      "                programs, instead of the product's own dialect\n"
      "  --export-person  write person record N to FILE as F10 on the person\n"
      "                selection screen does (questions at their preset\n"
      "                answers), alone or with --ancestors, --descendants G\n"
      "                (generations 0-99, 0 for all) or --relatives (with\n"
      "                half-relatives unless --no-half); FILE as for --export-all\n"
      "  --export-family  write family record N with its members to FILE\n"
      "  --import      add the persons and families of the GEDCOM file FILE\n"
      "                to the database; --notes-mode and --suffixes answer the\n"
      "                import's questions (default: the answers kept in KSGED.DAT)\n"
      "  --preview     list the persons of the GEDCOM file FILE sorted by name\n"
      "                (name, sex, born, died separated by tabs) and, on standard\n"
      "                error, the persons, families and bytes an import needs;\n"
      "                needs no CONFIG.DAT and writes nothing here\n"
      "  --help        this text\n"
      "\n"
      "The commands print errors on standard error and end with a non-zero exit\n"
      "code on failure.\n";
  return text;
}

int RunCommandLine(const std::vector<std::string>& parameters, std::ostream& out, std::ostream& err,
                   const KsgedStartup& startup) {
  // Matches a whole parameter in exact letter case, at any position.
  const auto has = [&parameters](const char* word) {
    return std::find(parameters.begin(), parameters.end(), word) != parameters.end();
  };
  // Found anywhere, this wins over every command: --import --help prints the text and imports
  // nothing.
  if (has("--help")) {
    out << UsageText();
    return 0;
  }
  // Each export handler sees the full parameter list, and an empty result lets the next check run.
  // The test is for presence, not value, so exit code 0 also ends the run here.
  if (auto code = RunSelectionCommandLine(parameters, out, err)) return *code;
  if (auto code = RunExportCommandLine(parameters, out, err)) return *code;
  // The command word is dropped, so ImportCommand receives only what follows it: --import A.GED
  // --suffixes y passes three parameters. The empty check must come first, since front() on an
  // empty vector is undefined.
  if (!parameters.empty() && parameters.front() == "--import")
    return ImportCommand(std::vector<std::string>(parameters.begin() + 1, parameters.end()), out,
                         err);
  if (!parameters.empty() && parameters.front() == "--preview")
    return PreviewCommand(std::vector<std::string>(parameters.begin() + 1, parameters.end()), out,
                          err);
  // The list arrives here unchanged, and this is the one path that uses the startup values.
  return RunKsged(parameters, startup);
}

}  // namespace ksged
