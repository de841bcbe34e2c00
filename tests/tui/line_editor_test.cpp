/*
 * Drives the line editor and the prompts built on it with scripted keys, then checks the returned
 * value and the cells left on the screen. Most tests are tables: a row gives the start value, the
 * keys and the expected result, and the loop restarts the toolkit where options or screen contents
 * must not carry over. Option changes go in after that restart and before the edit, since the
 * editor reads them from shared state. EditField is tested first on its own, then PromptLabel,
 * which works out where the field goes, and then the Ask functions, which show a label and edit a
 * value in one call.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "toolkit_fixture.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace {

using tui::LineEditor;
using tui::MakeAttr;

// Shown in the unused positions of a field unless options.fillChar is changed. It is a char so
// that it can be joined to the strings Row returns.
constexpr char kFill = static_cast<char>(250);
constexpr char kMask = static_cast<char>(15);

class LineEditorTest : public ToolkitTest {
 protected:
  void Script(std::initializer_list<std::string_view> keys) { Term().Script(keys); }
  // Both columns are included, so Row(10, 14, 4) returns five characters.
  static std::string Row(int x1, int x2, int row) { return tui::ReadText(x1, x2, row); }
};

// One edit: the field starts with initial, the keys are played, and the caller's string must then
// equal expected.
struct EditCase {
  const char* name;
  int kind;
  int width;
  std::string initial;
  // An entry is either a key name such as Enter or plain text that is typed character by
  // character.
  std::vector<std::string_view> keys;
  std::string expected;
  // Changes the editor options for this case alone; null leaves the defaults.
  std::function<void(tui::LineEditorOptions&)> options = nullptr;
};

TEST_F(LineEditorTest, EditFieldKeysKindsAndOptions) {
  // Unless an option says otherwise, the cursor starts after the text in overwrite mode, and in a
  // full field it is held on the last position. With width 3 and "abc", x gives "abx" and y then
  // replaces the x, giving "aby". The decimal row shows the filtering: "-1.2.3-" keeps the sign at
  // position 1 and the first point, and drops the second point and the last minus, leaving
  // "-1.23".
  const EditCase cases[] = {
      {"typing appends", tui::kKindText, 10, "ab", {"cd", "Enter"}, "abcd"},
      {"overwrite at the last position of a full field stays there",
       tui::kKindText,
       3,
       "abc",
       {"x", "y", "Enter"},
       "aby"},
      {"insert into a full field does nothing",
       tui::kKindText,
       3,
       "abc",
       {"Home", "Ins", "x", "Enter"},
       "abc"},
      {"insert moves the rest right",
       tui::kKindText,
       5,
       "ac",
       {"Home", "Right", "Ins", "b", "Enter"},
       "abc"},
      {"overwrite replaces under the cursor",
       tui::kKindText,
       5,
       "abc",
       {"Home", "Right", "X", "Enter"},
       "aXc"},
      {"right stops after the text",
       tui::kKindText,
       6,
       "ab",
       {"Home", "Right", "Right", "Right", "Right", "X", "Enter"},
       "abX"},
      {"left stops at position 1",
       tui::kKindText,
       6,
       "ab",
       {"Left", "Left", "Left", "Left", "X", "Enter"},
       "Xb"},
      {"end goes after the text", tui::kKindText, 6, "ab", {"Home", "End", "c", "Enter"}, "abc"},
      {"backspace deletes before the cursor",
       tui::kKindText,
       6,
       "abc",
       {"Backspace", "Enter"},
       "ab"},
      {"backspace at position 1 does nothing",
       tui::kKindText,
       6,
       "abc",
       {"Home", "Backspace", "Enter"},
       "abc"},
      {"del deletes under the cursor", tui::kKindText, 6, "abc", {"Home", "Del", "Enter"}, "bc"},
      {"del after the text does nothing", tui::kKindText, 6, "abc", {"Del", "Enter"}, "abc"},
      {"alt-d clears the field", tui::kKindText, 6, "abc", {"Alt-D", "x", "Enter"}, "x"},
      {"text takes punctuation and signs",
       tui::kKindText,
       20,
       "",
       {"a1 !*,/:@[`{~+-.", "Enter"},
       "a1 !*,/:@[`{~+-."},
      {"text ignores control characters", tui::kKindText, 10, "", {"a", "Tab", "b", "Enter"}, "ab"},
      {"typed accented letters are ignored, not taken for keys",
       tui::kKindText,
       10,
       "ab",
       {"\xc3\xa4", "\xc3\xa0", "\xc3\xa9", "c", "Enter"},
       "abc"},
      {"upper-case kind", tui::kKindUpper, 10, "", {"abC1", "Enter"}, "ABC1"},
      {"yes/no takes y and ends", tui::kKindYesNo, 1, "N", {"y"}, "Y"},
      {"yes/no ignores other letters", tui::kKindYesNo, 1, "Y", {"x", "1", "n"}, "N"},
      {"yes/no ignores ins", tui::kKindYesNo, 1, "N", {"Ins", "y"}, "Y"},
      {"letters kind", tui::kKindLetters, 10, "", {"a1b c!", "Enter"}, "ab c"},
      {"signed number takes a sign at position 1 only",
       tui::kKindSigned,
       10,
       "",
       {"-1-2+", "Enter"},
       "-12"},
      {"second signed kind", tui::kKindSigned2, 10, "", {"+7a", "Enter"}, "+7"},
      {"decimal takes one point", tui::kKindDecimal, 10, "", {"-1.2.3-", "Enter"}, "-1.23"},
      {"unsigned number takes digits only", tui::kKindUnsigned, 10, "", {"-12a.3", "Enter"}, "123"},
      {"masked text is stored as typed", tui::kKindMasked, 10, "", {"Se cret", "Enter"}, "Se cret"},
      {"the caller's text is cut to the width", tui::kKindText, 3, "abcdef", {"Enter"}, "abc"},
      {"esc keeps the caller's text", tui::kKindText, 10, "old", {"new", "Esc"}, "old"},
      {"esc not allowed is ignored",
       tui::kKindText,
       10,
       "ab",
       {"Esc", "c", "Enter"},
       "abc",
       [](auto& o) { o.escAllowed = false; }},
      {"cursor at start",
       tui::kKindText,
       10,
       "abc",
       {"X", "Enter"},
       "Xbc",
       [](auto& o) { o.cursorAtStart = true; }},
      {"insert by default",
       tui::kKindText,
       10,
       "bc",
       {"a", "Enter"},
       "abc",
       [](auto& o) { o.cursorAtStart = o.insertDefault = true; }},
      {"clear on first key",
       tui::kKindText,
       10,
       "old",
       {"n", "Enter"},
       "n",
       [](auto& o) { o.clearOnFirstKey = true; }},
      {"clear on first key only for the first key",
       tui::kKindText,
       10,
       "old",
       {"End", "x", "Enter"},
       "oldx",
       [](auto& o) { o.clearOnFirstKey = true; }},
      {"clear on first key spares Y",
       tui::kKindUpper,
       10,
       "ab",
       {"y", "Enter"},
       "abY",
       [](auto& o) { o.clearOnFirstKey = true; }},
      {"own terminator stores",
       tui::kKindText,
       10,
       "a",
       {"b", "F10"},
       "ab",
       [](auto& o) {
         // This replaces the whole set of ending keys, so Enter has to be listed again to keep
         // working.
         o.terminatorKeys = {keys::kEnter, keys::F(10)};
       }},
      {"esc as terminator does not store",
       tui::kKindText,
       10,
       "a",
       {"b", "Esc"},
       "a",
       [](auto& o) {
         // Esc now ends the edit as a terminator although escAllowed is off, and the typed b is
         // still not handed back.
         o.terminatorKeys = {keys::kEsc};
         o.escAllowed = false;
       }},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The rows count on default options. "own terminator stores", for instance, gets "ab" only if
    // the cursorAtStart and clearOnFirstKey set by earlier rows are off again.
    StartToolkit(true);
    if (c.options) c.options(LineEditor().options);
    // Script takes an initializer list, which cannot be made from a vector, so the keys are queued
    // one at a time.
    for (std::string_view key : c.keys) Term().Script({key});
    std::string text = c.initial;
    tui::EditField(5, 3, c.width, tui::White, tui::Blue, c.kind, text);
    EXPECT_EQ(text, c.expected);
    // An empty queue proves that the edit ended on the last key and not before. The yes/no rows
    // depend on this, as they end on the letter without Enter.
    EXPECT_EQ(Term().Pending(), 0u);
  }
}

TEST_F(LineEditorTest, LastKeyTellsWhichKeyEndedTheEdit) {
  struct Case {
    int kind;
    std::string_view key;
    uint8_t lastKey;
  };
  // The yes/no kind ends on the letter itself, and LastKey reports it after upper-casing, so n is
  // seen as 'N'.
  const Case cases[] = {{tui::kKindText, "Enter", keys::kEnter},
                        {tui::kKindText, "Esc", keys::kEsc},
                        {tui::kKindYesNo, "n", 'N'}};
  for (const Case& c : cases) {
    Term().Script({c.key});
    std::string text = "Y";
    tui::EditField(1, 1, 1, tui::White, tui::Black, c.kind, text);
    EXPECT_EQ(tui::LastKey(), c.lastKey);
  }
}

TEST_F(LineEditorTest, FieldIsDrawnWithFillCharacterAndRedrawnAfterTheEdit) {
  // Esc leaves at once, so the cells checked below come from drawing the field and not from
  // typing.
  Script({"Esc"});
  std::string text = "ab";
  tui::EditField(10, 4, 5, tui::White, tui::Blue, tui::kKindText, text);
  EXPECT_EQ(Row(10, 14, 4), std::string("ab") + std::string(3, kFill));
  EXPECT_EQ(tui::ReadCell(14, 4).attr, MakeAttr(tui::White, tui::Blue));
  // Column 15 is the first one past the five-wide field and must stay untouched.
  EXPECT_EQ(tui::ReadCell(15, 4).ch, ' ');

  // The typed text fills the field to "abxyz" before Esc, so the check fails if the old value is
  // not drawn again.
  Script({"xyz", "Esc"});  // ESC redraws the old value
  tui::EditField(10, 4, 5, tui::White, tui::Blue, tui::kKindText, text);
  EXPECT_EQ(Row(10, 14, 4), std::string("ab") + std::string(3, kFill));

  LineEditor().options.fillChar = '_';
  Script({"c", "Enter"});
  tui::EditField(10, 4, 5, tui::White, tui::Blue, tui::kKindText, text);
  EXPECT_EQ(Row(10, 14, 4), "abc__");
}

TEST_F(LineEditorTest, MaskedFieldShowsEveryCharacterAsCode15) {
  Script({"pw", "Enter"});
  std::string text;
  tui::EditField(1, 2, 4, tui::White, tui::Blue, tui::kKindMasked, text);
  EXPECT_EQ(text, "pw");
  // Only the screen is masked: the string holds "pw" while the row shows two mask characters and
  // two fill characters.
  EXPECT_EQ(Row(1, 4, 2), std::string(2, kMask) + std::string(2, kFill));
}

TEST_F(LineEditorTest, NumbersAreRedrawnRightAlignedWhenAsked) {
  LineEditor().options.rightJustifyNumbers = true;
  Script({"12", "Enter"});
  std::string number;
  tui::EditField(1, 2, 5, tui::White, tui::Blue, tui::kKindUnsigned, number);
  EXPECT_EQ(Row(1, 5, 2), std::string(3, kFill) + "12");
  // The option is still on here, but a text field stays left-aligned because it applies to number
  // kinds only.
  Script({"ab", "Enter"});
  std::string text;
  tui::EditField(1, 3, 5, tui::White, tui::Blue, tui::kKindText, text);
  EXPECT_EQ(Row(1, 5, 3), std::string("ab") + std::string(3, kFill));
}

TEST_F(LineEditorTest, FieldPositionIsKeptOnTheScreen) {
  struct Case {
    int column, row, width;
    int expectedColumn, expectedRow;
  };
  // A field that would run past column 80 is moved left until it ends there: width 10 at column 75
  // starts at 80 - 10 + 1 = 71. A column or row that is off the screen becomes 1. Width 4 at
  // column 77 ends exactly on column 80 and stays.
  const Case cases[] = {
      {75, 10, 10, 71, 10}, {0, 5, 4, 1, 5},    {81, 5, 4, 1, 5},    {5, 0, 4, 5, 1},
      {5, 26, 4, 5, 1},     {1, 25, 80, 1, 25}, {77, 25, 4, 77, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << "," << c.row);
    StartToolkit(true);
    Script({"Esc"});
    std::string text = "Q";
    tui::EditField(c.column, c.row, c.width, tui::White, tui::Blue, tui::kKindText, text);
    EXPECT_EQ(tui::ReadCell(c.expectedColumn, c.expectedRow).ch, 'Q');
    // Reading the last cell as well shows that the whole field was moved, not just its first
    // character. The cast is needed because cell characters are compared as unsigned values, while
    // a plain char of 250 may be negative.
    EXPECT_EQ(tui::ReadCell(c.expectedColumn + c.width - 1, c.expectedRow).ch,
              c.width == 1 ? 'Q' : static_cast<uint8_t>(kFill));
  }
}

TEST_F(LineEditorTest, CursorShowsTheModeDuringTheEditAndIsRestoredAfter) {
  std::vector<tui::CursorInfo> seen;
  // The idle hook runs while GetKey waits, which makes it the place to look at the cursor in the
  // middle of an edit. Three keys give three entries, each taken before its key is handled.
  tui::Keyboard().idleHook = [&] { seen.push_back(tui::GetCursor()); };
  tui::MoveCursor(40, 20);
  tui::CursorHidden();
  Script({"Right", "Ins", "Enter"});
  std::string text = "abc";
  tui::EditField(10, 5, 8, tui::White, tui::Blue, tui::kKindText, text);
  ASSERT_EQ(seen.size(), 3u);
  // Three characters from column 10 put the cursor on 10 + 3 = 13.
  EXPECT_EQ(seen[0].column, 13);  // after the text
  EXPECT_EQ(seen[0].row, 5);
  EXPECT_EQ(seen[0].start, 6);  // overwrite: normal cursor
  // Entry 2 is recorded while waiting for Enter, so it is the first one that shows the effect of
  // Ins.
  EXPECT_EQ(seen[2].start, 4);  // insert: half cursor
  tui::CursorInfo after = tui::GetCursor();
  // Position and shape both return to what was set before the edit, including the hidden cursor
  // with start and end 0.
  EXPECT_EQ(after.column, 40);
  EXPECT_EQ(after.row, 20);
  EXPECT_EQ(after.start, 0);
  EXPECT_EQ(after.end, 0);
}

// Input for PromptLabel, followed by where the field and the label must end up. labelText is what
// the screen shows, so it lacks a marker that was used up.
struct LabelCase {
  const char* name;
  int column, row, frameStyle;
  std::string label;
  int width;
  int fieldColumn, fieldRow;
  int labelColumn, labelRow;
  std::string labelText;
  int boxLeft = 0, boxRight = 0;  // frame corners on rows fieldRow -1 and +1, when framed
};

TEST_F(LineEditorTest, PromptLabelPlacesLabelFrameAndField) {
  // Worked example for "beside, framed": the frame takes column 5, the label 6 to 10, the field 11
  // to 20, and the right edge 21. With a leading ^ or _ and a frame, the label moves onto the top
  // or bottom edge and the field starts right behind the left edge. A label on the edge can also
  // set the box width: "A long title" covers 6 to 17, so the right corner is at 18 although the
  // field is only 4 wide. In the rows near the right border, label and field together end at
  // column 79 at the latest.
  const LabelCase cases[] = {
      {"beside, no frame", 5, 10, 0, "Name: ", 10, 11, 10, 5, 10, "Name: "},
      {"beside, framed", 5, 10, 1, "Name:", 10, 11, 10, 6, 10, "Name:", 5, 21},
      {"on the top edge", 5, 10, 2, "^Title", 10, 6, 10, 6, 9, "Title", 5, 16},
      {"on the bottom edge, right-aligned", 5, 10, 1, "_Title", 10, 6, 10, 11, 11, "Title", 5, 16},
      {"a wide label on the top edge", 5, 10, 1, "^A long title", 4, 6, 10, 6, 9, "A long title", 5,
       18},
      {"a marker without frame stays in the label", 5, 10, 0, "^X", 4, 7, 10, 5, 10, "^X"},
      {"a lone marker stays beside", 5, 10, 1, "^", 4, 7, 10, 6, 10, "^", 5, 11},
      {"column 0 becomes 2", 0, 10, 0, "Ab", 4, 4, 10, 2, 10, "Ab"},
      {"framed at row 1 moves to row 2", 5, 1, 1, "Ab", 4, 8, 2, 6, 2, "Ab", 5, 12},
      {"below the screen moves to row 2", 5, 26, 0, "Ab", 4, 7, 2, 5, 2, "Ab"},
      {"too far right moves left", 70, 5, 0, "Label", 10, 70, 5, 65, 5, "Label"},
      {"just fitting stays", 65, 5, 0, "Label", 10, 70, 5, 65, 5, "Label"},
  };
  for (const LabelCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartToolkit(true);
    // PromptLabel takes the label position and overwrites both variables with the field position,
    // so it needs copies of the constant case.
    int column = c.column, row = c.row;
    tui::PromptLabel(column, row, c.frameStyle, c.label, c.width);
    EXPECT_EQ(column, c.fieldColumn);
    EXPECT_EQ(row, c.fieldRow);
    int labelEnd = c.labelColumn + static_cast<int>(c.labelText.size()) - 1;
    EXPECT_EQ(Row(c.labelColumn, labelEnd, c.labelRow), c.labelText);
    EXPECT_EQ(tui::ReadCell(c.labelColumn, c.labelRow).attr, MakeAttr(tui::LightGray, tui::Blue));
    if (c.frameStyle != 0) {
      uint8_t corner = c.frameStyle == 1 ? 218 : 201;
      EXPECT_EQ(tui::ReadCell(c.boxLeft, row - 1).ch, corner);
      EXPECT_NE(tui::ReadCell(c.boxRight, row + 1).ch, ' ');
      // The corner must be drawn and the cell next to it blank, which together pin down the box
      // width.
      EXPECT_EQ(tui::ReadCell(c.boxRight + 1, row + 1).ch, ' ');
      EXPECT_EQ(tui::ReadCell(c.boxLeft, row).attr, MakeAttr(tui::Yellow, tui::Cyan));
    }
  }
}

TEST_F(LineEditorTest, PromptColoursFollowTheColourSet) {
  StartToolkit(false);
  Script({"Enter"});
  std::string text = "x";
  tui::AskText(text, 5, 10, 1, "Name", 4);
  EXPECT_EQ(tui::ReadCell(6, 10).attr, MakeAttr(tui::White, tui::Black));       // label
  EXPECT_EQ(tui::ReadCell(5, 9).attr, MakeAttr(tui::White, tui::Black));        // frame
  // The frame takes column 5 and "Name" 6 to 9, so the field starts at 10. The calls below have no
  // frame, which puts it at 9.
  EXPECT_EQ(tui::ReadCell(10, 10).attr, MakeAttr(tui::Black, tui::LightGray));  // field

  StartToolkit(true);
  // Started in colour, but the forced mono setting must still give the field its mono attribute.
  tui::Screen().monoForced = true;
  Script({"Enter"});
  tui::AskText(text, 5, 10, 0, "Name", 4);
  EXPECT_EQ(tui::ReadCell(9, 10).attr, MakeAttr(tui::Black, tui::LightGray));

  StartToolkit(true);
  Script({"Enter"});
  tui::AskText(text, 5, 10, 0, "Name", 4);
  EXPECT_EQ(tui::ReadCell(9, 10).attr, MakeAttr(tui::LightCyan, tui::Black));
}

TEST_F(LineEditorTest, AskTextUpperCasesThroughTheAlphabetAndEditsUpperCase) {
  // The alphabet pairs the lower-case letter with its capital, and AskText needs it to upper-case
  // a character outside ASCII.
  text::Alphabet() = {"Test", "\x82", "\x90", 1, true};  // e-acute, E-acute
  Script({"x", "Enter"});
  std::string text = "caf\x82";
  tui::AskText(text, 1, 5, 0, "File: ", 10);
  // The stored text is upper-cased before the edit and the typed x during it. "File: " takes
  // columns 1 to 6, so the five characters end at column 11.
  EXPECT_EQ(text, "CAF\x90X");
  EXPECT_EQ(Row(1, 11, 5), "File: CAF\x90X");

  Script({"zz", "Esc"});  // ESC keeps the (upper-cased) text
  text = "abc";
  tui::AskText(text, 1, 5, 0, "File: ", 10);
  EXPECT_EQ(text, "ABC");
}

TEST_F(LineEditorTest, AskYesNo) {
  struct Case {
    bool initial;
    std::vector<std::string_view> keys;
    bool expected;
  };
  // y and n end the prompt without Enter. The q is ignored, so Enter then confirms the initial
  // answer.
  const Case cases[] = {
      {true, {"n"}, false},  {false, {"y"}, true},    {false, {"q", "Enter"}, false},
      {true, {"Esc"}, true}, {true, {"Enter"}, true},
  };
  for (const Case& c : cases) {
    StartToolkit(true);
    // Set to true so that the check after the call can tell whether AskYesNo put the caller's
    // value back.
    LineEditor().options.insertDefault = true;
    for (std::string_view key : c.keys) Term().Script({key});
    bool answer = c.initial;
    tui::AskYesNo(answer, 3, 7, 0, "Sure? ");
    EXPECT_EQ(answer, c.expected);
    EXPECT_EQ(Row(3, 9, 7), std::string("Sure? ") + (c.expected ? "Y" : "N"));
    EXPECT_TRUE(LineEditor().options.insertDefault);  // the option is given back
    EXPECT_EQ(Term().Pending(), 0u);
  }
}

// One AskNumber call. leftEmpty is what LeftEmpty must report afterwards, which tells an empty
// entry apart from an unchanged value.
struct NumberCase {
  const char* name;
  int initial, minimum, maximum, width;
  std::vector<std::string_view> keys;
  int expected;
  bool leftEmpty = false;
  std::function<void(tui::LineEditorOptions&)> options = nullptr;
};

TEST_F(LineEditorTest, AskNumber) {
  // A maximum of 0 stands for 255, so 255 is taken and 256 refused. A refused number keeps the
  // prompt open, which is why those rows go on with Alt-D and a new number, or with Esc. With 9 as
  // both limits the minimum drops to 0 and 0 becomes valid. A start value of 50 for the range 1 to
  // 10 is replaced by 1, which Enter then confirms. A zero is shown as an empty field, so plain
  // Enter counts as an empty entry unless blankZero is off.
  const NumberCase cases[] = {
      {"maximum 0 accepts 255", 1, 0, 0, 3, {"Alt-D", "255", "Enter"}, 255},
      {"maximum 0 accepts 0", 1, 0, 0, 3, {"Alt-D", "0", "Enter"}, 0},
      {"256 is refused and the prompt stays open",
       1,
       0,
       0,
       3,
       {"Alt-D", "256", "Enter", "Alt-D", "25", "Enter"},
       25},
      {"below the minimum is refused",
       10,
       5,
       20,
       2,
       {"Alt-D", "3", "Enter", "Alt-D", "7", "Enter"},
       7},
      {"above the maximum is refused", 10, 5, 20, 2, {"Alt-D", "21", "Enter", "Esc"}, 10},
      {"esc keeps the value", 42, 0, 99, 2, {"Alt-D", "7", "Esc"}, 42},
      {"an empty entry ends the prompt", 42, 0, 99, 2, {"Alt-D", "Enter"}, 42, true},
      {"an empty entry stays open when asked",
       42,
       0,
       99,
       2,
       {"Alt-D", "Enter", "3", "Enter"},
       3,
       false,
       [](auto& o) { o.emptyEndsNumber = false; }},
      {"a value outside the range starts at the minimum", 50, 1, 10, 2, {"Enter"}, 1},
      {"minimum not below maximum becomes 0", 5, 9, 9, 2, {"Alt-D", "0", "Enter"}, 0},
      {"a zero is shown empty", 0, 0, 9, 1, {"Enter"}, 0, true},
      {"a zero is shown when asked",
       0,
       0,
       9,
       1,
       {"Enter"},
       0,
       false,
       [](auto& o) { o.blankZero = false; }},
      {"leading zeros count as the number", 9, 0, 0, 4, {"Alt-D", "0042", "Enter"}, 42},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    StartToolkit(true);
    if (c.options) c.options(LineEditor().options);
    for (std::string_view key : c.keys) Term().Script({key});
    int value = c.initial;
    tui::AskNumber(value, c.minimum, c.maximum, 3, 6, 0, "How many? ", c.width);
    EXPECT_EQ(value, c.expected);
    EXPECT_EQ(tui::LeftEmpty(), c.leftEmpty);
    // Leftover keys would mean that a number was accepted too early, such as the 256 that has to
    // be refused.
    EXPECT_EQ(Term().Pending(), 0u);
  }
}

TEST_F(LineEditorTest, AskNumberShowsTheValueInItsField) {
  Script({"Esc"});
  int value = 7;
  tui::AskNumber(value, 0, 99, 3, 6, 0, "Count: ", 2);
  // "Count: " covers columns 3 to 9, leaving 10 and 11 for the two-wide field.
  EXPECT_EQ(Row(3, 11, 6), std::string("Count: 7") + kFill);
  Script({"Esc"});
  value = 0;
  tui::AskNumber(value, 0, 99, 3, 6, 0, "Count: ", 2);
  // Zero leaves both field positions as fill characters, which is the default blankZero display.
  EXPECT_EQ(Row(3, 11, 6), std::string("Count: ") + kFill + kFill);
}

}  // namespace
