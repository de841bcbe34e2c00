/*
 * Runs menus against a headless terminal and compares the display, the choice and the result they
 * leave behind. A test builds a Menu with MenuOf, queues keys in term_ and then calls RunMenu,
 * which reads from that queue, so the keys have to be waiting beforehand. With the second argument
 * true the menu is a popup and is gone when RunMenu returns, so its picture has to be caught by
 * the key hook in snapshot_. With false the menu stays on the display and Grid() can be read
 * afterwards.
 */
#include "tui/menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/key_codes.h"
#include "platform/terminal.h"
#include "tui/keyboard.h"
#include "tui/screen.h"
#include "tui/toolkit.h"

namespace tui {
namespace {

// Each item is 33 characters long, blanks included, so with a two-character label such as "1 "
// every line of the menu is 35 wide. The column numbers in the tests that use these items follow
// from that width.
const char* const kExportItems[] = {
    " Export One Person               ", " Export One Person and Ancestors ",
    " Export All Persons              ", " Export One Family               ",
    " Export All Families             "};

class MenuTest : public ::testing::Test {
 protected:
  // The table tests call this again for every case to begin from a reset toolkit. It leaves
  // snapshot_ alone, so a loop that wants a new picture per case has to clear that itself.
  void SetUp() override {
    term_ = &platform::UseHeadless();
    ResetToolkit();
  }

  static const platform::ScreenGrid& Grid() { return platform::TheDisplay().grid; }
  // Reads one row from left to right, cell by cell; the last column read is column + length - 1.
  // Columns and rows count from 1.
  static std::string Text(int column, int row, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c) out += static_cast<char>(Grid().At(c, row).ch);
    return out;
  }
  static uint8_t Ch(int column, int row) { return Grid().At(column, row).ch; }
  static uint8_t Attr(int column, int row) { return Grid().At(column, row).attr; }

  // MenuDefaults comes first so that the values given here are the last ones written. Items are
  // numbered from 1: items[0] goes to MenuItems[1], and a choice of 1 means that item.
  static Menu MenuOf(std::vector<std::string> items, uint8_t hotKeys = kHotKeysDigits) {
    Menu menu;
    MenuDefaults(menu);
    menu.MenuHotKeys = hotKeys;
    menu.MenuCount = static_cast<uint16_t>(items.size());
    for (size_t i = 0; i < items.size(); ++i) menu.MenuItems[i + 1] = items[i];
    return menu;
  }
  static Menu ExportMenu() {
    return MenuOf(std::vector<std::string>(std::begin(kExportItems), std::end(kExportItems)));
  }
  static std::vector<std::string> Numbered(int count) {
    std::vector<std::string> items;
    // Adding 100 and dropping the first digit pads the number to two digits: 3 gives "103", then
    // "03", then "Item03". This holds up to 99, and it keeps all items six characters wide.
    for (int i = 1; i <= count; ++i) items.push_back("Item" + std::to_string(100 + i).substr(1));
    return items;
  }

  // Keys by name; "#n" presses the alternative code n.
  void Keys(const std::vector<std::string_view>& names) {
    for (std::string_view name : names) {
      // A "#" on its own fails the length test and is scripted as a plain key. The number behind
      // the sign has to fit a byte, as in "#128".
      if (name.size() > 1 && name[0] == '#')
        term_->Press({static_cast<uint8_t>(std::stoi(std::string(name.substr(1)))), true});
      else
        term_->Script({name});
    }
  }

  // The screen as the menu shows it, taken when it reads its first key.
  void SnapshotAtFirstKey() {
    Keyboard().keyHook = [this](uint8_t&) {
      // Later keys find snapshot_ filled and leave it, so it holds the state before any key has
      // moved the bar. It is a copy of the whole grid and outlives the closing of the popup.
      if (!snapshot_) snapshot_ = Grid();
    };
  }
  // Valid only once the hook has run, since it reads snapshot_ without asking whether it is
  // filled.
  std::string SnapshotText() const { return platform::ScreenText(*snapshot_); }

