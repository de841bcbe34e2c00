#include "browse/search_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "config/config_record.h"
#include "config/config_state.h"
#include "platform/headless_backend.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "store/date_format.h"
#include "store/family_record.h"
#include "store/file_set.h"
#include "store/index_build.h"
#include "store/index_files.h"
#include "store/person_record.h"
#include "tests/support/headless_program.h"
#include "tests/support/temp_program_dir.h"
#include "tools/database_generator.h"
#include "tui/form_engine.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace {

using browse::SearchKind;
using Bytes = std::vector<uint8_t>;

constexpr uint16_t kCallersRecord = 7777;

// The code page 437 text of a row of a grid, columns from..to.
std::string RowOf(const platform::ScreenGrid& grid, int row, int from = 1, int to = 80) {
  std::string text;
  for (int c = from; c <= to; ++c) text += static_cast<char>(grid.At(c, row).ch);
  return text;
}

// The number written at column 2 of a list row (0 when none).
int NumberOnRow(const platform::ScreenGrid& grid, int row) {
  const std::string text = RowOf(grid, row, 2, 7);
  return text[0] >= '0' && text[0] <= '9' ? std::stoi(text) : 0;
}

// What the window showed when it read its last key, and what it gave back.
struct Shown {
  platform::ScreenGrid grid;
  uint16_t result = kCallersRecord;
  std::vector<platform::ScreenGrid> screens;  // at each key read

  // The list row that has the bar, 0 when none.
  int BarRow() const {
    for (int row = 1; row <= 25; ++row)
      if (grid.At(2, row).attr == tui::MakeAttr(tui::LightCyan, tui::Black) &&
          grid.At(79, row).attr == tui::MakeAttr(tui::LightCyan, tui::Black))
        return row;
    return 0;
  }
  bool Shows(const std::string& text) const {
    for (int row = 1; row <= 25; ++row)
      if (RowOf(grid, row).find(text) != std::string::npos) return true;
    return false;
  }
};

class SearchWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.emplace("ks_search_");
    term_ = &test_support::StartHeadlessProgram();
    tui::FormSetup(3);
  }
  void TearDown() override {
    store::ResetStore();
    dir_.reset();
  }

  // A generated database of `persons` with its indexes built, opened.
  void Generate(uint32_t persons) {
    store::ResetStore();
    tools::GeneratorOptions options;
    options.persons = persons;
    options.needsReindex = false;
    options.noteShare = 0;
    options.supplementaryShare = 0;
    tools::GenerateDatabase(options, dir_->Root().string());
    Open();
  }

  void Open() {
    store::ResetStore();
    config::ReadConfig();
    store::StoreSettings settings;
    settings.DataPath = "DATA\\";
    store::OpenDatabase(settings);
  }

  Bytes ReadData(const std::string& name) const {
    return test_support::ReadHostBytes(dir_->Path("DATA/" + name));
  }
  void WriteData(const std::string& name, const Bytes& bytes) const {
    test_support::WriteHostFile(dir_->Path("DATA/" + name), bytes);
  }

  // The EntryRecord of entry k (1-based; negative counts from the end) of
  // an index file.
  uint16_t EntryRecordAt(store::StoreFile index, int k) const {
    const Bytes file = ReadData(std::string(store::InfoOf(index).name));
    const size_t size = store::InfoOf(index).recordSize;
    const size_t entries = file.size() / size - 1;
    const size_t at = k > 0 ? static_cast<size_t>(k) : entries + 1 + static_cast<size_t>(k);
    return store::EntryRecordOf(std::span(file).subspan(at * size, size));
  }

  // Runs the window with the keys; the last key should end it.
  Shown Search(SearchKind kind, const std::vector<std::string>& keys) {
    Shown shown;
    tui::Keyboard().keyHook = [&shown](uint8_t&) {
      shown.screens.push_back(platform::TheDisplay().grid);
    };
    test_support::ScriptKeys(*term_, keys);
    browse::SearchIndex(kind, shown.result, state_);
    tui::Keyboard().keyHook = nullptr;
    if (!shown.screens.empty()) shown.grid = shown.screens.back();
    EXPECT_EQ(term_->Pending(), 0u) << "the window ended before its keys were used";
    return shown;
  }

  std::optional<test_support::TempProgramDir> dir_;
  platform::HeadlessBackend* term_ = nullptr;
  browse::SearchWindowState state_;
};

