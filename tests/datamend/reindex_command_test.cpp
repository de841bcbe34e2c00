/*
 * Rebuilds the index files of a small database and checks the exit codes, messages and bytes that
 * result. Most tests call RunReindex in process and give it two temporary files as its output and
 * error streams; the last one starts the built program through a shell. The streams belong to the
 * fixture object and collect the text of successive runs in a test, while the data files are
 * written anew where a test needs another database.
 */
#include "datamend/reindex_command.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>

#include "datamend/command_line.h"
#include "datamend/datamend_run.h"
#include "platform/file_faults.h"
#include "tests/datamend/datamend_fixture.h"
#include "tests/support/shell_command.h"

namespace datamend_test {
namespace {

// What a run wrote to one of its streams.
class CapturedStream {
 public:
  // The object owns the temporary file, which the system removes when the destructor closes it.
  CapturedStream() : file_(std::tmpfile()) {}
  ~CapturedStream() { std::fclose(file_); }
  // A copy would close the same file a second time.
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;
  std::FILE* File() { return file_; }
  // Returns what was written since the object was made, not just by the last run. Reading stops at
  // the end of the file, where C lets writing resume, so a later run appends.
  std::string Text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    // An int keeps EOF apart from a byte of value 255.
    for (int c; (c = std::fgetc(file_)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }

 private:
  std::FILE* file_;
};

class ReindexCommandTest : public DatamendTest {
 protected:
  // Three persons (the second deleted) and a family of the first and third.
  void WriteSmallDatabase() {
    Database db(3, 1);
    db.Person(1).Surname = "Brown";
    db.Person(1).Sex = "M";
    // The record stays in PERSON.DAT and is only marked, so a rebuild reads 3 person records but
    // indexes 2 persons.
    db.Person(2).Deleted = 1;
    db.Person(3).Surname = "Adams";
    db.Person(3).Sex = "F";
    db.Marry(1, 1, 3);
    WriteDatabase(db);
    WriteSettingsFile("TEST");
  }

  int Run(const std::string& name) { return datamend::RunReindex(name, out_.File(), err_.File()); }