  platform::HeadlessBackend* term_ = nullptr;
  std::optional<platform::ScreenGrid> snapshot_;
};

TEST_F(MenuTest, FiveItemMenuStandsCentredWithItsFirstItemOnRow12) {
  Menu menu = ExportMenu();
  int choice = 1, result = -1;
  term_->Script({"Enter"});
  RunMenu(menu, false, choice, result);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(result, kMenuChosen);
  const uint8_t item = MakeAttr(0, 3);
  // Box columns 22 to 59, rows 10 to 17, black shadow right and below.
  auto background = [](int column, int row) { return Attr(column, row) >> 4; };
  // background() shifts the foreground bits away: 0 on 3 is 0x30 and gives 3. The checks step over
  // each edge from outside to inside, so a box that is one cell off fails. Its 38 columns leave 42
  // of the 80, 21 on each side, which puts it at 22 to 59.
  EXPECT_NE(background(21, 12), 3);
  EXPECT_EQ(Attr(22, 12), item);
  EXPECT_EQ(Attr(59, 12), item);
  EXPECT_EQ(Attr(60, 12), MakeAttr(0, 0));
  EXPECT_NE(background(30, 9), 3);
  EXPECT_EQ(background(30, 10), 3);
  EXPECT_EQ(Attr(30, 17), item);
  EXPECT_EQ(Attr(30, 18), MakeAttr(0, 0));
  // The shadow below starts one column in from the left edge, so the cell under the corner is not
  // black on black.
  EXPECT_NE(Attr(22, 18), MakeAttr(0, 0));
  // Labels "1 " .. "5 "; the bar on item 1 with its triangle marker.
  EXPECT_EQ(Text(24, 12, 35), std::string("1 ") + kExportItems[0]);
  // Column 23 lies between the box edge at 22 and the label at 24. It holds the marker on the
  // bar's row and a blank on the others, as the text read from column 23 of row 16 shows.
  EXPECT_EQ(Ch(23, 12), 16);
  EXPECT_EQ(Attr(23, 12), MakeAttr(9, 0));
  EXPECT_EQ(Attr(24, 12), MakeAttr(14, 0));
  EXPECT_EQ(Text(23, 16, 36), std::string(" 5 ") + kExportItems[4]);
  EXPECT_EQ(Attr(24, 16), item);
  EXPECT_EQ(Ch(40, 17), ' ');
}

TEST_F(MenuTest, PopupMenuIsClosedAgainAndCursorRestored) {
  // The text covers columns 20 to 38 of row 12 and the box begins at column 22. The text therefore
  // lies partly under the menu, and a poor restore would show in it.
  FillRect(1, 1, 80, 25, 7, 1);
  WriteText(20, 12, 15, 1, "underneath the menu");
  CursorNormal();
  MoveCursor(5, 6);
  // Copied after the cursor has been shaped and moved, so that the comparison at the end covers
  // the cursor as well as the cells.
  const platform::ScreenGrid before = Grid();
  Menu menu = ExportMenu();
  int choice = 3, result = -1;
  SnapshotAtFirstKey();
  term_->Script({"Down", "Enter"});
  RunMenu(menu, true, choice, result);
  EXPECT_EQ(choice, 4);
  // An ASSERT, because the next lines read through snapshot_ and cannot go on without it.
  ASSERT_TRUE(snapshot_);
  EXPECT_EQ(snapshot_->At(60, 14).ch, 219);  // popup shadow
  EXPECT_TRUE(snapshot_->cursor.Hidden());
  // Item 1 stands on row 12, so item 3 is on row 14. The picture dates from before Down moved the
  // bar to item 4.
  EXPECT_EQ(snapshot_->At(23, 14).ch, 16);  // bar on item 3
  EXPECT_EQ(Grid().cells, before.cells);
  EXPECT_EQ(Grid().cursor, before.cursor);
}

// The bar starts on item 2 in each case. An expected choice of 2 with kMenuEscaped therefore means
// that the key before Esc neither chose nor moved anything.
struct LabelCase {
  const char* name;
  int count;
  uint8_t mode;
  std::vector<std::string> shown;  // texts the screen must hold
  std::vector<std::string_view> keys;
  int choice;
  int result;
};

TEST_F(MenuTest, HotKeyLabelsAndTheKeysThatChoose) {
  // Digits can label nine items at most, so ten items switch to letters and "j", the tenth letter,
  // chooses item 10. In function-key mode the digit keys choose too, but "0" does not stand for
  // F10. With ten items the labels F1 to F9 get an extra blank so that the texts line up under
  // F10. Small letters match the capital labels.
  const LabelCase cases[] = {
      {"ten items in digit mode get letters",
       10,
       kHotKeysDigits,
       {"A Item01", "J Item10"},
       {"j"},
       10,
       kMenuChosen},
      {"digits", 5, kHotKeysDigits, {"1 Item01", "5 Item05"}, {"4"}, 4, kMenuChosen},
      {"digit beyond the items is ignored", 5, kHotKeysDigits, {}, {"7", "Esc"}, 2, kMenuEscaped},
      {"function keys line up at ten items",
       10,
       kHotKeysFunctionKeys,
       {"F1  Item01", "F9  Item09", "F10 Item10"},
       {"3"},
       3,
       kMenuChosen},
      {"no key chooses the tenth function-key item",
       10,
       kHotKeysFunctionKeys,
       {},
       {"0", "Esc"},
       2,
       kMenuEscaped},
      {"function keys below ten items",
       4,
       kHotKeysFunctionKeys,
       {"F1 Item01", "F4 Item04"},
       {"2"},
       2,
       kMenuChosen},
      {"more than ten items get letters",
       12,
       kHotKeysFunctionKeys,
       {"L Item12"},
       {"l"},
       12,
       kMenuChosen},
      {"letters", 5, kHotKeysLetters, {"A Item01", "E Item05"}, {"e"}, 5, kMenuChosen},
      {"no labels", 3, kHotKeysNone, {" Item01 "}, {"1", "Enter"}, 2, kMenuChosen},
      {"a mode above 4 means none", 3, 7, {" Item01 "}, {"1", "Esc"}, 2, kMenuEscaped},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Without this the hook would keep the first case's picture, and every later case would be
    // compared with the wrong menu.
    snapshot_.reset();
    Menu menu = MenuOf(Numbered(c.count), c.mode);
    int choice = 2, result = -1;
    SnapshotAtFirstKey();
    Keys(c.keys);
    RunMenu(menu, true, choice, result);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(result, c.result);
    // All keys must have been used. For {"7", "Esc"} this shows that 7 did not end the menu, as
    // Esc would then still be waiting.
    EXPECT_EQ(term_->Pending(), 0u);
    for (const std::string& text : c.shown)
      EXPECT_NE(SnapshotText().find(text), std::string::npos) << text;
  }
}

// start is the choice handed to RunMenu and choice the one expected back. The keys include the one
// that ends the menu.
struct MoveCase {
  const char* name;
  int count;
  uint8_t columns;
  bool escAllowed;
  int start;
  std::vector<std::string_view> keys;
  int choice;
  int result;
};

TEST_F(MenuTest, BarMovement) {
  // Items run down the columns: six in two columns stand as 1 to 3 and 4 to 6, so Right adds three
  // and leads from 1 to 4. From 4 it would reach 7, and with five items Right from 3 would reach
  // 6; neither exists, so the bar stays. In one column Left acts as Up and space as Down, with the
  // same wrapping at the ends. Code 133 ends the menu as Enter does.
  const MoveCase cases[] = {
      {"up on the first wraps to the last", 5, 1, true, 1, {"Up", "Enter"}, 5, kMenuChosen},
      {"down on the last wraps to the first", 5, 1, true, 5, {"Down", "Enter"}, 1, kMenuChosen},
      {"alternative up code", 5, 1, true, 3, {"#128", "Enter"}, 2, kMenuChosen},
      {"alternative down code", 5, 1, true, 3, {"#129", "Enter"}, 4, kMenuChosen},
      {"home and end", 5, 1, true, 3, {"End", "Enter"}, 5, kMenuChosen},
      {"home", 5, 1, true, 3, {"Home", "#133"}, 1, kMenuChosen},
      {"space moves down in one column", 5, 1, true, 5, {" ", "Enter"}, 1, kMenuChosen},
      {"left moves up in one column", 5, 1, true, 1, {"Left", "Enter"}, 5, kMenuChosen},
      {"esc allowed ends with 1", 5, 1, true, 3, {"Esc"}, 3, kMenuEscaped},
      {"alternative esc code", 5, 1, true, 3, {"#132"}, 3, kMenuEscaped},
      {"esc not allowed moves to the last item", 5, 1, false, 2, {"Esc", "Enter"}, 5, kMenuChosen},
      {"right goes one column over", 6, 2, true, 1, {"Right", "Enter"}, 4, kMenuChosen},
      {"right from the last column stays", 6, 2, true, 4, {"Right", "Enter"}, 4, kMenuChosen},
      {"left goes one column back", 6, 2, true, 5, {"#130", "Enter"}, 2, kMenuChosen},
      {"right onto a missing item stays", 5, 2, true, 3, {"#131", "Enter"}, 3, kMenuChosen},
      {"down runs on into the next column", 6, 2, true, 3, {"Down", "Enter"}, 4, kMenuChosen},
      {"a choice outside the items starts on item 1", 5, 1, true, 9, {"Enter"}, 1, kMenuChosen},
  };
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    Menu menu = MenuOf(Numbered(c.count));
    menu.MenuColumns = c.columns;
    menu.MenuEscAllowed = c.escAllowed;
    // choice carries the start in and the answer out. A start of 9 with five items is outside 1 to
    // 5, and the bar then begins on item 1.
    int choice = c.start, result = -1;
    Keys(c.keys);
    RunMenu(menu, true, choice, result);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(term_->Pending(), 0u);
  }
}