constexpr int kTop = 9;  // the first list row of the normal window

// The start value of each kind: an empty value starts at entry 1; a value
// beyond the last key shows the last entry alone at the top.
TEST_F(SearchWindowTest, StartValueOfEachKind) {
  Generate(300);
  using store::StoreFile;
  struct Case {
    SearchKind kind;
    StoreFile index;
    std::string beyond;  // typed: beyond every key
  };
  const std::vector<Case> cases = {
      {SearchKind::PersonBySurname, StoreFile::Name, "~"},
      {SearchKind::MaleBySurname, StoreFile::Males, "~"},
      {SearchKind::FemaleBySurname, StoreFile::Females, "~"},
      {SearchKind::PersonByBirthDate, StoreFile::Bday, "01Jan9999"},
      {SearchKind::PersonByNumber, StoreFile::Pnum, "65535"},
      {SearchKind::FamilyByName, StoreFile::Fname, "~"},
      {SearchKind::FamilyByMarriage, StoreFile::Marriage, "01dec9999"},
      {SearchKind::FamilyByNumber, StoreFile::Fnum, "65535"},
      {SearchKind::PersonByDeathDate, StoreFile::Deceased, "01Jan9999"},
      {SearchKind::PersonByFirstName, StoreFile::FirstName, "~"},
      {SearchKind::PersonById, StoreFile::Id, "~"},
      {SearchKind::FamilyByDivorce, StoreFile::Divorced, "01Jan9999"},
      {SearchKind::PersonByBurialDate, StoreFile::BurCre, "01Jan9999"},
  };
  for (const Case& c : cases) {
    const StoreFile index = c.index;
    SCOPED_TRACE(std::string(store::InfoOf(index).name));
    const Shown empty = Search(c.kind, {"Enter", "Esc"});
    EXPECT_EQ(RowOf(empty.screens.front(), 14, 16, 24), "Start at:");
    EXPECT_EQ(NumberOnRow(empty.grid, kTop), EntryRecordAt(index, 1));
    EXPECT_EQ(NumberOnRow(empty.grid, kTop + 1), EntryRecordAt(index, 2));
    EXPECT_EQ(empty.BarRow(), kTop);
    EXPECT_EQ(empty.result, kCallersRecord);  // ESC

    const Shown beyond = Search(c.kind, {c.beyond, "Enter", "Esc"});
    EXPECT_EQ(NumberOnRow(beyond.grid, kTop), EntryRecordAt(index, -1));
    EXPECT_EQ(RowOf(beyond.grid, kTop + 1, 2, 79), std::string(78, ' '));
  }
}

