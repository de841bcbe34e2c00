// The header, the submitter record and screen, and the trailer.
#include "ksged/export_header.h"

#include "export_test_fixture.h"

namespace gedcom_test {
namespace {

// The writers run against a real file: CreateExportFile opens it, a writer or the submitter screen
// adds its lines, CloseExportFile ends it, and the test reads the bytes back. WriteTrailer closes
// the file itself, so nothing can follow it. What is written also depends on shared state, the
// configuration and ExportState(), which a test must set before it calls the writer.
class GedcomHeaderTest : public GedcomDirTest {
 protected:
  Lines Written() { return SplitCrLf(ReadHostFile("OUT.GED")); }
};

TEST_F(GedcomHeaderTest, HeaderLines) {
  fs::create_directory(Path("GED"));
  for (bool ancestralFile : {false, true}) {
    SCOPED_TRACE(ancestralFile);
    ksged::ExportState().AncestralFileSubmission = ancestralFile;
    ksged::CreateExportFile("C:\\GED\\SMITH.GED");
    ksged::WriteHeader();
    ksged::CloseExportFile();
    EXPECT_EQ(SplitCrLf(ReadHostFile("GED/SMITH.GED")),
              (Lines{"0 HEAD", "1 SOUR Kinstead", "2 VERS 1.15",
                     ancestralFile ? "1 DEST ANSTFILE" : "1 DEST PAF", "1 CHAR IBMPC",
                     "1 FILE SMITH.GED", "1 DATE 5 Mar 1996"}));
  }
  // Two headers of 7 lines make 14: creating a new export file does not set the line count back.
  EXPECT_EQ(ksged::GedcomExport().ExportLineCount, 14u);
}

TEST_F(GedcomHeaderTest, FileNameAndDateOfTheHeader) {
  // The name starts after the last backslash or colon, whichever comes later, so "A:B:\X.GED"
  // gives "X.GED" and a path ending in a backslash gives an empty name.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"C:\\GED\\SMITH.GED", "SMITH.GED"}, {"SMITH.GED", "SMITH.GED"}, {"D:OUT.GED", "OUT.GED"},
      {"\\A\\B\\C.GED", "C.GED"},          {"A:B:\\X.GED", "X.GED"},   {"DIR\\", ""},
  };
  for (const auto& [name, expected] : names) EXPECT_EQ(ksged::HeaderFileName(name), expected);
  // The day has neither a leading zero nor a blank here, unlike the event dates of the records,
  // which pad it to two columns.
  EXPECT_EQ(ksged::HeaderDate({1996, 3, 5}), "5 Mar 1996");
  EXPECT_EQ(ksged::HeaderDate({2001, 12, 31}), "31 Dec 2001");
  EXPECT_EQ(ksged::HeaderDate({1980, 1, 1}), "1 Jan 1980");
}

TEST_F(GedcomHeaderTest, SubmitterRecord) {
  struct Case {
    std::string name;
    ksged::SubmitterValues values;
    Lines expected;
  };
  // The values are name, address lines, phone and comment lines. In the last case the empty first
  // address line suppresses "Salem" and "MA" too, while the empty second comment is skipped and
  // "note 3" still continues "note 1".
  const std::vector<Case> cases = {
      {"only a name", {"Ann Smith", {}, "", {}}, {"0 @S1@ SUBM", "1 NAME Ann Smith"}},
      {"nothing at all", {}, {"0 @S1@ SUBM"}},
      {"every field",
       {"Ann", {"1 Elm St", "Salem", "MA"}, "555-1234", {"note 1", "note 2", "note 3"}},
       {"0 @S1@ SUBM", "1 NAME Ann", "1 ADDR 1 Elm St", "2 CONT Salem", "2 CONT MA",
        "1 PHON 555-1234", "1 COMM note 1", "2 CONT note 2", "2 CONT note 3"}},
      {"later lines only under a first line",
       {"", {"", "Salem", "MA"}, "", {"note 1", "", "note 3"}},
       {"0 @S1@ SUBM", "1 COMM note 1", "2 CONT note 3"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case creates the same file again, and the comparison holds only if the lines of the
    // case before are gone.
    ksged::CreateExportFile("OUT.GED");
    ksged::WriteSubmitterRecord(c.values);
    ksged::CloseExportFile();
    EXPECT_EQ(Written(), c.expected);
  }
}

TEST_F(GedcomHeaderTest, SubmitterScreenWritesTheConfiguredUser) {
  config::ConfigRecord& c = config::Configuration().Config;
  c.UserName = "Ann Smith";
  c.UserAddress = {"1 Elm St", "Salem", ""};
  c.UserPhone = "+1 (555) 123-4567-89";  // 20 characters: the field holds 17
  ksged::CreateExportFile("OUT.GED");
  // The form starts at the name; five Downs pass the three address lines and the phone and reach
  // the first comment line.
  ScriptKeys({"Down", "Down", "Down", "Down", "Down", "a note", "F10"});
  EXPECT_TRUE(ksged::AskSubmitter());
  ksged::CloseExportFile();
  EXPECT_EQ(Written(), (Lines{"0 @S1@ SUBM", "1 NAME Ann Smith", "1 ADDR 1 Elm St", "2 CONT Salem",
                              "1 PHON +1 (555) 123-4567", "1 COMM a note"}));
  EXPECT_TRUE(ShownAtSomeKey("SUBMITTER INFORMATION"));
  EXPECT_TRUE(ShownAtSomeKey("Press F10 to write submitter info or ESC to exclude from file."));
  EXPECT_FALSE(ShownAtSomeKey("(this line is mandatory)"));
  // Nothing typed here is saved back.
  EXPECT_EQ(c.UserName, "Ann Smith");
  // The work area is cleared afterwards.
  EXPECT_EQ(Screen().find("SUBMITTER"), std::string::npos);
}

TEST_F(GedcomHeaderTest, SubmitterScreenEscLeavesTheRecordOut) {
  config::Configuration().Config.UserName = "Ann Smith";
  ksged::CreateExportFile("OUT.GED");
  ScriptKeys({"Esc"});
  EXPECT_FALSE(ksged::AskSubmitter());
  ksged::CloseExportFile();
  // The file was created before the form ran, so it exists but stays empty.
  EXPECT_EQ(ReadHostFile("OUT.GED"), "");
  EXPECT_EQ(ksged::GedcomExport().ExportLineCount, 0u);
}

TEST_F(GedcomHeaderTest, AncestralFileSubmitterIsMandatory) {
  config::Configuration().Config.UserAddress = {"1 Elm St", "", ""};
  ksged::ExportState().AncestralFileSubmission = true;
  ksged::CreateExportFile("OUT.GED");
  // ESC is refused, F10 without a name and a second address line runs the
  // form again; the typed values are kept.
  ScriptKeys({"Esc", "F10", "Ann", "F10", "Down", "Down", "Salem", "F10"});
  // After each refusal the form starts at the name again, so the two Downs lead past the first
  // address line to the second, where "Salem" supplies the missing value.
  EXPECT_TRUE(ksged::AskSubmitter());
  ksged::CloseExportFile();
  // Had the form accepted an earlier F10, the keys after it would still be waiting here.
  EXPECT_EQ(Term().Pending(), 0u);
  EXPECT_EQ(Written(), (Lines{"0 @S1@ SUBM", "1 NAME Ann", "1 ADDR 1 Elm St", "2 CONT Salem"}));
  EXPECT_TRUE(ShownAtSomeKey("Press F10 when you are done entering this information"));
  EXPECT_TRUE(ShownAtSomeKey("(this line is mandatory)"));
}

TEST_F(GedcomHeaderTest, TrailerClosesTheFile) {
  ksged::CreateExportFile("OUT.GED");
  ksged::WriteTrailer();
  EXPECT_FALSE(ksged::GedcomExport().outputOpen);
  EXPECT_EQ(ReadHostFile("OUT.GED"), "0 TRLR\r\n");
}

}  // namespace
}  // namespace gedcom_test
