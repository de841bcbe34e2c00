// Menu entry 1 through the headless backend: the prompt, the reading
// screen, the list with its keys, the information window, the messages,
// and KS.TMP gone at every end.
#include <filesystem>
#include <string>
#include <vector>

#include "config/palette.h"
#include "ksged/main_menu.h"
#include "platform/dos_error.h"
#include "platform/key_codes.h"
#include "tests/ksged/preview_test_fixture.h"
#include "tests/support/full_disk.h"
#include "tui/screen.h"

namespace preview_test {
namespace {

namespace fs = std::filesystem;

// The surname number of the person listed on screen row `row`, 0 for a
// cleared row.
int ListedNumber(const platform::ScreenGrid& grid, int row) {
  const std::string text = TextAt(grid, 3, row, 9);
  if (!text.starts_with("Name")) return 0;
  return std::stoi(text.substr(4));
}

// The screen row whose cells are painted in the cursor colours.
int CursorRow(const platform::ScreenGrid& grid) {
  const config::PaletteState& p = config::Palette();
  const uint8_t attr = tui::MakeAttr(p.Black, p.Cyan);
  int found = 0;
  for (int row = 5; row <= 23; ++row)
    if (grid.At(2, row).attr == attr && grid.At(79, row).attr == attr) found = found ? -1 : row;
  return found;
}

TEST_F(PreviewTest, TheListShowsHeadingsAndPersonsAndTheDateRightAligned) {
  const auto grids = RunList(
      Ged({"0 HEAD", "0 @I1@ INDI", "1 NAME Anna /Berg/", "1 SEX F", "1 BIRT",
           "2 DATE 12  MAR   1850", "1 DEAT", "2 DATE 1901", "0 @I2@ INDI", "1 NAME Al", "0 TRLR"}),
      {});
  ASSERT_EQ(grids.size(), 1u);
  const platform::ScreenGrid& g = grids.back();
  EXPECT_NE(RowOf(g, 2).find("Gedcom File Preview"), std::string::npos);
  EXPECT_NE(RowOf(g, 24).find(
                "\u2191\u2193  PgUP  PgDN  Home  End=Scroll   I=Gedfile Information   ESC=Exit"),
            std::string::npos)
      << RowOf(g, 24);
  EXPECT_EQ(TextAt(g, 3, 4, 4), "Name");
  EXPECT_EQ(TextAt(g, 41, 4, 3), "Sex");
  EXPECT_EQ(TextAt(g, 46, 4, 4), "Born");
  EXPECT_EQ(TextAt(g, 63, 4, 4), "Died");
  EXPECT_EQ(TextAt(g, 3, 5, 10), "???, Al   ");
  EXPECT_EQ(TextAt(g, 3, 6, 10), "Berg, Anna");
  EXPECT_EQ(TextAt(g, 42, 6, 1), "F");
  EXPECT_EQ(TextAt(g, 46, 6, 16), "    12 MAR 1850 ");
  EXPECT_EQ(TextAt(g, 63, 6, 16), "           1901 ");
  EXPECT_EQ(CursorRow(g), 5);
  EXPECT_FALSE(fs::exists(Path("KS.TMP")));
}

// Keys from the first page and where the list stands after them: the first
// person shown and the person under the cursor.
TEST_F(PreviewTest, TheListKeysScrollAndMoveTheCursorAsTheTableSays) {
  struct Case {
    int persons;
    std::vector<std::string> keys;
    int first;   // person on row 5
    int cursor;  // person under the cursor
    int last;    // person on the last row drawn (0: the page is full to row 23)
  };
  const std::vector<Case> cases = {
      {19, {"End"}, 1, 19, 0},
      {12, {"End"}, 1, 12, 12},
      {50, {"End"}, 32, 50, 0},
      {25, {"PgDn"}, 20, 20, 25},
      {25, {"Down", "Down", "PgDn"}, 20, 22, 25},
      {25, {"End", "Up", "Up"}, 7, 23, 0},
      {50, {"PgDn", "PgDn", "PgDn"}, 32, 50, 0},
      {50, {"PgDn", "PgUp"}, 1, 1, 0},
      {50, {"PgDn", "Down", "PgUp"}, 1, 2, 0},
      {50, {"End", "Home"}, 1, 1, 0},
      {50, {"End", "Down"}, 32, 50, 0},
      {3, {"Down", "Down", "Down", "Down"}, 1, 3, 3},
      {3, {"Up", "PgUp", "x"}, 1, 1, 3},
  };
  for (const Case& c : cases) {
    std::vector<std::string> keys = c.keys;
    const auto grids = RunList(NumberedPersons(c.persons), keys);
    const std::string trace = std::to_string(c.persons) + " persons, " + keys.back();
    ASSERT_FALSE(grids.empty()) << trace;
    const platform::ScreenGrid& g = grids.back();
    EXPECT_EQ(ListedNumber(g, 5), c.first) << trace;
    const int cursor = CursorRow(g);
    ASSERT_GT(cursor, 0) << trace;
    EXPECT_EQ(ListedNumber(g, cursor), c.cursor) << trace;
    if (c.last == 0) {
      EXPECT_EQ(ListedNumber(g, 23), c.first + 18) << trace;
    } else {
      const int lastRow = 5 + c.last - c.first;
      EXPECT_EQ(ListedNumber(g, lastRow), c.last) << trace;
      for (int row = lastRow + 1; row <= 23; ++row)
        EXPECT_EQ(TextAt(g, 2, row, 78), std::string(78, ' ')) << trace << " row " << row;
    }
  }
}

// Scrolling one row, down or back up, reads one record: the list keeps the
// last 20 it read.
TEST_F(PreviewTest, ScrollingOneRowReadsOneRecord) {
  WriteFile("TEST.GED", NumberedPersons(60));
  int reads = 0;
  platform::FileFaultScope count([&reads](const platform::FileCall& call) {
    if (call.kind == platform::FileCallKind::Read && call.hostPath.ends_with("KS.TMP") &&
        call.size == ksged::kPreviewRecordSize)
      ++reads;
    return 0;
  });
  // 18 moves to the last row, 10 scrolls down, 18 moves to the first row, 10
  // scrolls back up.
  std::vector<std::string> keys;
  for (const auto& [key, times] : {std::pair{"Down", 28}, std::pair{"Up", 28}})
    for (int k = 0; k < times; ++k) keys.push_back(key);
  test_support::ScriptKeys(Term(), {"TEST", "Enter", "x"});
  test_support::ScriptKeys(Term(), keys);
  test_support::ScriptKeys(Term(), {"Esc"});
  std::vector<int> readsAtKey;
  tui::Keyboard().keyHook = [&](uint8_t&) { readsAtKey.push_back(reads); };
  ksged::PreviewGedcom();
  tui::Keyboard().keyHook = {};
  ASSERT_EQ(readsAtKey.size(), 6 + keys.size() + 1);
  // From the first key in the list on: the first page read, then one read
  // for each row scrolled but the first one back (its record is still
  // among the 20 kept).
  const std::vector<int> list(readsAtKey.begin() + 6, readsAtKey.end());
  EXPECT_EQ(list.front(), 19);
  for (size_t k = 1; k < list.size(); ++k) EXPECT_LE(list[k] - list[k - 1], 1) << "key " << k;
  EXPECT_EQ(list.back(), 19 + 10 + 9);
}

TEST_F(PreviewTest, TheInformationWindowShowsTheBytesAnImportNeeds) {
  const auto grids = RunList(NumberedPersons(1000, 400), {"I", "x"});
  ASSERT_EQ(grids.size(), 3u);
  const platform::ScreenGrid& info = grids[1];  // while the window waits
  EXPECT_NE(RowOf(info, 7).find(" Gedcom File Information "), std::string::npos);
  EXPECT_EQ(TextAt(info, 3, 9, 15), "File: TEST.GED ");
  EXPECT_EQ(TextAt(info, 3, 11, 9), "Contents:");
  const auto at = [&info](int column, int row, std::string_view expected) {
    EXPECT_EQ(TextAt(info, column, row, static_cast<int>(expected.size())), expected);
  };
  at(15, 11, " 1000 persons,  which will need   696000 bytes of disk space");
  at(15, 12, "  400 families, which will need    83600 bytes of disk space");
  at(45, 13, "    779600 total bytes needed");
  at(56, 14, "bytes are free on disk");
  at(3, 16, "Note:  The calculation of bytes needed to add this data does not account for");
  at(3, 17, "changes to the index files and the possible existance of \"other\" data such");
  at(3, 18, "as baptisms, christenings, census, immigration, etc.");
  // After the window: the list is back under it.
  EXPECT_EQ(ListedNumber(grids.back(), 5), 1);
}

// Counts of every size: a number with more digits than its columns is shown
// whole, and counts beyond what a database numbers are told.
TEST_F(PreviewTest, TheInformationWindowShowsLargeCountsWhole) {
  struct Case {
    uint32_t persons, families;
    std::string personsRow, familiesRow, total;
    bool told;
  };
  const std::vector<Case> cases = {
      {65535, 30000, "65535 persons,  which will need 45612360 bytes",
       "30000 families, which will need  6270000 bytes", "  51882360 total", false},
      {123456, 70000, "123456 persons,  which will need 85925376 bytes",
       "70000 families, which will need 14630000 bytes", " 100555376 total", true},
  };
  for (const Case& c : cases) {
    ksged::PreviewCounts counts;
    counts.persons = c.persons;
    counts.families = c.families;
    platform::ScreenGrid shown;
    test_support::ScriptKeys(Term(), {"x"});
    tui::Keyboard().keyHook = [&](uint8_t&) { shown = platform::TheDisplay().grid; };
    ksged::GedfileInformation(counts, "BIG.GED");
    tui::Keyboard().keyHook = {};
    const int start = c.persons > 99999 ? 14 : 15;
    EXPECT_EQ(TextAt(shown, start, 11, static_cast<int>(c.personsRow.size())), c.personsRow);
    EXPECT_EQ(TextAt(shown, 15, 12, static_cast<int>(c.familiesRow.size())), c.familiesRow);
    EXPECT_EQ(TextAt(shown, 45, 13, static_cast<int>(c.total.size())), c.total);
    EXPECT_EQ(
        TextAt(shown, 3, 15, 58) == "A database holds at most 65535 persons and 65535 families.",
        c.told)
        << c.persons;
  }
}

// A list of more records than a word numbers: End shows the last of them,
// each row the record of its own number.
TEST_F(PreviewTest, AListOfMoreThan65535RecordsEndsWithItsLastRecord) {
  constexpr uint32_t kRecords = 70000;
  ksged::PreviewListFile list("KS.TMP");
  for (uint32_t k = 1; k <= kRecords; ++k) {
    ksged::PreviewRecord record;
    char name[16];
    std::snprintf(name, sizeof name, "Name%05u", k);
    record.Name = name;
    list.Append(ksged::PackPreviewRecord(record));
  }
  list.Flush();
  test_support::ScriptKeys(Term(), {"End", "Up", "Esc"});
  std::vector<platform::ScreenGrid> grids;
  tui::Keyboard().keyHook = [&](uint8_t&) { grids.push_back(platform::TheDisplay().grid); };
  ksged::PreviewList(list, {kRecords, 0, 0}, "BIG.GED");
  tui::Keyboard().keyHook = {};
  ASSERT_EQ(grids.size(), 3u);
  const platform::ScreenGrid& end = grids[1];
  EXPECT_EQ(ListedNumber(end, 5), static_cast<int>(kRecords - 18));
  EXPECT_EQ(ListedNumber(end, 23), static_cast<int>(kRecords));
  EXPECT_EQ(ListedNumber(end, CursorRow(end)), static_cast<int>(kRecords));
  EXPECT_EQ(ListedNumber(grids[2], CursorRow(grids[2])), static_cast<int>(kRecords - 1));
  EXPECT_EQ(list.Read(65536).Position, 65535) << "the word's largest number";
}

TEST_F(PreviewTest, AFileWithoutPersonsShowsTheNoRecordsPopup) {
  WriteFile("TEST.GED", Ged({"0 HEAD", "0 @F1@ FAM", "0 TRLR"}));
  test_support::ScriptKeys(Term(), {"TEST", "Enter", "x", "y"});
  std::vector<platform::ScreenGrid> grids;
  tui::Keyboard().keyHook = [&](uint8_t&) { grids.push_back(platform::TheDisplay().grid); };
  ksged::PreviewGedcom();
  tui::Keyboard().keyHook = {};
  ASSERT_GE(grids.size(), 2u);
  const platform::ScreenGrid& reading = grids[grids.size() - 2];
  EXPECT_EQ(TextAt(reading, 3, 21, 12), "Persons : 0 ");
  EXPECT_EQ(TextAt(reading, 3, 22, 12), "Families: 1 ");
  EXPECT_NE(RowOf(reading, 24).find("Press any key to view the persons that are in this gedfile."),
            std::string::npos);
  const platform::ScreenGrid& popup = grids.back();
  EXPECT_EQ(TextAt(popup, 19, 12, 7), " Error ");
  EXPECT_EQ(TextAt(popup, 19, 13, 38), "No records were read from the gedfile.");
  EXPECT_NE(RowOf(popup, 14).find(" press any key "), std::string::npos);
  EXPECT_EQ(Term().Pending(), 0u);
  EXPECT_FALSE(fs::exists(Path("KS.TMP")));
}

TEST_F(PreviewTest, ThePromptTellsOfAMissingFileAndEscReturns) {
  fs::create_directory(Path("FOLDER.GED"));
  test_support::ScriptKeys(Term(), {"nope", "Enter"});
  for (int k = 0; k < 8; ++k) test_support::ScriptKeys(Term(), {"Backspace"});
  test_support::ScriptKeys(Term(), {"folder", "Enter", "Esc"});
  std::vector<platform::ScreenGrid> grids;
  tui::Keyboard().keyHook = [&](uint8_t&) { grids.push_back(platform::TheDisplay().grid); };
  ksged::PreviewGedcom();
  tui::Keyboard().keyHook = {};
  ASSERT_FALSE(grids.empty());
  const platform::ScreenGrid& first = grids.front();
  EXPECT_NE(RowOf(first, 2).find("Gedcom Preview"), std::string::npos);
  EXPECT_NE(RowOf(first, 24).find("F1=File Directory  ESC=Exit"), std::string::npos);
  EXPECT_EQ(TextAt(first, 3, 5, 55), "Type the name of the gedfile to preview and press ENTER");
  EXPECT_EQ(TextAt(first, 3, 7, 23), "(GED extension assumed)");
  bool nopeShown = false, folderShown = false;
  for (const platform::ScreenGrid& g : grids) {
    nopeShown |= TextAt(g, 27, 7, 18) == "NOPE.GED not found";
    folderShown |= TextAt(g, 27, 7, 20) == "FOLDER.GED not found";
  }
  EXPECT_TRUE(nopeShown) << "the field takes the name in capitals";
  EXPECT_TRUE(folderShown) << "a directory is no GEDCOM file";
  EXPECT_EQ(Term().Pending(), 0u);
  EXPECT_FALSE(fs::exists(Path("KS.TMP")));
}

TEST_F(PreviewTest, F1OpensTheFileDirectoryAndItsChoiceIsPreviewed) {
  WriteFile("FAMILY.GED", NumberedPersons(2));
  // In the file directory a typed name is taken at once; the prompt then
  // holds it and ENTER reads it.
  test_support::ScriptKeys(Term(), {"F1", "FAMILY.GED", "Enter", "Enter", "x", "Esc"});
  std::vector<platform::ScreenGrid> grids;
  tui::Keyboard().keyHook = [&](uint8_t&) { grids.push_back(platform::TheDisplay().grid); };
  ksged::PreviewGedcom();
  tui::Keyboard().keyHook = {};
  EXPECT_EQ(Term().Pending(), 0u);
  ASSERT_GE(grids.size(), 3u);
  EXPECT_NE(RowOf(grids[1], 2).find("File Directory"), std::string::npos) << RowOf(grids[1], 2);
  EXPECT_TRUE(ksged::ExportState().Options.GedcomFileName.ends_with("FAMILY.GED"))
      << ksged::ExportState().Options.GedcomFileName;
  EXPECT_EQ(ListedNumber(grids.back(), 5), 1);
  EXPECT_EQ(ListedNumber(grids.back(), 6), 2);
}

// The disk fills up while KS.TMP is written: the error report's DOS error,
// no KS.TMP left and nothing of the database changed.
TEST_F(PreviewTest, AFullDiskWhileKsTmpIsWrittenEndsWithTheWriteError) {
  WriteFile("TEST.GED", NumberedPersons(2000));
  const auto before = ReadBytes("DATA/PERSON.DAT");
  int number = 0;
  {
    test_support::FullDisk disk(50 * 76);
    test_support::ScriptKeys(Term(), {"TEST", "Enter"});
    try {
      ksged::PreviewGedcom();
    } catch (const platform::DosError& error) {
      number = error.Number();
    }
    EXPECT_TRUE(disk.Filled());
  }
  EXPECT_EQ(number, 101);
  EXPECT_FALSE(fs::exists(Path("KS.TMP")));
  EXPECT_FALSE(fs::exists(Path("KSINDEX.TMP")));
  EXPECT_EQ(ReadBytes("DATA/PERSON.DAT"), before);
}

// The disk fills up while the sort engine spills: its code, told in a
// framed message; both temporary files are gone and the program goes on.
TEST_F(PreviewTest, AFullDiskWhileKsindexTmpIsWrittenIsToldAndThePreviewEnds) {
  // 100,000 persons do not fit the sort's memory: it spills.
  WriteFile("TEST.GED", NumberedPersons(120000));
  test_support::ScriptKeys(Term(), {"TEST", "Enter", "x"});
  std::vector<platform::ScreenGrid> grids;
  tui::Keyboard().keyHook = [&](uint8_t&) { grids.push_back(platform::TheDisplay().grid); };
  {
    platform::FileFaultScope full([](const platform::FileCall& call) {
      return call.kind == platform::FileCallKind::Write && call.hostPath.ends_with("KSINDEX.TMP")
                 ? ENOSPC
                 : 0;
    });
    ksged::PreviewGedcom();
  }
  tui::Keyboard().keyHook = {};
  ASSERT_FALSE(grids.empty());
  const platform::ScreenGrid& message = grids.back();
  EXPECT_EQ(TextAt(message, 19, 11, 7), " Error ");
  EXPECT_EQ(TextAt(message, 19, 12, 42), "Sort error 10: writing KSINDEX.TMP failed.");
  EXPECT_EQ(Term().Pending(), 0u);
  EXPECT_FALSE(fs::exists(Path("KS.TMP")));
  EXPECT_FALSE(fs::exists(Path("KSINDEX.TMP")));
}

TEST_F(PreviewTest, AnUnreadableGedcomFileIsToldAtThePrompt) {
  WriteFile("TEST.GED", NumberedPersons(3));
  platform::FileFaultScope refused([](const platform::FileCall& call) {
    return call.kind == platform::FileCallKind::Open && call.hostPath.ends_with("TEST.GED") ? EACCES
                                                                                            : 0;
  });
  test_support::ScriptKeys(Term(), {"TEST", "Enter", "Esc"});
  std::vector<platform::ScreenGrid> grids;
  tui::Keyboard().keyHook = [&](uint8_t&) { grids.push_back(platform::TheDisplay().grid); };
  ksged::PreviewGedcom();
  tui::Keyboard().keyHook = {};
  ASSERT_FALSE(grids.empty());
  EXPECT_EQ(TextAt(grids.back(), 27, 7, 23), "TEST.GED cannot be read");
  EXPECT_FALSE(fs::exists(Path("KS.TMP")));
}

TEST_F(PreviewTest, MenuEntryOneRunsThePreviewAndReturnsToTheMenu) {
  WriteFile("TEST.GED", NumberedPersons(5));
  test_support::ScriptKeys(Term(), {"1", "TEST", "Enter", "x", "End", "Esc", "Esc"});
  std::vector<platform::ScreenGrid> grids;
  tui::Keyboard().keyHook = [&](uint8_t&) { grids.push_back(platform::TheDisplay().grid); };
  ksged::RunMainMenu();
  tui::Keyboard().keyHook = {};
  ASSERT_GE(grids.size(), 3u);
  EXPECT_EQ(ListedNumber(grids[grids.size() - 2], 9), 5);
  EXPECT_NE(RowOf(grids.back(), 2).find("Gedcom Menu"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("KS.TMP")));
}

}  // namespace
}  // namespace preview_test