// A start value stops at the first entry not smaller; ENTER gives its record.
TEST_F(SearchWindowTest, StartValueFindsTheFirstKeyNotSmaller) {
  Generate(300);
  const Bytes name = ReadData("NAME.NDX");
  // The first surname that starts with "M" or later.
  int expected = 0;
  for (size_t at = 23; at + 23 <= name.size(); at += 23)
    if (name[at + 5] >= 'M') {
      expected = store::EntryRecordOf(std::span(name).subspan(at, 23));
      break;
    }
  ASSERT_NE(expected, 0);
  const Shown shown = Search(SearchKind::PersonBySurname, {"m", "Enter", "Enter"});
  EXPECT_EQ(shown.result, expected);
  const Shown number = Search(SearchKind::PersonByNumber, {"123", "Enter", "Down", "Enter"});
  EXPECT_EQ(number.result, 124);
  // A date typed as the middle entry of BDAY.NDX holds it: the list starts
  // at the first entry of that date.
  const Bytes bday = ReadData("BDAY.NDX");
  const auto dateAt = [&](size_t k) {
    store::IndexDateEntry e;
    store::Unpack(std::span(bday).subspan(k * 14, 14), e);
    return e;
  };
  const std::string typed = dateAt(bday.size() / 14 / 2).EntryDate;
  size_t first = 1;
  while (store::DateSortKey(dateAt(first).EntryDate) < store::DateSortKey(typed)) ++first;
  const Shown date = Search(SearchKind::PersonByBirthDate, {typed, "Enter", "Esc"});
  EXPECT_EQ(NumberOnRow(date.grid, kTop), dateAt(first).EntryRecord) << typed;
  EXPECT_TRUE(date.Shows(" Find person by birthdate "));
}

// The children: no prompt, from entry 1, the first names first.
TEST_F(SearchWindowTest, ChildrenRunWithoutPrompt) {
  Generate(60);
  uint16_t parent = 0;
  for (uint16_t n = 1; n <= store::PersonCount() && parent == 0; ++n) {
    const store::PersonRecord p = store::ReadPerson(n);
    if (p.SpouseCount > 0 && store::BuildKidsIndex(p) >= 2) parent = n;
  }
  ASSERT_NE(parent, 0);
  const Shown shown = Search(SearchKind::Child, {"Down", "Enter"});
  EXPECT_NE(RowOf(shown.screens.front(), 14, 16, 24), "Start at:");
  EXPECT_EQ(NumberOnRow(shown.screens.front(), kTop), EntryRecordAt(store::StoreFile::Kids, 1));
  EXPECT_EQ(shown.result, EntryRecordAt(store::StoreFile::Kids, 2));
  EXPECT_TRUE(shown.Shows(" Find child "));
  EXPECT_TRUE(shown.Shows("First Middle1 Middle2 Last"));
}

// The scrolling keys at both ends of a short (5) and a long (300) index:
// the entry at the top and the entry under the bar.
TEST_F(SearchWindowTest, ScrollingKeys) {
  struct Case {
    uint32_t persons;
    std::vector<std::string> keys;  // after the start value
    std::string start;
    int top, bar;  // entries
  };
  const std::vector<Case> cases = {
      {300, {"Up"}, "", 1, 1},
      {300, {"PgUp"}, "", 1, 1},
      {300, {"Down", "Down"}, "", 1, 3},
      {300,
       {"Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down", "Down"},
       "",
       2,
       11},
      {300, {"PgDn"}, "", 11, 11},
      {300, {"Down", "PgDn", "PgUp"}, "", 1, 2},
      {300, {"End"}, "", 291, 300},
      {300, {"End", "Down"}, "", 291, 300},
      {300, {"End", "PgDn"}, "", 291, 300},
      {300, {"End", "PgUp"}, "", 281, 290},
      {300, {"End", "Home"}, "", 1, 1},
      {300, {"PgDn"}, "295", 291, 300},  // the last page, as End
      {300, {"Up"}, "295", 294, 294},
      {300, {}, "300", 300, 300},
      {300, {"PgDn", "Down"}, "285", 295, 296},
      {5, {"End"}, "", 1, 5},
      {5, {"PgDn"}, "", 1, 5},
      {5, {"Down", "Down", "Down", "Down", "Down", "Down", "Down"}, "", 1, 5},
      {5, {"PgUp"}, "", 1, 1},
      {5, {"End"}, "65535", 1, 5},  // from the last entry alone at the top
      {5, {"Up"}, "65535", 4, 4},
      {5, {"Home"}, "65535", 1, 1},
  };
  uint32_t generated = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.persons) + " start " + c.start + " then " +
                 std::to_string(c.keys.size()) + " keys");
    if (generated != c.persons) Generate(generated = c.persons);
    std::vector<std::string> keys;
    if (!c.start.empty()) keys.push_back(c.start);
    keys.push_back("Enter");
    keys.insert(keys.end(), c.keys.begin(), c.keys.end());
    keys.push_back("Esc");
    const Shown shown = Search(SearchKind::PersonByNumber, keys);
    EXPECT_EQ(NumberOnRow(shown.grid, kTop), c.top);
    ASSERT_NE(shown.BarRow(), 0);
    EXPECT_EQ(NumberOnRow(shown.grid, shown.BarRow()), c.bar);
  }
}