TEST_F(MenuTest, TwoColumnsStandSideBySide) {
  Menu menu = MenuOf(Numbered(6));
  menu.MenuColumns = 2;
  int choice = 1, result = -1;
  term_->Script({"Enter"});
  RunMenu(menu, false, choice, result);
  // Items of 8 characters, two columns: box width 2 * 9 + 1 = 19 from column 31.
  int row1 = 0;
  // The row is searched for because this test is about the columns. Six items in two columns make
  // three rows, so item 4 stands beside item 1, nine columns to the right at 33 + 9 = 42.
  for (int row = 1; row <= 25; ++row)
    if (Text(33, row, 8) == "1 Item01") row1 = row;
  // Rows count from 1, so 0 means that the text was not found and the cells below must not be
  // read.
  ASSERT_NE(row1, 0);
  EXPECT_EQ(Text(42, row1, 8), "4 Item04");
  EXPECT_EQ(Text(33, row1 + 2, 8), "3 Item03");
  EXPECT_EQ(Text(42, row1 + 2, 8), "6 Item06");
}

TEST_F(MenuTest, FirstCapitalModeSearchesFromTheCurrentItem) {
  struct Case {
    int start;
    const char* key;
    int choice;
    int result;
  };
  // The search begins with the current item and wraps. From 2, "a" finds Alpha at once; from 3 it
  // goes on to Another, not back to Alpha; from 4, "b" wraps round to the capital in "beta Big".
  // "exit" has no capital and cannot be reached this way.
  const Case cases[] = {
      {2, "a", 2, kMenuChosen},
      {3, "a", 4, kMenuChosen},
      {4, "b", 3, kMenuChosen},
      {1, "z", 1, kMenuEscaped},  // no match: the bar stays, ESC then ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    SetUp();
    Menu menu = MenuOf({"exit", "Alpha", "beta Big", "Another"}, kHotKeysFirstCapital);
    int choice = c.start, result = -1;
    term_->Script({c.key});
    // A matching letter ends the menu by itself, so Esc is queued only where nothing matches.
    if (c.result == kMenuEscaped) term_->Script({"Esc"});
    RunMenu(menu, false, choice, result);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(result, c.result);
  }
  // The hot letter of an item off the bar stands out in the bar colour.
  SetUp();
  Menu menu = MenuOf({"exit", "Alpha", "beta Big", "Another"}, kHotKeysFirstCapital);
  int choice = 1, result = -1;
  term_->Script({"Esc"});
  RunMenu(menu, false, choice, result);
  int row = 0, column = 0;
  // Eight characters from column 72 end at 79, which keeps the search inside the row.
  for (int r = 1; r <= 25 && row == 0; ++r)
    for (int col = 1; col <= 72; ++col)
      if (Text(col, r, 8) == "beta Big") row = r, column = col;
  ASSERT_NE(row, 0);
  // The B is the sixth character, hence column + 5. The bar is on item 1, so this row shows the
  // colours of an item off the bar, with only the capital picked out.
  EXPECT_EQ(Attr(column + 5, row), MakeAttr(14, 3));
  EXPECT_EQ(Attr(column, row), MakeAttr(0, 3));
}

