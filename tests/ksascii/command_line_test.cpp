// The command line for scripts: the files it writes equal the screens'
// files for the same answers, the table form read back with Python's csv
// module, and the refusals of bad requests, records and file names.
#include "ksascii/command_line.h"

#include <sstream>

#include "ksascii/export_screens.h"
#include "ksascii_fixture.h"
#include "tests/support/shell_command.h"

namespace ksascii_test {
namespace {

// Runs the command line and the export screens on the same database, so that the files of both can
// be compared.
class CommandLineTest : public KsasciiTest {
 protected:
  // Returns the exit code. Both streams are emptied first, so out_ and err_ hold the texts of the
  // latest run only, and the program state is reset so that one test can run several commands in a
  // row.
  int Command(const std::vector<std::string>& parameters) {
    out_.str("");
    err_.str("");
    ksascii::ResetProgramState();
    return ksascii::RunCommandLine(parameters, out_, err_, {});
  }
  // A full-screen run of a whole-file export with the delimiter at `item`
  // (0-3) of the box.
  void ScreenExport(ksascii::ExportKind kind, const std::string& name, int item) {
    Load();
    Lines keys = {"F10", name, "Enter"};
    // The box opens on its first delimiter, so `item` is the number of Down keys: 0 gives the
    // comma, which is also the command's default, and 2 gives "|".
    for (int i = 0; i < item; ++i) keys.push_back("Down");
    keys.insert(keys.end(), {"Enter", "x"});
    ScriptKeys(keys);
    ksascii::ExportSession session;
    ksascii::ExportWholeFileScreen(kind, session);
    // A key left over would mean that the screen asked for fewer answers than the script holds,
    // and the file might then come from other choices.
    EXPECT_EQ(Term().Pending(), 0u);
  }