// Zooming keeps the entry under the bar: row 15 of 21 becomes row 10 of 10;
// the state goes to CONFIG.DAT.
TEST_F(SearchWindowTest, ZoomKeepsTheEntryUnderTheBar) {
  Generate(100);
  std::vector<std::string> keys = {"Enter", "Alt-Z"};
  for (int k = 0; k < 14; ++k) keys.push_back("Down");
  keys.push_back("Alt-Z");
  keys.push_back("Esc");
  const Shown shown = Search(SearchKind::PersonByNumber, keys);
  const platform::ScreenGrid& zoomed = shown.screens[shown.screens.size() - 2];
  // Zoomed: list rows 3 to 23, the bar on list row 15 (screen row 17).
  EXPECT_EQ(NumberOnRow(zoomed, 3), 1);
  EXPECT_EQ(NumberOnRow(zoomed, 23), 21);
  EXPECT_NE(RowOf(zoomed, 24).find("ALT-Z=UnZoom"), std::string::npos);
  EXPECT_EQ(NumberOnRow(zoomed, 17), 15);
  // Un-zoomed: rows 9 to 18, the bar on the last row, on entry 15.
  EXPECT_EQ(shown.BarRow(), 18);
  EXPECT_EQ(NumberOnRow(shown.grid, 18), 15);
  EXPECT_EQ(NumberOnRow(shown.grid, kTop), 6);
  EXPECT_NE(RowOf(shown.grid, 19).find("ALT-Z=Zoom   ESC=Exit"), std::string::npos);
  EXPECT_EQ(
      config::UnpackConfig(test_support::ReadHostBytes(dir_->Path("CONFIG.DAT"))).SearchZoomed, 0);
  // One toggle more: the next window opens tall, as CONFIG.DAT keeps it.
  Search(SearchKind::PersonByNumber, {"Enter", "Alt-Z", "Esc"});
  EXPECT_EQ(
      config::UnpackConfig(test_support::ReadHostBytes(dir_->Path("CONFIG.DAT"))).SearchZoomed, 1);
  const Shown tall = Search(SearchKind::PersonByNumber, {"Enter", "Esc"});
  EXPECT_EQ(NumberOnRow(tall.grid, 3), 1);
  EXPECT_EQ(tall.BarRow(), 3);
  EXPECT_TRUE(tall.Shows(" Find person by record number "));
}