TEST_F(MenuTest, HookSeesEveryKeyAndCanEndTheMenu) {
  Menu menu = MenuOf(Numbered(5));
  std::vector<int> seen;
  // The hook gets the key before the menu acts on it and may replace it. Both x keys become Down,
  // so current is 1, then 2, then 3 when F1 arrives.
  menu.MenuHook = [&seen](uint8_t& key, int current, int& result) {
    seen.push_back(current);
    if (key == 'x') key = keys::kDown;
    if (key == keys::kF1) {
      // Clearing the key and setting a result ends the run with that result, while the bar stays
      // on item 3.
      key = 0;
      result = 7;
    }
  };
  int choice = 1, result = -1;
  term_->Script({"x", "x", "F1", "Enter"});
  RunMenu(menu, true, choice, result);
  EXPECT_EQ(seen, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(choice, 3);
  EXPECT_EQ(result, 7);
  // Enter is left in the queue, which shows that the menu read nothing after F1.
  EXPECT_EQ(term_->Pending(), 1u);
}

TEST_F(MenuTest, CallerRecordIsNotChanged) {
  Menu menu = MenuOf(Numbered(10), kHotKeysDigits);
  // Ten items in digit mode are shown with letters, zero columns cannot be laid out, and the box
  // position has to be worked out. Each of these tempts RunMenu to write a corrected value back
  // into the caller's record.
  menu.MenuColumns = 0;
  menu.MenuTitle = "Title";
  const Menu before = menu;
  int choice = 1, result = -1;
  term_->Script({"Enter"});
  RunMenu(menu, true, choice, result);
  EXPECT_EQ(menu.MenuItems, before.MenuItems);
  EXPECT_EQ(menu.MenuCount, before.MenuCount);
  EXPECT_EQ(menu.MenuColumns, 0);
  EXPECT_EQ(menu.MenuHotKeys, kHotKeysDigits);
  EXPECT_EQ(menu.MenuLeft, 0);
  EXPECT_EQ(menu.MenuTop, 0);
  EXPECT_EQ(menu.MenuTitle, "Title");
}

TEST_F(MenuTest, TitleSubtitleAndSeparator) {
  Menu menu = MenuOf({"Export", "Import", "Quit"});
  menu.MenuTitle = "Choose";
  menu.MenuSubtitle = "sub";
  int choice = 1, result = -1;
  term_->Script({"Enter"});
  RunMenu(menu, false, choice, result);
  // Four header lines (title, subtitle, separator, frame 5): box 36..46 on
  // rows 9..17; items from row 14.
  EXPECT_EQ(Ch(36, 9), 223);
  EXPECT_EQ(Attr(36, 9), MakeAttr(9, 3));
  // Header lines are centred in the 11 columns: 36 + (11 - 6) / 2 = 38 for "Choose" and 36 + (11 -
  // 3) / 2 = 40 for "sub".
  EXPECT_EQ(Text(38, 10, 6), "Choose");
  EXPECT_EQ(Attr(38, 10), MakeAttr(15, 3));
  EXPECT_EQ(Text(40, 11, 3), "sub");
  EXPECT_EQ(Text(36, 12, 11), std::string(11, static_cast<char>(196)));
  EXPECT_EQ(Attr(36, 12), MakeAttr(12, 3));
  EXPECT_EQ(Text(38, 14, 8), "1 Export");
  // Shorter items are padded to the width of the longest, so "Quit" gets two blanks.
  EXPECT_EQ(Text(38, 16, 8), "3 Quit  ");
  EXPECT_EQ(Attr(46, 17), MakeAttr(0, 3));
  EXPECT_NE(Attr(46, 18), MakeAttr(0, 3));
}

TEST_F(MenuTest, ItemPositionFollowsFrameAndMargin) {
  struct Case {
    uint8_t frame;
    uint8_t margin;
    int column, row;  // of item 1's text
  };
  // Without a frame the text moves one column left and one row up. Frame 5 with margin 2 puts it
  // in the same place as frame 1 with margin 0.
  const Case cases[] = {{1, 0, 38, 13}, {0, 0, 37, 12}, {5, 2, 38, 13}};
  for (const Case& c : cases) {
    // Frame and margin become one number in the trace: frame 5 with margin 2 shows as 52.
    SCOPED_TRACE(static_cast<int>(c.frame) * 10 + c.margin);
    SetUp();
    Menu menu = MenuOf({"Export", "Import", "Quit"});
    menu.MenuFrame = c.frame;
    menu.MenuMargin = c.margin;
    int choice = 1, result = -1;
    term_->Script({"Enter"});
    RunMenu(menu, false, choice, result);
    EXPECT_EQ(Text(c.column, c.row, 8), "1 Export");
    EXPECT_EQ(Text(c.column, c.row + 1, 8), "2 Import");
  }
}

TEST_F(MenuTest, TooManyRowsAreCutToTheScreen) {
  Menu menu = MenuOf(Numbered(26));
  int choice = 1, result = -1;
  SnapshotAtFirstKey();
  term_->Script({"End", "Enter"});
  RunMenu(menu, true, choice, result);
  // End goes to the last item that fits, 21, and not to 26. More than ten items get letters, and U
  // is the twenty-first.
  EXPECT_EQ(choice, 21);
  std::string screen = SnapshotText();
  EXPECT_NE(screen.find("U Item21"), std::string::npos);
  EXPECT_EQ(screen.find("Item22"), std::string::npos);
}

TEST_F(MenuTest, LongItemsAreCutToTheScreenWidth) {
  std::string wide(45, 'w');
  Menu menu = MenuOf({wide, wide, wide}, kHotKeysNone);
  menu.MenuColumns = 3;
  int choice = 1, result = -1;
  term_->Script({"Enter"});
  RunMenu(menu, false, choice, result);
  // 3 x 46 columns do not fit and 3 x 43 do not either: the columns drop to
  // one and the box stays on the screen.
  std::string row;
  for (int r = 1; r <= 25; ++r) {
    std::string text = Text(1, r, 80);
    if (text.find(wide) != std::string::npos) row = text;
  }
  EXPECT_FALSE(row.empty());
  // The item followed by a blank and another "w" would mean that a second column still stands
  // beside the first.
  EXPECT_EQ(row.find(wide + " " + wide.substr(0, 1)), std::string::npos);
}

TEST_F(MenuTest, MonochromeDefaults) {
  // SetUp has started a colour terminal. The monochrome one has to be in place before
  // ResetToolkit, and both before MenuDefaults picks its colours.
  platform::UseHeadless(false);
  ResetToolkit();
  Menu menu;
  MenuDefaults(menu);
  const MenuColourSet& c = menu.MenuColours;
  EXPECT_EQ((std::vector<int>{c.barFg, c.barBg, c.itemFg, c.itemBg, c.markerFg, c.separatorFg,
                              c.titleFg}),
            (std::vector<int>{7, 0, 0, 7, 15, 15, 0}));
  EXPECT_EQ(menu.MenuFrame, 5);
  EXPECT_EQ(menu.MenuHotKeys, kHotKeysDigits);
  EXPECT_TRUE(menu.MenuEscAllowed);
}

}  // namespace
}  // namespace tui
