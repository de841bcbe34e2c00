/*
 * Turns the argument list into one CommandLine value and supplies the usage text. The first
 * argument alone picks the action; the second is read only as the database name after --yes or
 * --reindex. Nothing is printed here: a bad command line comes back as the Usage action with a
 * message, and main prints it and picks the exit code.
 */
#include "datamend/command_line.h"

namespace datamend {

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  // With no arguments the defaults stand: Run with batch false, which is the full-screen program.
  if (arguments.empty()) return line;
  const std::string& first = arguments.front();
  if (first == "--help" || first == "-h") {
    line.action = CommandAction::Help;
  } else if (first == "--yes" || first == "--reindex") {
    // The size is tested before the second element is touched. An empty name is refused like a
    // missing one; arguments after the name are ignored.
    if (arguments.size() < 2 || arguments[1].empty()) {
      line.action = CommandAction::Usage;
      line.message = first + " needs the name of the database to process";
    } else {
      line.action = first == "--yes" ? CommandAction::Run : CommandAction::Reindex;
      line.options.batch = true;
      line.options.database = arguments[1];
    }
  } else if (first.starts_with("--")) {
    // Must follow the tests for the known options, which begin with two dashes as well. A word
    // such as -x passes this test and ends up as firstParameter.
    line.action = CommandAction::Usage;
    line.message = "unknown option " + first;
  } else {
    line.options.firstParameter = first;
  }
  return line;
}

// The exit codes quoted here repeat the constants in datamend_run.h, so change both together.
std::string UsageText() {
  return "Usage: datamend [MONO]\n"
         "       datamend --yes NAME\n"
         "       datamend --reindex NAME\n"
         "       datamend --help\n"
         "\n"
         "Checks and repairs the person and family files of a Kinstead database and\n"
         "re-creates a missing or damaged CONFIG.DAT. Run it in the directory that\n"
         "holds CONFIG.DAT and the database settings files (NAME.SET).\n"
         "\n"
         "  MONO        monochrome colours (only as the first parameter)\n"
         "  --yes NAME  no questions: go on, re-create a wrong-sized CONFIG.DAT,\n"
         "              repair database NAME; the log goes to standard output.\n"
         "              Exit code 0 after a repair, 2 when NAME.SET is missing or\n"
         "              unreadable, 3 when PERSON.DAT or FAMILY.DAT cannot be opened\n"
         "              or one is missing while the other holds records, 4 after a\n"
         "              repair that could not open a supplementary file.\n"
         "  --reindex NAME\n"
         "              rebuilds the thirteen index files of database NAME (all but\n"
         "              KIDS.NDX) from PERSON.DAT and FAMILY.DAT, so that the search\n"
         "              windows find every record; the old index files stay until\n"
         "              all new ones are written. The reindex flag of the database\n"
         "              is left as it is. Exit code 0 after the rebuild, 2 when\n"
         "              NAME.SET is missing or unreadable, 3 when PERSON.DAT or\n"
         "              FAMILY.DAT cannot be opened, the DOS error number (101 disk\n"
         "              full, ...) when an index file cannot be written.\n"
         "  --help      this text\n"
         "\n"
         "Back up the data files first. Rebuild the indexes afterwards (in Kinstead,\n"
         "or with --reindex where Kinstead does not run).\n";
}

}  // namespace datamend