// Rows that name no record: a deleted person, record 0, a record beyond the
// data file; choosing one gives no record.
TEST_F(SearchWindowTest, RowsThatNameNoRecord) {
  Generate(30);
  {  // person 3 deleted after the indexes were built
    Bytes persons = ReadData("PERSON.DAT");
    persons[3 * store::kPersonRecordSize + 695] = 1;
    WriteData("PERSON.DAT", persons);
  }
  const auto numberIndex = [](std::vector<uint16_t> records) {
    Bytes file(4, 0);
    for (uint16_t r : records) {
      const auto e = store::Pack(store::IndexNumberEntry{r, r});
      file.insert(file.end(), e.begin(), e.end());
    }
    return file;
  };
  WriteData("PNUM.NDX", numberIndex({0, 2, 3, 9999}));
  Bytes fnum = ReadData("FNUM.NDX");
  fnum.resize(63 * 2);
  store::IndexFamilyEntry beyond;
  beyond.EntryKey = beyond.EntryRecord = 60000;
  beyond.EntryFamilyName = "NOBODY - NONE";
  const auto packed = store::Pack(beyond);
  fnum.insert(fnum.end(), packed.begin(), packed.end());
  WriteData("FNUM.NDX", fnum);
  Open();
  const std::string deleted = "DELETED RECORD - REINDEX TO REMOVE FROM SEARCH";
  struct Case {
    SearchKind kind;
    int downs;
    std::string row;  // columns 2 to 60
    uint16_t result;
  };
  const std::vector<Case> cases = {
      {SearchKind::PersonByNumber, 0, "0     " + deleted, kCallersRecord},
      {SearchKind::PersonByNumber, 1, "2     ", 2},
      {SearchKind::PersonByNumber, 2, "3     " + deleted, kCallersRecord},
      {SearchKind::PersonByNumber, 3, "9999  " + deleted, kCallersRecord},
      {SearchKind::FamilyByNumber, 0, "1     ", 1},
      {SearchKind::FamilyByNumber, 1, "60000 " + deleted, kCallersRecord},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    std::vector<std::string> keys = {"Enter"};
    for (int k = 0; k < c.downs; ++k) keys.push_back("Down");
    keys.push_back("Enter");
    const Shown shown = Search(c.kind, keys);
    const std::string row = RowOf(shown.grid, kTop + c.downs, 2, 79);
    EXPECT_EQ(row.substr(0, c.row.size()), c.row);
    EXPECT_EQ(shown.result, c.result);
  }
}

// Index files the windows cannot rely on: keys out of order (the start is
// the first entry not smaller, read in the file's order), and texts of full
// length, or with a length byte beyond their slot, of control and high bytes.
TEST_F(SearchWindowTest, IndexFilesOutOfOrderOrOfOddTexts) {
  Generate(30);
  Bytes name(23, 0);
  for (const char* surname : {"ZED", "ADAMS", "MOORE"}) {
    store::IndexTextEntry e;
    e.EntryKey = e.EntryRecord = static_cast<uint16_t>(name.size() / 23);
    e.EntryText = surname;
    const auto b = store::Pack(e);
    name.insert(name.end(), b.begin(), b.end());
  }
  WriteData("NAME.NDX", name);
  Bytes fname(63 * 2, 0);
  fname[63 + 2] = 1;    // EntryRecord 1
  fname[63 + 4] = 255;  // a length byte beyond the 37 characters of the slot
  for (int k = 0; k < 58; ++k)
    fname[static_cast<size_t>(63 + 5 + k)] = static_cast<uint8_t>(k * 9 % 256);
  WriteData("FNAME.NDX", fname);
  Open();
  struct Case {
    std::string typed;
    int top;  // the record on the first row
  };
  for (const Case& c : std::vector<Case>{{"", 1}, {"b", 1}, {"zz", 3}, {"zed", 1}}) {
    SCOPED_TRACE(c.typed);
    const Shown shown = Search(SearchKind::PersonBySurname, {c.typed, "Enter", "Esc"});
    EXPECT_EQ(NumberOnRow(shown.grid, kTop), c.top);
  }
  const Shown odd = Search(SearchKind::FamilyByName, {"Enter", "Enter"});
  EXPECT_EQ(odd.result, 1);
  std::string expected;
  for (int k = 0; k < 37; ++k) expected.push_back(static_cast<char>(k * 9 % 256));
  // The name's first 37 characters at column 8; the dates' columns follow.
  EXPECT_EQ(RowOf(odd.grid, kTop, 8, 44), expected);
  EXPECT_EQ(odd.grid.At(80, kTop).ch, 0xB3);
}