  std::ostringstream out_;
  std::ostringstream err_;
};

TEST_F(CommandLineTest, WritesWhatTheScreensWrite) {
  Generate(120, true);
  ScreenExport(ksascii::ExportKind::Persons, "SCREEN", 2);
  EXPECT_EQ(Command({"--persons", "CMD.ASC", "--delimiter", "|"}), 0) << err_.str();
  EXPECT_EQ(out_.str(), "CMD.ASC: 120 person blocks\n");
  // Keeps the comparison below from passing on two empty files: 120 blocks of 36 lines need more
  // than 120 * 36 = 4320 bytes.
  ASSERT_GT(ReadHostFile("SCREEN.ASC").size(), 120u * 36);
  EXPECT_EQ(ReadHostFile("CMD.ASC"), ReadHostFile("SCREEN.ASC"));

  ScreenExport(ksascii::ExportKind::Families, "SCREENF", 0);
  EXPECT_EQ(Command({"--families", "CMDF.ASC"}), 0) << err_.str();
  EXPECT_EQ(ReadHostFile("CMDF.ASC"), ReadHostFile("SCREENF.ASC"));

  Load();
  // The answers in order: the file name, the second delimiter, 3 generations and Y for the empty
  // blocks. The command below gives the same answers as options, with "*" for the one Down key.
  ScriptKeys({"SANC", "Enter", "Down", "Enter", "3", "Enter", "Y", "x"});
  ksascii::ExportSession session;
  ksascii::ExportPersonFromScreen(110, 2, session);
  EXPECT_EQ(Command({"--ancestors", "110", "CANC.ASC", "--generations", "3", "--empty",
                     "--delimiter", "*"}),
            0)
      << err_.str();
  // With empty blocks the count depends on the generations alone: 1 + 2 + 4 = 7.
  EXPECT_EQ(CountBlocks(ReadLines("CANC.ASC")), 7u);
  EXPECT_EQ(ReadHostFile("CANC.ASC"), ReadHostFile("SANC.ASC"));
}

TEST_F(CommandLineTest, OneRecordAndDeletedRecords) {
  PutPersons(5);
  store::PersonRecord gone = NewPerson(4);
  gone.Deleted = 1;
  Put(gone);
  store::FamilyRecord family;
  family.RecordNumber = 1;
  family.Deleted = 1;
  Put(family);
  EXPECT_EQ(Command({"--person", "3", "P3.ASC"}), 0) << err_.str();
  EXPECT_EQ(ReadLines("P3.ASC")[0], "Person Record #....,3");
  // A deleted person: the one the selection screen shows instead.
  EXPECT_EQ(Command({"--person", "4", "P4.ASC"}), 0) << err_.str();
  EXPECT_EQ(ReadLines("P4.ASC")[0], "Person Record #....,3");
  // Taking another person is a notice, not a failure: the exit code stays 0 and the text goes to
  // the error stream.
  EXPECT_NE(err_.str().find("person 4 is deleted; person 3 is exported"), std::string::npos);
  // A deleted family is exported as it is.
  EXPECT_EQ(Command({"--family", "1", "F1.ASC"}), 0) << err_.str();
  // The last field is the deleted mark, here TRUE.
  EXPECT_EQ(ReadLines("F1.ASC")[5], "# kids/notes?/del?.,0,FALSE,TRUE");
  EXPECT_EQ(Command({"--ancestors", "5", "A5.ASC"}), 0) << err_.str();
  // Without --empty, missing parents leave no block, so only person 5 is written.
  EXPECT_EQ(CountBlocks(ReadLines("A5.ASC")), 1u);
}

// Every bad request ends with a message and its exit code and makes no file.
TEST_F(CommandLineTest, BadRequestsMakeNoFile) {
  PutPersons(10);
  store::FamilyRecord family;
  family.RecordNumber = 1;
  Put(family);
  // Needed by the last row of the table, where the file exists, and by the run with --force at the
  // end.
  test_support::WriteHostFile(Path("OLD.ASC"), "old");
  struct Case {
    std::vector<std::string> parameters;
    int code;
    std::string message;
  };
  // Code 2 is for faulty options and records outside the database; the other codes concern the
  // output file. 70000 is refused as a number, while 11 is read and then fails against the 10
  // records. --force does not open the database files to writing, and "config.dat" shows that
  // their names match in either case.
  const std::vector<Case> cases = {
      {{"--persons"}, 2, "one FILE is needed"},
      {{"--persons", "A.ASC", "B.ASC"}, 2, "one FILE is needed"},
      {{"--person", "A.ASC"}, 2, "a record number and one FILE"},
      {{"--person", "x1", "A.ASC"}, 2, "the record number must be a number"},
      {{"--person", "70000", "A.ASC"}, 2, "the record number must be a number"},
      {{"--persons", "A.ASC", "--delimiter", ";"}, 2, "the delimiter must be one of"},
      {{"--persons", "A.ASC", "--delimiter", ",,"}, 2, "the delimiter must be one of"},
      {{"--persons", "A.ASC", "--delimiter"}, 2, "--delimiter needs a value"},
      {{"--person", "1", "A.ASC", "--table"}, 2, "--table goes with"},
      {{"--persons", "A.ASC", "--empty"}, 2, "go with --ancestors"},
      {{"--ancestors", "1", "A.ASC", "--generations", "256"}, 2, "--generations must be"},
      {{"--persons", "--families", "A.ASC"}, 2, "only one export"},
      {{"--table", "A.ASC"}, 2, "no export named"},
      {{"--persons", "A.ASC", "--bogus"}, 2, "unknown option --bogus"},
      {{"--person", "0", "A.ASC"}, 2, "person 0 is not in the database (person records 1 to 10)"},
      {{"--person", "11", "A.ASC"}, 2, "person 11 is not in the database"},
      {{"--ancestors", "11", "A.ASC"}, 2, "person 11 is not in the database"},
      {{"--family", "0", "A.ASC"}, 2, "family 0 is not in the database (family records 1 to 1)"},
      {{"--family", "2", "A.ASC"}, 2, "family 2 is not in the database"},
      {{"--persons", "DATA/PERSON.DAT", "--force"}, 5, "never writes over it"},
      {{"--persons", "config.dat", "--force"}, 5, "never writes over it"},
      {{"--persons", "DATA"}, 5, "is a directory"},
      {{"--persons", "NOSUCH/A.ASC"}, 3, "the path does not exist"},
      {{"--persons", "OLD.ASC"}, 80, "already exists (--force replaces it)"},
  };
  // Taken before the loop, so that the checks after it can show that no refused request added a
  // file or changed the old ones.
  const std::vector<std::string> names = test_support::HostNames(Root());
  const std::string persons = ReadHostFile("DATA/PERSON.DAT");
  for (const Case& c : cases) {
    // Many rows begin with the same option, so the last parameter helps to tell them apart.
    SCOPED_TRACE(c.parameters.front() + " " + c.parameters.back());
    EXPECT_EQ(Command(c.parameters), c.code);
    EXPECT_NE(err_.str().find(c.message), std::string::npos) << err_.str();
    EXPECT_TRUE(err_.str().starts_with("KSASCII: ")) << err_.str();
    EXPECT_EQ(out_.str(), "");
  }
  EXPECT_EQ(test_support::HostNames(Root()), names);
  EXPECT_EQ(ReadHostFile("OLD.ASC"), "old");
  EXPECT_EQ(ReadHostFile("DATA/PERSON.DAT"), persons);
  // Must come after the checks above, since it replaces OLD.ASC. The request that ended with 80
  // now succeeds and writes one block for each of the 10 persons.
  EXPECT_EQ(Command({"--persons", "OLD.ASC", "--force"}), 0) << err_.str();
  EXPECT_EQ(CountBlocks(ReadLines("OLD.ASC")), 10u);
}

TEST_F(CommandLineTest, WithoutConfigurationAndHelp) {
  std::filesystem::remove(Path("CONFIG.DAT"));
  EXPECT_EQ(Command({"--persons", "A.ASC"}), 2);
  EXPECT_NE(err_.str().find("CONFIG.DAT not found"), std::string::npos);
  EXPECT_FALSE(Exists("A.ASC"));
  // CONFIG.DAT is still missing here, so the help must work without it.
  EXPECT_EQ(Command({"--help"}), 0);
  EXPECT_EQ(out_.str(), ksascii::UsageText());
  EXPECT_NE(out_.str().find("ksascii --ancestors N FILE [--generations G] [--empty]"),
            std::string::npos);
}

// Reads a table back with Python's csv module: the number of data rows, the
// set of field counts of all rows (header included), and the named field of
// the first data row.
test_support::ShellResult ReadTable(const fs::path& file, char delimiter,
                                    const std::string& field) {
  // newline='' leaves the line ends to the csv module, and strict=True turns bad quoting into an
  // error instead of a guess.
  const std::string script =
      "import csv, sys\n"
      "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
      "    rows = list(csv.reader(f, delimiter=sys.argv[2], strict=True))\n"
      "print(len(rows) - 1, sorted(set(len(r) for r in rows)))\n"
      "print(rows[1][rows[0].index(sys.argv[3])])\n";
  // Each argument is quoted because the shell would take a bare "|" as a pipe. 2>&1 puts Python's
  // error text into the output, where a failed check shows it.
  return test_support::RunShell("python3 -c " + test_support::ShellQuote(script) + " " +
                                test_support::ShellQuote(file.string()) + " " +
                                test_support::ShellQuote(std::string(1, delimiter)) + " " +
                                test_support::ShellQuote(field) + " 2>&1");
}

TEST_F(CommandLineTest, TablesReadBackWithPythonsCsvModule) {
  Generate(60, true);
  store::PersonRecord first = store::ReadPerson(1);
  // Holds a quote, both delimiters tried below and a carriage return, so the field needs quoting
  // in each round. The carriage return comes back as a blank.
  first.Surname = std::string("Ren\x82\"e, |\rX");  // code page 437 130 is "é"
  Put(first);
  store::PersonRecord gone = store::ReadPerson(7);
  gone.Deleted = 1;
  Put(gone);
  store::CloseDatabase();
  // Both rounds write P.CSV, so the second needs --force.
  for (char delimiter : {',', '|'}) {
    SCOPED_TRACE(delimiter);
    ASSERT_EQ(Command({"--persons", "P.CSV", "--table", "--delimiter", std::string(1, delimiter),
                       "--force"}),
              0)
        << err_.str();
    // Of 60 persons the deleted one gets no row, unlike a deleted family exported by number.
    EXPECT_EQ(out_.str(), "P.CSV: 59 person rows\n");
    const auto result = ReadTable(Path("P.CSV"), delimiter, "Surname");
    EXPECT_EQ(result.code, 0) << result.output;
    // A single number in the brackets means that the header and all rows have the same 205 fields.
    EXPECT_EQ(result.output, "59 [205]\nRen\u00e9\"e, | X\n");
  }
  // The file is the one of the last round, hence the "|" between the names.
  const std::string header = ReadLines("P.CSV")[0];
  EXPECT_TRUE(header.starts_with("RecordNumber|IdNumber|Sex|Surname|FirstName|")) << header;
  for (const char* name : {"|BirthPlace1|", "|Spouses1.SpouseRecord|", "|Flags.EVENT1|",
                           "|Flags.ADOPTED|", "|EVENT1.EventDate|", "|CENS.CensusYear9|",
                           "|MISC.Achievement4.AchievementText|", "|NOTES.NoteLine1|"})
    EXPECT_NE(header.find(name), std::string::npos) << name;
  EXPECT_TRUE(header.ends_with("|NOTES.NoteLine4")) << header;

  ASSERT_EQ(Command({"--families", "F.CSV", "--table"}), 0) << err_.str();
  const auto families = ReadTable(Path("F.CSV"), ',', "Children24");
  EXPECT_EQ(families.code, 0) << families.output;
  // All rows have 42 fields: an unused child place is written as 0, not left out, so the columns
  // stay in line.
  EXPECT_TRUE(families.output.starts_with("24 [42]\n0\n")) << families.output;
  EXPECT_TRUE(ReadHostFile("F.CSV").starts_with(
      "RecordNumber,HusbandRecord,WifeRecord,MarriageDate,MarriageDateCode,MarriagePlace1,"))
      << ReadLines("F.CSV")[0];
}

}  // namespace
}  // namespace ksascii_test