  CapturedStream out_, err_;
};

TEST_F(ReindexCommandTest, ExitCodes) {
  struct Case {
    const char* name;
    // Called in the loop just before the run, not when the table is built, so the cases do not
    // overwrite each other's files.
    std::function<void()> setUp;
    const char* database;
    int code;
    const char* message;  // on the error stream, or on the output after a rebuild
  };
  const std::vector<Case> cases = {
      {"rebuilt", [this] { WriteSmallDatabase(); }, "test", 0,
       "Index files of database TEST rebuilt from 3 person and 1 family records:"},
      {"no settings file", [] {}, "NOSUCH", datamend::kExitSettingsNotFound,
       "datamend: database settings file NOSUCH.SET not found."},
      {"settings file of no whole record", [this] { WriteBytes("SHORT.SET", Bytes(10, 0)); },
       "SHORT", datamend::kExitSettingsNotFound,
       "datamend: database settings file SHORT.SET cannot be read."},
      {"no PERSON.DAT",
       [this] {
         WriteSettingsFile("EMPTY");
         fs::create_directories(Path("DATA"));
       },
       "EMPTY", datamend::kExitUnableToOpen, "datamend: PERSON.DAT cannot be opened: "},
      {"no FAMILY.DAT",
       [this] {
         WriteSmallDatabase();
         fs::remove(Path(DataFile("FAMILY.DAT")));
       },
       "TEST", datamend::kExitUnableToOpen, "datamend: FAMILY.DAT cannot be opened: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.setUp();
    const int code = Run(c.database);
    EXPECT_EQ(code, c.code);
    // The error stream still holds the messages of earlier cases, so the search is for a text that
    // is particular to this case.
    const std::string shown = code == 0 ? out_.Text() : err_.Text();
    EXPECT_NE(shown.find(c.message), std::string::npos) << shown;
    // A refused database gets no file.
    if (code == datamend::kExitUnableToOpen) {
      EXPECT_FALSE(Exists(DataFile("NAME.NDX")));
    }
    // Also removes the index files of the rebuilt case, which would otherwise make the NAME.NDX
    // check fail for a refused one.
    fs::remove_all(Path("DATA"));
  }
}

// The rebuild leaves the settings file (and so the reindex flag) as it was;
// the entries of the small database are those it should have.
TEST_F(ReindexCommandTest, RebuildsWithoutTouchingTheSettings) {
  WriteSmallDatabase();
  const Bytes settings = ReadBytes("TEST.SET");
  ASSERT_EQ(Run("TEST"), 0) << err_.Text();
  EXPECT_EQ(ReadBytes("TEST.SET"), settings);
  const Bytes name = ReadBytes(DataFile("NAME.NDX"));
  // Records of 23 bytes: record 0 and one for each of the two persons not deleted.
  ASSERT_EQ(name.size(), 3u * 23);
  // Record 1 starts at byte 23 and its text at byte 5 of the record, so ADAMS is at 28 to 32.
  // Adams is person 3 but sorts before Brown, person 1.
  EXPECT_EQ(std::string(name.begin() + 23 + 5, name.begin() + 23 + 10), "ADAMS");
  EXPECT_EQ(std::string(name.begin() + 46 + 5, name.begin() + 46 + 10), "BROWN");
  // Record 0 and the one male, Brown.
  EXPECT_EQ(ReadBytes(DataFile("MALES.NDX")).size(), 2u * 23);
  const Bytes fname = ReadBytes(DataFile("FNAME.NDX"));
  ASSERT_EQ(fname.size(), 2u * 63);
  // Byte 4 of the record holds the length of the text and byte 5 starts it: here bytes 67 and 68
  // of the file.
  EXPECT_EQ(std::string(fname.begin() + 63 + 5, fname.begin() + 63 + 5 + fname[63 + 4]),
            "BROWN - ADAMS");
  EXPECT_FALSE(Exists(DataFile("KIDS.NDX")));
}

// A full disk: the DOS error number, a message, and the old files kept.
TEST_F(ReindexCommandTest, AFullDiskKeepsTheOldIndexFiles) {
  WriteSmallDatabase();
  ASSERT_EQ(Run("TEST"), 0);
  const Bytes oldName = ReadBytes(DataFile("NAME.NDX"));
  Database db(4, 1);  // one person more: every new file differs
  WriteDatabase(db);
  {
    // Only writes to the new FEMALES.NDX fail. That NAME.NDX also keeps its old bytes shows that
    // one failed file holds back the others.
    platform::FileFaultScope full([](const platform::FileCall& call) {
      return call.kind == platform::FileCallKind::Write &&
                     call.hostPath.find("FEMALES.NDX.ks") != std::string::npos
                 ? ENOSPC
                 : 0;
    });
    EXPECT_EQ(Run("TEST"), 101);
  }
  EXPECT_NE(err_.Text().find("the old index files are kept as they were"), std::string::npos);
  EXPECT_EQ(ReadBytes(DataFile("NAME.NDX")), oldName);
}

// The built program: the command line, its usage and the exit code.
TEST_F(ReindexCommandTest, TheBuiltProgram) {
  WriteSmallDatabase();
  const auto run = [&](const std::string& arguments) {
    return test_support::RunShell("cd " + test_support::ShellQuote(Path("").string()) + " && " +
                                  std::string(KS_BINARY_DIR) + "/datamend " + arguments + " 2>&1");
  };
  const test_support::ShellResult rebuilt = run("--reindex test");
  EXPECT_EQ(rebuilt.code, 0) << rebuilt.output;
  // Two entries for three person records, as the deleted person gets none.
  EXPECT_NE(rebuilt.output.find("  NAME.NDX     2 entries\n"), std::string::npos) << rebuilt.output;
  EXPECT_EQ(run("--reindex NOSUCH").code, datamend::kExitSettingsNotFound);
  // Without a name the program prints its usage message and ends with 1; the shell line joins both
  // streams, so the text is found in the output.
  const test_support::ShellResult usage = run("--reindex");
  EXPECT_EQ(usage.code, 1);
  EXPECT_NE(usage.output.find("--reindex needs the name of the database"), std::string::npos);
  EXPECT_EQ(datamend::ParseCommandLine({"--reindex", "x"}).action,
            datamend::CommandAction::Reindex);
}

}  // namespace
}  // namespace datamend_test