// An index without entries: the error box, the caller's record kept.
TEST_F(SearchWindowTest, AnEmptyIndexSaysSo) {
  Generate(30);
  struct Case {
    const char* name;
    std::optional<Bytes> males;  // nullopt: the file is missing
  };
  const std::vector<Case> cases = {
      {"zero bytes", Bytes{}},
      {"entry 0 only", Bytes(23, 0)},
      {"entry 0 and part of one", Bytes(40, 0)},
      {"missing", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store::CloseStoreFile(store::StoreFile::Males);
    if (c.males)
      WriteData("MALES.NDX", *c.males);
    else
      std::filesystem::remove(dir_->Path("DATA/MALES.NDX"));
    const Shown shown = Search(SearchKind::MaleBySurname, {"Enter"});
    EXPECT_TRUE(shown.Shows("There are no records in this index file."));
    EXPECT_TRUE(shown.Shows("type, or you need to reindex (Alt-R)."));
    EXPECT_TRUE(shown.Shows(" Error "));
    EXPECT_FALSE(shown.Shows("Start at:"));
    EXPECT_EQ(shown.result, kCallersRecord);
    EXPECT_FALSE(store::IsStoreFileOpen(store::StoreFile::Males));
  }
  // The index of a kind open since the load stays open.
  WriteData("1STNAME.NDX", Bytes(23, 0));
  Open();
  Search(SearchKind::PersonByFirstName, {"Enter"});
  EXPECT_TRUE(store::IsStoreFileOpen(store::StoreFile::FirstName));
}

// What the rows show of a person or a family, by kind.
TEST_F(SearchWindowTest, RowContents) {
  store::PersonRecord john;
  john.Surname = "Smith";
  john.FirstName = "John";
  john.Suffix = "Jr";
  john.TitleOrNickname = "Doc";
  john.Sex = "M";
  john.IdNumber = "ID-0042";
  john.BirthDate = "05Mar1901";
  john.DeathDate = "Y";
  john.BurialDate = "12Jan19301931";
  store::PersonRecord odd;  // full-length texts of control and high bytes
  odd.Surname = std::string("\x01\x1F\x80\xFF", 4) + std::string(14, '\xB0');
  odd.FirstName = std::string(18, '\x07');
  odd.Middle1 = std::string(18, '\xDB');
  odd.Middle2 = std::string(18, 'm');
  odd.TitleOrNickname = std::string(18, 't');
  odd.Suffix = "IIIII";
  odd.IdNumber = std::string(15, '\xFE');
  store::FamilyRecord f;
  f.HusbandRecord = 1;
  f.MarriageDate = "01Jun1925";
  f.DivorceDate = "Y";
  f.ChildCount = 130;
  Bytes persons(store::kPersonRecordSize, 0), families(store::kFamilyRecordSize, 0);
  for (const store::PersonRecord& p : {john, odd}) {
    const auto b = store::Pack(p);
    persons.insert(persons.end(), b.begin(), b.end());
  }
  const auto fb = store::Pack(f);
  families.insert(families.end(), fb.begin(), fb.end());
  tools::GeneratorOptions options;
  options.persons = 0;
  tools::GenerateDatabase(options, dir_->Root().string());
  WriteData("PERSON.DAT", persons);
  WriteData("FAMILY.DAT", families);
  Open();
  store::RebuildIndexes();
  Open();
  // Columns 2 to 79 of a row with texts at their columns.
  const auto columns = [](std::initializer_list<std::pair<int, std::string>> texts) {
    std::string out(78, ' ');
    for (const auto& [column, text] : texts)
      out.replace(static_cast<size_t>(column - 2), text.size(), text);
    return out;
  };
  struct Case {
    SearchKind kind;
    int row;  // the odd person's surname sorts first
    std::string text;
  };
  const std::vector<Case> cases = {
      {SearchKind::PersonBySurname, kTop + 1,
       columns(
           {{2, "1"}, {8, "Smith, John Jr(Doc)"}, {51, "M"}, {55, "05-Mar-1901"}, {69, "Yes"}})},
      {SearchKind::PersonByNumber, kTop,
       columns(
           {{2, "1"}, {8, "John Smith Jr (Doc)"}, {51, "M"}, {55, "05-Mar-1901"}, {69, "Yes"}})},
      {SearchKind::PersonById, kTop,
       columns({{2, "1"},
                {8, "John Smith Jr (Doc)"},
                {49, "M"},
                {53, "ID-0042"},
                {69, "05-Mar-1901"}})},
      {SearchKind::PersonByBurialDate, kTop,
       columns({{2, "1"},
                {8, "John Smith Jr (Doc)"},
                {51, "M"},
                {55, "05-Mar-1901"},
                {69, "12-Jan-1930"}})},
      {SearchKind::FamilyByNumber, kTop,
       columns({{2, "1"}, {8, "SMITH - "}, {51, "01-Jun-1925"}, {65, "Yes"}, {77, "130"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const Shown shown = Search(c.kind, {"Enter", "Esc"});
    EXPECT_EQ(RowOf(shown.grid, c.row, 2, 79), c.text);
  }
  const Shown headers = Search(SearchKind::PersonById, {"Enter", "Esc"});
  EXPECT_EQ(
      RowOf(headers.grid, kTop - 1, 2, 79),
      columns(
          {{2, "#"}, {8, "First Middle1 Middle2 Last"}, {48, "Sex"}, {53, "ID"}, {69, "Born"}}));
  // The odd person's row: its name cut to 47 characters, the later columns
  // written over it, and nothing beyond column 79.
  const Shown odd2 = Search(SearchKind::PersonByNumber, {"2", "Enter", "Esc"});
  const std::string row = RowOf(odd2.grid, kTop, 1, 80);
  EXPECT_EQ(row.substr(1, 6), "2     ");
  EXPECT_EQ(row.substr(7, 18), std::string(18, '\x07'));
  EXPECT_EQ(odd2.grid.At(80, kTop).ch, 0xB3);  // the window's frame
}

// The person ring: a window of 21 rows scrolled by one row reads one person
// and finds the other 20 in the ring.
TEST_F(SearchWindowTest, ScrollingByOneRowReadsOnePerson) {
  Generate(100);
  config::Configuration().Config.SearchZoomed = 1;
  std::vector<std::string> keys = {"Enter"};
  for (int k = 0; k < 21; ++k) keys.push_back("Down");
  keys.push_back("Esc");
  const Shown shown = Search(SearchKind::PersonByNumber, keys);
  EXPECT_EQ(NumberOnRow(shown.grid, 3), 2);
  EXPECT_EQ(state_.personReads, 22);
  EXPECT_EQ(state_.ringHits, 20);
}

// The window keeps the caller's form: a form running around the search
// (a selection screen's record field) finds its fields as they were.
TEST_F(SearchWindowTest, TheCallersFormStaysAsItWas) {
  Generate(30);
  std::string field = "abc";
  tui::FormSelect(1);
  tui::FormFields(1);
  tui::FieldPlace(1, 0, 0, 0, 0, 20, 4);
  tui::FieldText(1, field, "!!!!!");
  tui::FormSelect(3);
  tui::FormFields(1);
  tui::FieldText(1, field, "*****");
  tui::FormSelect(1);
  Search(SearchKind::PersonBySurname, {"Enter", "Esc"});
  EXPECT_EQ(tui::FormEngine().currentForm, 1);
  EXPECT_TRUE(tui::FormEngine().forms[1].fieldsMade);
  EXPECT_EQ(tui::FormEngine().forms[1].fields[1].picture, "!!!!!");
  EXPECT_EQ(tui::FormEngine().forms[3].fields[1].picture, "*****");
  EXPECT_FALSE(tui::FormEngine().forms[2].fieldsMade);
}

}  // namespace
