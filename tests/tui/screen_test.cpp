/*
 * Checks the drawing, popup, screen-slot and cursor functions by reading back the cells they leave
 * on a headless 80 by 25 display. The fixture starts the toolkit afresh for each test, which
 * matters because the popup stack, the slots and the colour settings are shared state. Many tests
 * first fill the display with a pattern, copy the cells, draw, and compare with the copy, so that
 * a cell changed by mistake is noticed. Columns and rows count from 1, and cell (column, row) has
 * the index (row - 1) * 80 + column - 1.
 */
#include "tui/screen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit_fixture.h"

namespace {

using platform::Cell;
using tui::MakeAttr;

class ScreenTest : public ToolkitTest {
 protected:
  // Every cell gets its own character and attribute, so any stray write or
  // a wrong restore shows.
  void FillWithPattern() {
    // The pair of character and attribute would repeat only after 5760 cells, the least common
    // multiple of 90 and 128, and the display has 2000. The characters run from 33 to 122, so no
    // pattern cell looks like a blank or a line-drawing character.
    for (size_t i = 0; i < Grid().cells.size(); ++i)
      Grid().cells[i] = Cell{static_cast<uint8_t>('!' + i % 90), static_cast<uint8_t>(i % 128)};
  }
  static uint8_t Char(int column, int row) { return tui::ReadCell(column, row).ch; }
  static uint8_t Attr(int column, int row) { return tui::ReadCell(column, row).attr; }
};

TEST_F(ScreenTest, MakeAttrCombinesForegroundAndBackground) {
  // The background goes into the high four bits and the foreground into the low four: blue 1 and
  // yellow 14 give 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(MakeAttr(tui::Yellow, tui::Blue), 0x1E);
  EXPECT_EQ(MakeAttr(tui::White, tui::Black), 0x0F);
  EXPECT_EQ(MakeAttr(tui::White, 9), 0x9F);  // background 8-15 sets the blink bit
}

TEST_F(ScreenTest, FrameStylesDrawTheirCharacters) {
  struct Case {
    int style;
    std::vector<uint8_t>
        chars;  // top-left, top-right, bottom-left, bottom-right, horizontal, vertical
  };
  // Style 3 joins single horizontal with double vertical lines, and style 4 the reverse. An
  // unknown style such as 99 gets the plus signs of style 5.
  const Case cases[] = {
      {0, {32, 32, 32, 32, 32, 32}},       {1, {218, 191, 192, 217, 196, 179}},
      {2, {201, 187, 200, 188, 205, 186}}, {3, {214, 183, 211, 189, 196, 186}},
      {4, {213, 184, 212, 190, 205, 179}}, {5, {43, 43, 43, 43, 45, 124}},
      {99, {43, 43, 43, 43, 45, 124}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    FillWithPattern();
    // Read before the frame is drawn, since the check is that DrawFrame leaves the cells inside it
    // alone.
    Cell inside = tui::ReadCell(12, 4);
    tui::DrawFrame(10, 3, 15, 6, tui::White, tui::Red, c.style);
    EXPECT_EQ(Char(10, 3), c.chars[0]);
    EXPECT_EQ(Char(15, 3), c.chars[1]);
    EXPECT_EQ(Char(10, 6), c.chars[2]);
    EXPECT_EQ(Char(15, 6), c.chars[3]);
    // The corners are at columns 10 and 15, so the edges between them are columns 11 to 14 and,
    // below, rows 4 and 5.
    for (int column = 11; column <= 14; ++column) {
      EXPECT_EQ(Char(column, 3), c.chars[4]);
      EXPECT_EQ(Char(column, 6), c.chars[4]);
    }
    for (int row = 4; row <= 5; ++row) {
      EXPECT_EQ(Char(10, row), c.chars[5]);
      EXPECT_EQ(Char(15, row), c.chars[5]);
    }
    EXPECT_EQ(Attr(15, 6), MakeAttr(tui::White, tui::Red));
    EXPECT_EQ(tui::ReadCell(12, 4), inside);  // the interior is untouched
  }
}

TEST_F(ScreenTest, DrawBoxFillsTheInterior) {
  FillWithPattern();
  tui::DrawBox(10, 3, 15, 6, tui::White, tui::Blue, 1);
  // The pattern holds no blanks, so four blanks in the first inner row can only come from the box.
  EXPECT_EQ(tui::ReadText(11, 14, 4), "    ");
  EXPECT_EQ(Attr(12, 5), MakeAttr(tui::White, tui::Blue));
  EXPECT_EQ(Char(10, 4), 179);
}

TEST_F(ScreenTest, LineStylesDrawTheirCharacters) {
  struct Case {
    int style;
    uint8_t horizontal, vertical;
  };
  // Styles 6 and 8 draw the lines of 1, and 7 and 9 those of 2. Numbers without a style of their
  // own are drawn as the character with that code, so 5 gives character 5 here although it means
  // plus signs for a frame.
  const Case cases[] = {{0, 32, 32},     {1, 196, 179},  {6, 196, 179}, {8, 196, 179},
                        {3, 196, 186},   {4, 205, 179},  {2, 205, 186}, {7, 205, 186},
                        {9, 205, 186},   {10, 45, 124},  {5, 5, 5},     {11, 11, 11},
                        {'*', '*', '*'}, {255, 255, 255}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // The two lines do not touch: row 2 for the one, column 10 from row 4 down for the other. Each
    // case overwrites the cells of the case before.
    tui::DrawHLine(3, 5, 2, tui::White, tui::Black, c.style);
    tui::DrawVLine(10, 4, 6, tui::White, tui::Black, c.style);
    EXPECT_EQ(tui::ReadText(3, 5, 2), std::string(3, static_cast<char>(c.horizontal)));
    for (int row = 4; row <= 6; ++row) EXPECT_EQ(Char(10, row), c.vertical);
  }
}

TEST_F(ScreenTest, LinesRunRightwardsAndDownwardsWhateverTheOrder) {
  // Only the distance counts when the ends are reversed: 10 to 7 is four cells, drawn at 10 to 13
  // and not at 7 to 10. The vertical line differs, for it covers the rows between its ends in
  // either order.
  tui::DrawHLine(10, 7, 1, tui::White, tui::Black, 10);  // 4 cells from column 10
  EXPECT_EQ(tui::ReadText(9, 14, 1), " ---- ");
  tui::DrawVLine(5, 8, 6, tui::White, tui::Black, 10);  // rows 6 to 8
  EXPECT_EQ(Char(5, 5), ' ');
  EXPECT_EQ(Char(5, 6), '|');
  EXPECT_EQ(Char(5, 8), '|');
  EXPECT_EQ(Char(5, 9), ' ');
}

TEST_F(ScreenTest, WriteTextGoesOnInTheNextRowAndStopsAtTheLastCell) {
  // Columns 78 to 80 take "abc", and "de" goes on at column 1 of row 4 with the same attribute.
  tui::WriteText(78, 3, tui::White, tui::Blue, "abcde");
  EXPECT_EQ(tui::ReadText(78, 80, 3), "abc");
  EXPECT_EQ(tui::ReadText(1, 3, 4), "de ");
  EXPECT_EQ(Attr(2, 4), MakeAttr(tui::White, tui::Blue));
  // Two cells are left on the display, so "z" is dropped. The blank at the top left shows that it
  // did not wrap round to row 1.
  tui::WriteText(79, 25, tui::White, tui::Blue, "xyz");
  EXPECT_EQ(tui::ReadText(79, 80, 25), "xy");
  EXPECT_EQ(tui::ReadText(1, 1, 1), " ");
}

TEST_F(ScreenTest, WriteCenteredPlacesTextInTheSpan) {
  struct Case {
    int left, right;
    std::string text;
    int expectedColumn;
  };
  const Case cases[] = {
      {1, 80, "abcd", 39},       // 1 + (80 - 4) div 2
      {10, 20, "abc", 14},       // 10 + (11 - 3) div 2
      {10, 12, "abc", 10},       // as long as the span
      {10, 12, "abcdefgh", 10},  // longer: starts at the left column
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Clears what the case before has written, since its text could otherwise stand where this one
    // is looked for.
    Grid() = platform::ScreenGrid{};
    tui::WriteCentered(c.left, c.right, 5, tui::White, tui::Black, c.text);
    EXPECT_EQ(
        tui::ReadText(c.expectedColumn, c.expectedColumn + static_cast<int>(c.text.size()) - 1, 5),
        c.text);
    // Without this check a text written once too often, further to the left, would go unnoticed.
    EXPECT_EQ(Char(c.expectedColumn - 1, 5), ' ');
  }
}

TEST_F(ScreenTest, WriteVerticalStopsAtRow25) {
  tui::WriteVertical(7, 20, tui::White, tui::Black, "ABCDEFGHIJ");
  std::string column;
  // Rows 20 to 25 are six rows and take A to F; the remaining four letters are dropped.
  for (int row = 20; row <= 25; ++row) column += static_cast<char>(Char(7, row));
  EXPECT_EQ(column, "ABCDEF");
  // Nothing spills into the top of the screen.
  for (int row = 1; row < 20; ++row) EXPECT_EQ(Char(7, row), ' ');
}

TEST_F(ScreenTest, FillRectStopsAtColumn80AndIgnoresAnEmptyRowRange) {
  FillWithPattern();
  Cell nextRowStart = tui::ReadCell(1, 3);
  // Columns 75 to 80 are filled and the rest is cut off. In the row-by-row cell array a column 81
  // would be column 1 of the next row, which is why that cell is compared.
  tui::FillRect(75, 2, 95, 2, tui::White, tui::Blue);
  EXPECT_EQ(tui::ReadText(75, 80, 2), "      ");
  EXPECT_EQ(Attr(80, 2), MakeAttr(tui::White, tui::Blue));
  EXPECT_EQ(tui::ReadCell(1, 3), nextRowStart);

  auto before = Grid().cells;
  // A top row below the bottom row means nothing to fill; the two are not swapped.
  tui::FillRect(1, 10, 20, 9, tui::White, tui::Blue);
  EXPECT_EQ(Grid().cells, before);
}

TEST_F(ScreenTest, PaintAttrKeepsTheCharacters) {
  tui::WriteText(5, 5, tui::White, tui::Black, "hello");
  // Columns 5 to 7 hold "hel". The second "l" at column 8 must keep its old colours.
  tui::PaintAttr(5, 5, 7, 5, tui::Black, tui::Cyan);
  EXPECT_EQ(tui::ReadText(5, 9, 5), "hello");
  EXPECT_EQ(Attr(7, 5), MakeAttr(tui::Black, tui::Cyan));
  EXPECT_EQ(Attr(8, 5), MakeAttr(tui::White, tui::Black));
}

TEST_F(ScreenTest, SaveRectAndRestoreRectRoundTrip) {
  FillWithPattern();
  auto before = Grid().cells;
  std::vector<Cell> saved = tui::SaveRect(3, 4, 8, 6);
  // Six columns by three rows make 18 cells. The size is asserted before saved[6], the first cell
  // of the second row, is read.
  ASSERT_EQ(saved.size(), 18u);
  EXPECT_EQ(saved[6], tui::ReadCell(3, 5));  // row by row
  tui::FillRect(1, 1, 80, 25, tui::White, tui::Black);
  tui::RestoreRect(3, 4, 8, 6, saved);
  EXPECT_EQ(tui::ReadCell(8, 6), before[(6 - 1) * 80 + 7]);
  // Column 9 is just outside the saved area, so it keeps the blank from FillRect.
  EXPECT_EQ(tui::ReadCell(9, 6).ch, ' ');
}

TEST_F(ScreenTest, PopupWithShadowSavesAndRestoresEverythingItCovers) {
  FillWithPattern();
  // InitScreen sets this colour to 0, so another one shows that the shadow really takes its colour
  // from here.
  tui::Screen().shadowColour = tui::DarkGray;
  auto before = Grid().cells;
  tui::MoveCursor(33, 12);
  tui::CursorBlock();
  platform::CursorState cursorBefore = Grid().cursor;

  tui::OpenPopup(10, 5, 20, 10, tui::White, tui::Blue, 6);  // single frame with shadow
  EXPECT_EQ(Char(10, 5), 218);
  EXPECT_EQ(Char(20, 10), 217);
  EXPECT_EQ(tui::ReadText(11, 19, 7), std::string(9, ' '));
  uint8_t shadow = MakeAttr(tui::DarkGray, tui::Black);
  // The shadow lies one column to the right and one row down: column 21 from row 6, and row 11
  // from column 11. The popup therefore changes columns 10 to 21 and rows 5 to 11, and all of that
  // has to be saved.
  for (int row = 6; row <= 10; ++row) {
    EXPECT_EQ(Char(21, row), 219);
    EXPECT_EQ(Attr(21, row), shadow);
  }
  for (int column = 11; column <= 21; ++column) EXPECT_EQ(Char(column, 11), 219);
  EXPECT_EQ(tui::ReadCell(21, 5), before[(5 - 1) * 80 + 20]);   // beside the top row: no shadow
  EXPECT_EQ(tui::ReadCell(10, 11), before[(11 - 1) * 80 + 9]);  // below the left column: no shadow
  EXPECT_EQ(tui::PopupDepth(), 1);

  // The cursor is moved and hidden so that ClosePopup has something to put back; otherwise the
  // comparison would prove nothing.
  tui::MoveCursor(1, 1);
  tui::CursorHidden();
  tui::ClosePopup();
  EXPECT_EQ(Grid().cells, before);
  EXPECT_EQ(Grid().cursor, cursorBefore);
  EXPECT_EQ(tui::PopupDepth(), 0);
}

TEST_F(ScreenTest, ShadowStyleAtColumn80DrawsThePlusSignFrameWithoutShadow) {
  FillWithPattern();
  auto before = Grid().cells;
  // A shadow would need column 81. The popup then goes without one and takes the plus-sign frame
  // in place of its own style.
  tui::OpenPopup(60, 5, 80, 8, tui::White, tui::Blue, 7);
  EXPECT_EQ(Char(60, 5), '+');
  EXPECT_EQ(Char(80, 8), '+');
  EXPECT_EQ(Char(70, 5), '-');
  EXPECT_EQ(Char(60, 6), '|');
  EXPECT_EQ(tui::ReadCell(61, 9), before[(9 - 1) * 80 + 60]);  // no shadow row
  EXPECT_EQ(tui::ReadCell(1, 6), before[(6 - 1) * 80]);        // nothing wraps to column 1
  tui::ClosePopup();
  EXPECT_EQ(Grid().cells, before);
}

TEST_F(ScreenTest, ShadowStyle5HasASpaceFrame) {
  // For a popup, 5 means a blank frame with a shadow, while DrawFrame draws plus signs for the
  // same number.
  tui::OpenPopup(10, 5, 20, 10, tui::White, tui::Blue, 5);
  EXPECT_EQ(Char(10, 5), ' ');
  EXPECT_EQ(Attr(10, 5), MakeAttr(tui::White, tui::Blue));
  EXPECT_EQ(Char(21, 6), 219);
  tui::ClosePopup();
}

TEST_F(ScreenTest, NestedPopupsCloseInReverseOrder) {
  FillWithPattern();
  auto before = Grid().cells;
  tui::OpenPopup(5, 5, 30, 15, tui::White, tui::Blue, 1);
  auto withFirst = Grid().cells;
  // The second popup covers part of the first and also reaches beyond it. Its saved area holds
  // cells of the first, so closing in the reverse order is what brings both states back.
  tui::OpenPopup(10, 8, 40, 12, tui::Yellow, tui::Red, 7);
  tui::ClosePopup();
  EXPECT_EQ(Grid().cells, withFirst);
  tui::ClosePopup();
  EXPECT_EQ(Grid().cells, before);
}

TEST_F(ScreenTest, ClosePopupWithoutPopupChangesNothing) {
  FillWithPattern();
  tui::MoveCursor(9, 9);
  auto before = Grid();
  tui::ClosePopup();
  EXPECT_EQ(Grid().cells, before.cells);
  EXPECT_EQ(Grid().cursor, before.cursor);
}

TEST_F(ScreenTest, AnEleventhPopupIsDrawnButNotSaved) {
  FillWithPattern();
  auto before = Grid().cells;
  // Each popup is six columns wide and starts seven after the last, so they do not overlap; the
  // tenth covers columns 64 to 69. These ten fill the popup stack.
  for (int i = 0; i < 10; ++i) tui::OpenPopup(1 + 7 * i, 2, 6 + 7 * i, 4, tui::White, tui::Blue, 1);
  tui::OpenPopup(10, 20, 30, 22, tui::White, tui::Red, 2);
  EXPECT_EQ(tui::PopupDepth(), 10);
  auto eleventh = tui::SaveRect(10, 20, 30, 22);

  tui::ClosePopup();  // restores the tenth popup's area
  // The eleventh popup has no entry on the stack, so the first close belongs to the tenth, whose
  // corner was at column 64.
  EXPECT_EQ(tui::ReadCell(64, 2), before[(2 - 1) * 80 + 63]);
  EXPECT_EQ(Char(57, 2), 218);  // the ninth is still open
  // Nine popups are still open. The three extra calls meet an empty stack and must do nothing.
  for (int i = 0; i < 12; ++i) tui::ClosePopup();
  EXPECT_EQ(tui::PopupDepth(), 0);
  // Only rows 1 to 19 can match the old picture, because the eleventh popup still stands on rows
  // 20 to 22.
  EXPECT_EQ(tui::SaveRect(1, 1, 80, 19),
            std::vector<Cell>(before.begin(), before.begin() + 19 * 80));
  EXPECT_EQ(tui::SaveRect(10, 20, 30, 22), eleventh);  // never saved, so never removed
}

TEST_F(ScreenTest, PopupGuardClosesOnLeavingScope) {
  FillWithPattern();
  auto before = Grid().cells;
  {
    tui::PopupGuard popup(10, 5, 20, 10, tui::White, tui::Blue, 6);
    EXPECT_EQ(tui::PopupDepth(), 1);
  }
  EXPECT_EQ(Grid().cells, before);
}

TEST_F(ScreenTest, ScreenSlotsSaveRestoreAndDiscard) {
  FillWithPattern();
  auto before = Grid().cells;
  tui::MoveCursor(4, 5);
  tui::SaveScreen(3);
  tui::FillRect(1, 1, 80, 25, tui::White, tui::Black);
  tui::MoveCursor(1, 1);
  // A slot holds the cursor as well as the cells, and restoring does not need the slot to be the
  // latest one saved.
  tui::RestoreScreen(3);
  EXPECT_EQ(Grid().cells, before);
  EXPECT_EQ(tui::GetCursor().column, 4);
  EXPECT_EQ(tui::GetCursor().row, 5);

  tui::DiscardScreen(3);
  tui::FillRect(1, 1, 80, 25, tui::White, tui::Black);
  auto cleared = Grid().cells;
  tui::RestoreScreen(3);  // empty slot: nothing happens
  tui::RestoreScreen(4);
  // Slots are numbered from 1 to 10. Calls with 0 and 11 are ignored.
  tui::SaveScreen(0);  // no such slots
  tui::SaveScreen(11);
  EXPECT_EQ(Grid().cells, cleared);
}

TEST_F(ScreenTest, CursorPresetsFollowTheAdapter) {
  struct Case {
    void (*preset)();
    int colourStart, colourEnd, monoStart, monoEnd;
  };
  // The shapes are first and last scan lines. A block runs from 0 to 7 on a colour adapter and
  // from 0 to 13 on a monochrome one, and the normal cursor is the last two lines of each.
  const Case cases[] = {{tui::CursorNormal, 6, 7, 12, 13},
                        {tui::CursorHalf, 4, 7, 8, 13},
                        {tui::CursorBlock, 0, 7, 0, 13},
                        {tui::CursorHidden, 0, 0, 0, 0}};
  for (bool colour : {true, false}) {
    // The toolkit is restarted for each adapter so that the presets choose their lines for the new
    // one.
    StartToolkit(colour);
    for (const Case& c : cases) {
      c.preset();
      tui::CursorInfo cursor = tui::GetCursor();
      EXPECT_EQ(cursor.start, colour ? c.colourStart : c.monoStart);
      EXPECT_EQ(cursor.end, colour ? c.colourEnd : c.monoEnd);
    }
  }
  // Start and end both 0 mean no cursor at all, not a cursor of one line.
  tui::SetCursorShape(0, 0);
  EXPECT_TRUE(Grid().cursor.Hidden());
}

TEST_F(ScreenTest, DetectVideoAndIsColour) {
  EXPECT_TRUE(tui::IsColour());
  tui::Screen().monoForced = true;
  EXPECT_FALSE(tui::IsColour());
  EXPECT_FALSE(tui::Screen().monoBuffer);  // forcing mono keeps the colour buffer's cursor shapes

  StartToolkit(false);
  EXPECT_TRUE(tui::Screen().monoBuffer);
  EXPECT_FALSE(tui::IsColour());

  // The terminal itself is in colour here, so monoBuffer can only come from the variable. Each
  // change of NO_COLOR is followed by StartToolkit so that the display is detected again.
  setenv("NO_COLOR", "1", 1);
  StartToolkit(true);
  EXPECT_TRUE(tui::Screen().monoBuffer);
  setenv("NO_COLOR", "", 1);  // an empty value does not count
  StartToolkit(true);
  EXPECT_TRUE(tui::IsColour());
  unsetenv("NO_COLOR");
}

TEST_F(ScreenTest, InitScreenEmptiesThePopupStackAndSlots) {
  tui::SaveScreen(1);  // the blank screen
  tui::OpenPopup(10, 5, 20, 10, tui::White, tui::Blue, 1);
  tui::Screen().shadowColour = tui::Red;
  tui::InitScreen();
  EXPECT_EQ(tui::PopupDepth(), 0);
  EXPECT_EQ(tui::Screen().shadowColour, 0);
  // Taken after InitScreen, so that what is compared is the effect of the next two calls alone. A
  // slot or popup that had survived would bring old cells back.
  auto before = Grid().cells;
  tui::RestoreScreen(1);
  tui::ClosePopup();
  EXPECT_EQ(Grid().cells, before);
}

}  // namespace
