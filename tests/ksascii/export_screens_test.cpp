// The export screens through the headless backend: the whole-file exports
// with their progress bar, the file name and delimiter questions, the F10
// actions of the selection screens, and a disk that fills up on the way.
#include "ksascii/export_screens.h"

#include <map>

#include "ksascii_fixture.h"
#include "platform/file_faults.h"
#include "tests/support/full_disk.h"
#include "tests/support/thrown_dos_error.h"
#include "tui/screen.h"

namespace ksascii_test {
namespace {

constexpr uint8_t kFullBlock = 219;

class ExportScreensTest : public KsasciiTest {
 protected:
  void RunWholeFile(ksascii::ExportKind kind) {
    ksascii::ExportWholeFileScreen(kind, session_);
    EXPECT_EQ(Term().Pending(), 0u);
  }
  // The bar's cells that are full blocks.
  static int BarCells() {
    int cells = 0;
    for (int column = 22; column <= 71; ++column)
      if (platform::TheDisplay().grid.At(column, 18).ch == kFullBlock) ++cells;
    return cells;
  }

  ksascii::ExportSession session_;
};

TEST_F(ExportScreensTest, AllPersonsSkipsTheDeletedAndFillsTheBar) {
  PutPersons(10);
  store::PersonRecord gone = NewPerson(4);
  gone.Deleted = 1;
  Put(gone);
  ScriptKeys({"a", "F10", "PEOPLE", "Enter", "Enter", "x"});
  RunWholeFile(ksascii::ExportKind::Persons);
  const Lines lines = ReadLines("PEOPLE.ASC");
  EXPECT_EQ(CountBlocks(lines), 9u);
  EXPECT_EQ(lines.size(), 9u * 36);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Person Record #....,4"), 0);
  EXPECT_EQ(lines.back(), "");
  EXPECT_TRUE(ReadHostFile("PEOPLE.ASC").ends_with("Int Notes line 4...,\r\n\r\n"));
  EXPECT_EQ(BarCells(), 50);
  EXPECT_EQ(tui::ReadText(74, 77, 18), "100%");
  EXPECT_NE(Row(24).find("Done!  Press any key."), std::string::npos);
  EXPECT_TRUE(platform::TheDisplay().grid.At(4, 24).attr & tui::kBlinkBit);
  EXPECT_TRUE(Shown("Export Person Database"));
  EXPECT_TRUE(Shown("Data will be exported to PEOPLE.ASC"));
  EXPECT_TRUE(Shown("The delimiter will be: ,"));
  EXPECT_NE(Row(14).find("Exporting record # 10"), std::string::npos) << Row(14);
}

// A file holding only record 0 gives an empty file; the bar stays as drawn.
TEST_F(ExportScreensTest, OnlyRecordZeroGivesAnEmptyFile) {
  for (auto kind : {ksascii::ExportKind::Persons, ksascii::ExportKind::Families}) {
    ScriptKeys({"F10", "EMPTY", "Enter", "Y", "Enter", "x"});
    RunWholeFile(kind);
    EXPECT_TRUE(Exists("EMPTY.ASC"));
    EXPECT_EQ(ReadHostFile("EMPTY.ASC"), "");
    EXPECT_EQ(BarCells(), 0);
    EXPECT_EQ(tui::ReadText(74, 77, 18), "0%  ");
    EXPECT_NE(Row(24).find("Done!  Press any key."), std::string::npos);
  }
}

TEST_F(ExportScreensTest, AllFamiliesSkipsTheDeleted) {
  for (uint16_t n = 1; n <= 3; ++n) {
    store::FamilyRecord f;
    f.RecordNumber = n;
    f.Deleted = n == 2 ? 1 : 0;
    Put(f);
  }
  ScriptKeys({"F10", "FAMS", "Enter", "Down", "Down", "Enter", "x"});
  RunWholeFile(ksascii::ExportKind::Families);
  const Lines lines = ReadLines("FAMS.ASC");
  EXPECT_EQ(lines, (Lines{"Family Record #....|1", "Spouses............|0|0",
                          "Marriage info......||||||||||", "Divorce info.......||",
                          "Children...........|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0",
                          "# kids/notes?/del?.|0|FALSE|FALSE", "", "Family Record #....|3",
                          "Spouses............|0|0", "Marriage info......||||||||||",
                          "Divorce info.......||",
                          "Children...........|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0",
                          "# kids/notes?/del?.|0|FALSE|FALSE", ""}));
  EXPECT_TRUE(Shown("Export Family Database"));
}

// ESC on the explanation, at the file name or in the delimiter box ends
// the export without a file.
TEST_F(ExportScreensTest, EscapeMakesNoFile) {
  PutPersons(2);
  for (const Lines& keys :
       {Lines{"Esc"}, Lines{"F10", "Esc"}, Lines{"F10", "OUT", "Enter", "Esc"}}) {
    ScriptKeys(keys);
    RunWholeFile(ksascii::ExportKind::Persons);
    EXPECT_FALSE(Exists("OUT.ASC"));
  }
}

// The name rules: ".ASC" added to a name without one, an empty name and a
// declined overwrite ask again, names that would write over the database or
// name a missing folder are refused.
TEST_F(ExportScreensTest, TheFileNameQuestion) {
  PutPersons(1);
  test_support::WriteHostFile(Path("OLD.ASC"), "old");
  struct Case {
    Lines keys;
    std::string written;  // the file written
    std::string shown;    // a text shown on the way
  };
  const std::vector<Case> cases = {
      {{"PEOPLE", "Enter"}, "PEOPLE.ASC", "Data will be exported to PEOPLE.ASC"},
      {{"people.txt", "Enter"}, "PEOPLE.TXT", "Data will be exported to PEOPLE.TXT"},
      {{"Enter", "NEXT", "Enter"}, "NEXT.ASC", "(ASC extension assumed)"},
      {{"OLD", "Enter", "N", "Alt-D", "NEW", "Enter"}, "NEW.ASC", "OLD.ASC already exists."},
      {{"DATA\\PERSON.DAT", "Enter", "x", "Alt-D", "P2", "Enter"},
       "P2.ASC",
       "DATA\\PERSON.DAT is a database or program file."},
      {{"NOSUCH\\X", "Enter", "x", "Alt-D", "P3", "Enter"},
       "P3.ASC",
       "NOSUCH\\X.ASC: the path does not exist."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.written);
    Lines keys = {"F10"};
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    keys.insert(keys.end(), {"Enter", "x"});
    ScriptKeys(keys);
    RunWholeFile(ksascii::ExportKind::Persons);
    EXPECT_EQ(CountBlocks(ReadLines(c.written)), 1u);
    EXPECT_TRUE(Shown(c.shown));
  }
  EXPECT_EQ(ReadHostFile("OLD.ASC"), "old");
  EXPECT_FALSE(Exists("DATA/PERSON.ASC"));
  EXPECT_EQ(store::PersonCount(), 1);
}

// The box: Up wraps to the last item, Down from the last to the first, F1
// keeps the delimiter of the export before (the comma at first).
TEST_F(ExportScreensTest, TheDelimiterBox) {
  PutPersons(1);
  const std::vector<std::pair<Lines, char>> cases = {
      {{"F1"}, ','},
      {{"Up", "Enter"}, '~'},
      {{"F1"}, '~'},
      {{"Down", "Enter"}, '*'},
      {{"Up", "Down", "Down", "x", "Enter"}, '*'},
      {{"Down", "Down", "Down", "Down", "Down", "Enter"}, '*'},
      {{"Down", "Down", "Enter"}, '|'}};
  for (const auto& [keys, delimiter] : cases) {
    Lines script = {"F10", "D", "Enter"};
    if (Exists("D.ASC")) script.push_back("Y");
    script.insert(script.end(), keys.begin(), keys.end());
    script.push_back("x");
    ScriptKeys(script);
    RunWholeFile(ksascii::ExportKind::Persons);
    EXPECT_EQ(ReadLines("D.ASC")[0], std::string("Person Record #....") + delimiter + "1");
    EXPECT_EQ(session_.delimiter, delimiter);
  }
  EXPECT_TRUE(Shown(" Delimiters "));
  EXPECT_TRUE(Shown("| (pipe symbol)"));
}

// F10 on the person screen: one person, or the person and the ancestors
// with the two questions; the screen comes back as it was.
TEST_F(ExportScreensTest, PersonActionsOfTheSelectionScreen) {
  PutPersons(3);
  store::PersonRecord child = NewPerson(1);
  child.MotherRecord = 3;
  Put(child);
  tui::WriteText(30, 12, 15, 1, "the selection screen");
  ScriptKeys({"ONE", "Enter", "Enter", "x"});
  ksascii::ExportPersonFromScreen(1, 1, session_);
  EXPECT_EQ(CountBlocks(ReadLines("ONE.ASC")), 1u);
  EXPECT_TRUE(Shown("Exporting record # 1"));
  EXPECT_NE(Row(12).find("the selection screen"), std::string::npos);

  ScriptKeys({"ANC", "Enter", "Enter", "3", "Enter", "Y", "x"});
  ksascii::ExportPersonFromScreen(1, 2, session_);
  const Lines lines = ReadLines("ANC.ASC");
  ASSERT_EQ(CountBlocks(lines), 7u);
  Lines numbers;
  for (const std::string& line : lines)
    if (line.starts_with("Person Record #")) numbers.push_back(line.substr(20));
  EXPECT_EQ(numbers, (Lines{"1", "0", "3", "0", "0", "0", "0"}));
  EXPECT_TRUE(Shown("Export how many generations?"));
  EXPECT_TRUE(Shown("Export empty records for missing persons?"));
  EXPECT_FALSE(Exists("KS.TMP"));
  EXPECT_EQ(store::Store().CurrentPerson.RecordNumber, 1);

  // Record 0 gives an empty block; ESC at the name writes nothing.
  ScriptKeys({"ZERO", "Enter", "Enter", "x"});
  ksascii::ExportPersonFromScreen(0, 1, session_);
  EXPECT_EQ(ReadLines("ZERO.ASC")[0], "Person Record #....,0");
  ScriptKeys({"Esc"});
  ksascii::ExportPersonFromScreen(1, 1, session_);
  EXPECT_NE(Row(12).find("the selection screen"), std::string::npos);
}

// ESC at the generations keeps 4; limits 0 and above 16 export 16 and the
// screen says so.
TEST_F(ExportScreensTest, GenerationQuestionPresetAndBound) {
  PutPersons(1);
  ScriptKeys({"A4", "Enter", "Enter", "Esc", "Y", "x"});
  ksascii::ExportPersonFromScreen(1, 2, session_);
  EXPECT_EQ(CountBlocks(ReadLines("A4.ASC")), 15u);
  EXPECT_TRUE(Shown("(at most 16 generations: 0 and numbers above 16 export 16)"));
  ScriptKeys({"A0", "Enter", "Enter", "0", "Enter", "N", "x"});
  ksascii::ExportPersonFromScreen(1, 2, session_);
  EXPECT_EQ(CountBlocks(ReadLines("A0.ASC")), 1u);
  EXPECT_TRUE(Shown("Generations exported: 16"));
}

TEST_F(ExportScreensTest, FamilyActionOfTheSelectionScreen) {
  store::FamilyRecord f;
  f.RecordNumber = 1;
  f.Deleted = 1;
  Put(f);
  ScriptKeys({"FAM", "Enter", "Enter", "x"});
  ksascii::ExportFamilyFromScreen(1, session_);
  EXPECT_EQ(ReadLines("FAM.ASC")[5], "# kids/notes?/del?.,0,FALSE,TRUE");
  EXPECT_TRUE(Shown("Exporting record # 1"));
  ksascii::ExportFamilyFromScreen(0, session_);  // F10 on family 0 does nothing
  EXPECT_EQ(Term().Pending(), 0u);
}

// A disk that fills up during the write: DOS error 101, the old file kept
// whole, no part of the new one, the database's files untouched.
TEST_F(ExportScreensTest, AFullDiskKeepsTheOldFileAndTheDatabase) {
  Generate(300, true);
  test_support::WriteHostFile(Path("PEOPLE.ASC"), "the old export");
  std::map<std::string, std::string> before;
  for (const auto& entry : fs::recursive_directory_iterator(Path("DATA")))
    before[entry.path().string()] = test_support::ReadHostText(entry.path());
  const std::vector<std::string> names = test_support::HostNames(Root());
  ScriptKeys({"F10", "PEOPLE", "Enter", "Y", "Enter"});
  {
    test_support::FullDisk full(100000);
    EXPECT_EQ(test_support::ThrownDosError([this] {
                ksascii::ExportWholeFileScreen(ksascii::ExportKind::Persons, session_);
              }),
              101);
    EXPECT_TRUE(full.Filled());
  }
  EXPECT_EQ(ReadHostFile("PEOPLE.ASC"), "the old export");
  EXPECT_EQ(test_support::HostNames(Root()), names);
  std::map<std::string, std::string> after;
  for (const auto& entry : fs::recursive_directory_iterator(Path("DATA")))
    after[entry.path().string()] = test_support::ReadHostText(entry.path());
  EXPECT_TRUE(before == after);
}

}  // namespace
}  // namespace ksascii_test
