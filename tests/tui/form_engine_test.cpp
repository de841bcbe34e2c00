#include "tui/form_engine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/headless_backend.h"
#include "platform/key_codes.h"
#include "platform/terminal.h"
#include "tests/support/headless_toolkit.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace tui {
namespace {

constexpr char kFill = static_cast<char>(250);

class FormEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { term_ = &test_support::StartHeadlessToolkit(); }

  // The characters of columns [column, column + length) of a row.
  static std::string Text(int column, int row, int length) {
    std::string out;
    for (int c = column; c < column + length; ++c)
      out += static_cast<char>(platform::TheDisplay().grid.At(c, row).ch);
    return out;
  }
  static uint8_t Attr(int column, int row) {
    return platform::TheDisplay().grid.At(column, row).attr;
  }

  // A two-field form: field 1 at (10, 5) is the field under test, field 2 at
  // (10, 7) a text field; ENTER on field 1 moves to field 2, ENTER on field 2
  // ends the form.
  void TwoFieldForm(const std::function<void()>& defineFirst) {
    FormSetup(3);
    FormFields(2);
    FieldPlace(1, 0, 0, 0, 2, 10, 5);
    FieldPlace(2, 0, 0, 1, 0, 10, 7);
    defineFirst();
    FieldText(2, second_, "********");
  }
  int CurrentField() const { return FormEngine().forms[FormEngine().currentForm].currentField; }

  platform::HeadlessBackend* term_ = nullptr;
  std::string second_;
};

// --- numbers: validation keeps the cursor, storing follows the screen ------

struct NumberCase {
  const char* name;
  int kind;
  const char* picture;
  int64_t minimum, maximum;
  int64_t initial;
  std::vector<std::string_view> keys;  // followed by ESC
  int fieldAfter;                      // 1: validation kept the cursor
  int64_t stored;
};

TEST_F(FormEngineTest, NumberFieldsValidateAgainstLimitsAndStoreAsTyped) {
  const NumberCase cases[] = {
      {"byte 1..10 refuses 12", kFieldByte, "##", 1, 10, 0, {"12", "Enter"}, 1, 12},
      {"byte 1..10 takes 7", kFieldByte, "##", 1, 10, 0, {"7", "Enter"}, 2, 7},
      {"byte default limits take 255", kFieldByte, "", 0, 0, 0, {"255", "Enter"}, 2, 255},
      {"byte refuses 256", kFieldByte, "", 0, 0, 0, {"256", "Enter"}, 1, 0},
      {"byte refuses a fraction",
       kFieldByte,
       "",
       0,
       0,
       5,
       {"End", "Backspace", "1.5", "Enter"},
       1,
       0},
      {"byte refuses a negative number", kFieldByte, "###", 0, 0, 0, {"-1", "Enter"}, 1, 0},
      {"byte field too short for 300 stores 0, not 44",
       kFieldByte,
       "###",
       0,
       0,
       0,
       {"300", "Enter"},
       1,
       0},
      {"word emptied is accepted and stores 0",
       kFieldWord,
       "",
       0,
       0,
       500,
       {"Alt-D", "Enter"},
       2,
       0},
      {"word takes 65535", kFieldWord, "", 0, 0, 0, {"65535", "Enter"}, 2, 65535},
      {"word refuses 65536", kFieldWord, "######", 0, 0, 0, {"65536", "Enter"}, 1, 0},
      {"word above 32767 is stored whole", kFieldWord, "", 0, 0, 0, {"40000", "Enter"}, 2, 40000},
      {"signed word takes -100",
       kFieldSignedWord,
       "####",
       -100,
       100,
       0,
       {"-100", "Enter"},
       2,
       -100},
      {"signed word refuses -101",
       kFieldSignedWord,
       "####",
       -100,
       100,
       0,
       {"-101", "Enter"},
       1,
       -101},
      {"signed long takes its largest value",
       kFieldSignedLong,
       "",
       0,
       -1,
       0,
       {"2147483647", "Enter"},
       2,
       2147483647},
      {"signed long refuses E notation", kFieldSignedLong, "", 0, -1, 0, {"1E3", "Enter"}, 1, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    uint8_t b = static_cast<uint8_t>(c.initial);
    uint16_t w = static_cast<uint16_t>(c.initial);
    int16_t s = static_cast<int16_t>(c.initial);
    int32_t l = static_cast<int32_t>(c.initial);
    TwoFieldForm([&] {
      switch (c.kind) {
        case kFieldByte:
          FieldByte(1, b, c.picture, static_cast<uint8_t>(c.minimum),
                    static_cast<uint8_t>(c.maximum));
          break;
        case kFieldWord:
          FieldWord(1, w, c.picture, static_cast<uint16_t>(c.minimum),
                    static_cast<uint16_t>(c.maximum));
          break;
        case kFieldSignedWord:
          FieldSignedWord(1, s, c.picture, static_cast<int16_t>(c.minimum),
                          static_cast<int16_t>(c.maximum));
          break;
        default:
          FieldSignedLong(1, l, c.picture, static_cast<int32_t>(c.minimum),
                          static_cast<int32_t>(c.maximum));
      }
    });
    for (std::string_view key : c.keys) term_->Script({key});
    term_->Script({"Esc"});
    FormRun(1);
    EXPECT_EQ(CurrentField(), c.fieldAfter);
    int64_t stored = c.kind == kFieldByte         ? b
                     : c.kind == kFieldWord       ? w
                     : c.kind == kFieldSignedWord ? s
                                                  : l;
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(term_->Pending(), 0u);
  }
}

TEST_F(FormEngineTest, ZeroShowsAsEmptyFieldAndRightAlignedNumbersEndAtTheLastPosition) {
  uint16_t zero = 0;
  uint8_t number = 42;
  FormSetup(1);
  FormFields(2);
  FieldPlace(1, 0, 0, 0, 2, 10, 5);
  FieldPlace(2, 0, 0, 1, 0, 10, 6);
  FieldWord(1, zero, "", 0, 0);
  FieldByte(2, number, "###", 0, 0);
  FieldOptions(2, kOptionEmptyAllowed | kOptionZeroShownEmpty | kOptionRightAligned, kNoRestriction,
               kNoRestriction);
  FormDraw();
  EXPECT_EQ(Text(10, 5, 5), std::string(5, kFill));
  EXPECT_EQ(Text(10, 6, 3), std::string(1, kFill) + "42");
  // Without "zero shown empty" the 0 is written out.
  FieldOptions(1, kOptionEmptyAllowed, kNoRestriction, kNoRestriction);
  FormDraw();
  EXPECT_EQ(Text(10, 5, 5), "0" + std::string(4, kFill));
}

// --- pictures --------------------------------------------------------------

struct PictureCase {
  const char* name;
  const char* picture;
  const char* typed;
  const char* stored;
  const char* shown;
};

TEST_F(FormEngineTest, PicturePositionsAcceptTheirCharactersAndSkipLiterals) {
  const PictureCase cases[] = {
      {"! upper-cases", "!!!!!!!!", "family", "FAMILY", "FAMILY\xFA\xFA"},
      {"literal slash is skipped", "##/##", "1234", "1234", "12/34"},
      {"# takes digits, sign, dot and E only", "######", "1a-.Ex", "1-.E", "1-.E\xFA\xFA"},
      {"@ refuses digits", "@@@@", "a1b2", "ab", "ab\xFA\xFA"},
      {"* takes anything", "****", "a1+?", "a1+?", "a1+?"},
      {"mixed date picture", "**-!@@-####", "05mar1991", "05Mar1991", "05-Mar-1991"},
      {"full field keeps the last position", "###", "12345", "125", "125"},
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string value;
    FormSetup(1);
    FormFields(1);
    FieldPlace(1, 0, 0, 0, 0, 5, 3);
    FieldText(1, value, c.picture);
    term_->Script({c.typed, "Esc"});
    FormRun(1);
    EXPECT_EQ(value, c.stored);
    EXPECT_EQ(Text(5, 3, static_cast<int>(std::string_view(c.picture).size())), c.shown);
  }
}

TEST_F(FormEngineTest, CursorStandsOnInputPositionsOnly) {
  std::string value;
  FormSetup(1);
  FormFields(1);
  FieldPlace(1, 0, 0, 0, 0, 5, 3);
  FieldText(1, value, "##/##");
  // The cursor moves past the "/" after two digits; a key hook reads it.
  std::vector<int> columns;
  FormKeyHook([&columns](uint8_t&, int&, int&) { columns.push_back(GetCursor().column); });
  term_->Script({"1", "2", "3", "Left", "Left", "Esc"});
  FormRun(1);
  EXPECT_EQ(columns, (std::vector<int>{5, 6, 8, 9, 8, 6}));
}

TEST_F(FormEngineTest, AllowedAndExcludedSets) {
  std::string value;
  FormSetup(1);
  FormFields(1);
  FieldPlace(1, 0, 0, 0, 0, 5, 3);
  FieldText(1, value, "********");
  FieldOptions(1, kOptionEmptyAllowed, kNoRestriction, CharSet{'x', 'y'});
  term_->Script({"axbyc", "Esc"});
  FormRun(1);
  EXPECT_EQ(value, "abc");

  // A restricted allowed set ignores every other key completely, ESC too;
  // the accept key is looked at before the set.
  value.clear();
  FieldOptions(1, kOptionEmptyAllowed, CharSet{'1', '2'}, kNoRestriction);
  term_->Script({"1a2", "Esc", "F10"});
  FormRun(1);
  EXPECT_EQ(value, "12");
  EXPECT_EQ(FormLastKey(), keys::kF10);
}

// --- editing keys ----------------------------------------------------------

struct EditCase {
  const char* name;
  std::vector<std::string_view> keys;
  const char* stored;  // the variable when the form has ended
};

TEST_F(FormEngineTest, EditingKeysAndWhenTheyStore) {
  const EditCase cases[] = {
      {"overwrite from the start", {"Home", "X", "Esc"}, "XBC"},
      {"insert mode", {"Home", "Ins", "X", "Esc"}, "XABC"},
      {"backspace stores at once", {"End", "Backspace", "Esc"}, "AB"},
      {"del is not stored before leaving", {"Home", "Del", "Esc"}, "ABC"},
      {"del is stored when leaving the field", {"Home", "Del", "Enter"}, "BC"},
      {"alt-d empties and stores", {"Alt-D", "Esc"}, ""},
      {"typing at the end appends", {"End", "D", "Esc"}, "ABCD"},
      {"insert into a full field is refused",
       {"End", "D", "E", "Home", "Ins", "Z", "Esc"},
       "ABCDE"},
      {"right stops one past the text",
       {"Home", "Right", "Right", "Right", "Right", "Z", "Esc"},
       "ABCZ"},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    std::string value = "ABC";
    FormSetup(1);
    FormFields(1);
    FieldPlace(1, 0, 0, 0, 0, 5, 3);
    FieldText(1, value, "*****");
    for (std::string_view key : c.keys) term_->Script({key});
    FormRun(1);
    EXPECT_EQ(value, c.stored);
    EXPECT_EQ(term_->Pending(), 0u);
  }
}

TEST_F(FormEngineTest, ClearOnFirstKeyAndAdvanceWhenFull) {
  std::string first;
  std::string second = "KEEP";
  FormSetup(1);
  FormFields(2);
  FieldPlace(1, 0, 0, 0, 2, 5, 3);
  FieldPlace(2, 0, 0, 1, 0, 5, 4);
  FieldText(1, first, "##");
  FieldText(2, second, "*****");
  FieldOptions(1, kOptionEmptyAllowed | kOptionAdvanceWhenFull, kNoRestriction, kNoRestriction);
  FieldOptions(2, kOptionEmptyAllowed | kOptionClearOnFirstKey, kNoRestriction, kNoRestriction);
  // Typing "12" fills field 1 and moves on; the first key in field 2 clears it.
  term_->Script({"1", "2", "N", "Esc"});
  FormRun(1);
  EXPECT_EQ(first, "12");
  EXPECT_EQ(second, "N");
}

TEST_F(FormEngineTest, YesNoFieldUpperCasesAndTakesOnlyYOrN) {
  bool answer = false;
  FormSetup(1);
  FormFields(2);
  FieldPlace(1, 0, 0, 0, 2, 5, 3);
  FieldPlace(2, 0, 0, 1, 0, 5, 4);
  FieldYesNo(1, answer);
  std::string other;
  FieldText(2, other, "*");
  FormDraw();
  EXPECT_EQ(Text(5, 3, 1), "N");
  term_->Script({"x", "Enter", "y", "Enter", "Esc"});
  FormRun(1);
  EXPECT_TRUE(answer);
  EXPECT_EQ(CurrentField(), 2);
}

// --- moving between fields, form end ---------------------------------------

TEST_F(FormEngineTest, SingleFieldWithItselfAsNeighbourStaysOnEnterAndEndsOnAcceptKey) {
  std::string value;
  FormSetup(1);
  FormFields(1);
  FieldPlace(1, 1, 1, 1, 1, 5, 3);
  FieldText(1, value, "*****");
  term_->Script({"ab", "Enter", "Tab", "Down", "c", "F10"});
  FormRun(1);
  EXPECT_EQ(value, "abc");
  EXPECT_EQ(FormLastKey(), keys::kF10);
  EXPECT_EQ(term_->Pending(), 0u);
}

TEST_F(FormEngineTest, NeighboursAndColours) {
  std::string a = "A", b = "B", c = "C";
  FormSetup(1);
  FormFields(3);
  FieldPlace(1, 3, 2, 3, 2, 5, 3);
  FieldPlace(2, 1, 3, 1, 3, 5, 4);
  FieldPlace(3, 2, 1, 2, 0, 5, 5);
  FieldText(1, a, "*");
  FieldText(2, b, "*");
  FieldText(3, c, "*");
  std::vector<int> visited;
  FormKeyHook([&visited](uint8_t&, int& field, int&) { visited.push_back(field); });
  // The last Tab leaves field 3, whose next neighbour 0 ends the form.
  term_->Script({"Up", "Up", "Down", "Shift-Tab", "Tab", "Tab"});
  FormRun(1);
  EXPECT_EQ(visited, (std::vector<int>{1, 3, 2, 3, 2, 3}));
  EXPECT_EQ(Attr(5, 5), MakeAttr(1, 7));  // left in the other-fields colours
  FormColours(14, 4, 2, 0, 0, 0);
  term_->Script({"Esc"});
  FormRun(2);
  EXPECT_EQ(Attr(5, 4), MakeAttr(14, 4));
  EXPECT_EQ(Attr(5, 3), MakeAttr(1, 7));  // drawn before the colours changed
}

TEST_F(FormEngineTest, EscEndsOnlyWhenAllowed) {
  std::string value;
  FormSetup(1);
  FormFields(1);
  FieldPlace(1, 0, 0, 0, 0, 5, 3);
  FieldText(1, value, "***");
  FormEscAllowed(false);
  term_->Script({"Esc", "a", "F10"});
  FormRun(1);
  EXPECT_EQ(value, "a");
  EXPECT_EQ(FormLastKey(), keys::kF10);

  FormAcceptKey(keys::kEnter);
  FormEscAllowed(true);
  term_->Script({"b", "Enter"});
  FormRun(1);
  EXPECT_EQ(value, "ab");
  EXPECT_EQ(FormLastKey(), keys::kEnter);
}

TEST_F(FormEngineTest, AcceptKeyValidatesFirst) {
  uint8_t number = 0;
  FormSetup(1);
  FormFields(1);
  FieldPlace(1, 0, 0, 0, 0, 5, 3);
  FieldByte(1, number, "##", 1, 10);
  // Backspace on the last position of the full field removes the "1" before it.
  term_->Script({"12", "F10", "Backspace", "F10"});
  FormRun(1);
  EXPECT_EQ(number, 2);
  EXPECT_EQ(term_->Pending(), 0u);
}

// --- hooks -----------------------------------------------------------------

TEST_F(FormEngineTest, KeyHookActionsReloadMoveAndEnd) {
  std::string a = "one", b = "two", c = "three";
  FormSetup(1);
  FormFields(3);
  FieldPlace(1, 0, 0, 0, 2, 5, 3);
  FieldPlace(2, 0, 0, 1, 3, 5, 4);
  FieldPlace(3, 0, 0, 2, 0, 5, 5);
  FieldText(1, a, "*****");
  FieldText(2, b, "*****");
  FieldText(3, c, "*****");
  FormKeyHook([&](uint8_t& key, int& field, int& action) {
    if (key == keys::F(2)) {  // jump to field 3, reloading all
      b = "TWO";
      field = 3;
      action = kActionReloadAndMove;
    } else if (key == keys::F(3)) {  // end after reloading all
      a = "ONE";
      action = kActionReloadAndEnd;
    } else if (key == keys::F(4)) {  // the current field only
      c = "3";
      action = kActionReloadField;
    }
  });
  term_->Script({"F2", "F4", "F3", "x"});
  FormRun(1);
  EXPECT_EQ(Text(5, 3, 5), "ONE" + std::string(2, kFill));
  EXPECT_EQ(Text(5, 4, 5), "TWO" + std::string(2, kFill));
  EXPECT_EQ(Text(5, 5, 5), "3" + std::string(4, kFill));
  EXPECT_EQ(CurrentField(), 3);
  EXPECT_EQ(FormLastKey(), keys::F(3));
  EXPECT_EQ(term_->Pending(), 1u);
}

TEST_F(FormEngineTest, KeyHookCanSwallowKeysAndExitHookCanRefuseAMove) {
  std::string a, b, c;
  FormSetup(1);
  FormFields(3);
  FieldPlace(1, 0, 0, 3, 2, 5, 3);
  FieldPlace(2, 0, 0, 1, 3, 5, 4);
  FieldPlace(3, 0, 0, 2, 1, 5, 5);
  FieldText(1, a, "*****");
  FieldText(2, b, "*****");
  FieldText(3, c, "*****");
  FormKeyHook([](uint8_t& key, int&, int&) {
    if (key == 'q') key = 0;
  });
  std::vector<int> left;
  FormExitHook([&left](int& field, int&) {
    left.push_back(field);
    if (field == 2) field = 0;  // nobody leaves field 2 forwards
  });
  term_->Script({"q", "Tab", "z", "Tab", "Shift-Tab", "Shift-Tab", "Esc"});
  FormRun(1);
  EXPECT_EQ(a, "");
  EXPECT_EQ(b, "z");
  // Tab 1->2; Tab 2->3 refused (back to 2); Shift-Tab 2->1 refused (back to
  // 2 by its next neighbour); Shift-Tab again: the same.
  EXPECT_EQ(left, (std::vector<int>{1, 2, 2, 2}));
  EXPECT_EQ(CurrentField(), 2);
}

TEST_F(FormEngineTest, FieldTypeCharFollowsInsertModeAndPicture) {
  std::string value = "ac";
  FormSetup(1);
  FormFields(1);
  FieldPlace(1, 0, 0, 0, 0, 5, 3);
  FieldText(1, value, "!!!!");
  FormKeyHook([](uint8_t& key, int& field, int&) {
    if (key == keys::AltLetter('C')) {
      FieldTypeChar(field, "bxyz");
      key = 0;
    }
  });
  term_->Script({"Right", "Ins", "Alt-C", "Esc"});
  FormRun(1);
  EXPECT_EQ(value, "aBc");
}

TEST_F(FormEngineTest, ReloadMakesTextsAgainFromVariables) {
  std::string value = "first";
  uint16_t number = 12;
  FormSetup(1);
  FormFields(2);
  FieldPlace(1, 0, 0, 0, 2, 5, 3);
  FieldPlace(2, 0, 0, 1, 0, 5, 4);
  FieldText(1, value, "******");
  FieldWord(2, number, "", 0, 0);
  FormDraw();
  value = "second";
  number = 345;
  EXPECT_EQ(Text(5, 3, 6), "first" + std::string(1, kFill));
  FormReload();
  EXPECT_EQ(Text(5, 3, 6), "second");
  EXPECT_EQ(Text(5, 4, 5), "345" + std::string(2, kFill));
  // FieldReload changes the text only; the screen follows at the next draw.
  value = "third";
  FieldReload();
  EXPECT_EQ(Text(5, 3, 6), "second");
  FormDraw();
  EXPECT_EQ(Text(5, 3, 6), "third" + std::string(1, kFill));
}

// --- forms and their lifecycle ---------------------------------------------

TEST_F(FormEngineTest, FormsKeepTheirOwnFieldsAndFreeRestoresDefaults) {
  std::string outer = "outer", inner;
  FormSetup(3);
  FormFields(1);
  FieldPlace(1, 0, 0, 0, 0, 5, 3);
  FieldText(1, outer, "*****");
  FormAcceptKey(keys::kEnter);
  FormEscAllowed(false);

  FormSelect(2);
  FormFields(1);
  FieldPlace(1, 0, 0, 0, 0, 5, 10);
  FieldText(1, inner, "***");
  term_->Script({"abc", "F10"});
  FormRun(1);
  EXPECT_EQ(inner, "abc");
  FormFree();
  EXPECT_EQ(FormEngine().forms[2].acceptKey, keys::kF10);

  FormSelect(1);
  EXPECT_EQ(FormEngine().forms[1].acceptKey, keys::kEnter);
  term_->Script({"X", "Enter"});
  FormRun(1);
  EXPECT_EQ(outer, "Xuter");
  FormFree();
  EXPECT_TRUE(FormEngine().forms[1].escAllowed);
  EXPECT_FALSE(FormEngine().forms[1].fieldsMade);

  FormSetup(0);  // changes nothing
  EXPECT_EQ(FormEngine().formCount, 3);
}

TEST_F(FormEngineTest, FormFieldsSetsTheEngineUpWithOneForm) {
  FormFields(2);
  EXPECT_TRUE(FormEngine().setUp);
  EXPECT_EQ(FormEngine().formCount, 1);
  EXPECT_EQ(FormEngine().forms[1].fieldCount, 2);
}

// --- misuse ends the program -----------------------------------------------

struct MisuseCase {
  const char* name;
  std::function<void()> misuse;
  int number;
};

TEST_F(FormEngineTest, MisuseEndsTheProgramWithItsNumber) {
  static std::string text;
  const MisuseCase cases[] = {
      {"no fields", [] { FormFields(0); }, 1},
      {"too many fields", [] { FormFields(42); }, 1},
      {"field before FormFields",
       [] {
         FormSetup(1);
         FieldText(1, text, "*");
       },
       3},
      {"field 42 of 41",
       [] {
         FormFields(41);
         FieldPlace(42, 0, 0, 0, 0, 1, 1);
       },
       4},
      {"field 0",
       [] {
         FormFields(3);
         FieldText(0, text, "*");
       },
       4},
      {"column 81",
       [] {
         FormFields(1);
         FieldPlace(1, 0, 0, 0, 0, 81, 1);
       },
       6},
      {"row 26",
       [] {
         FormFields(1);
         FieldPlace(1, 0, 0, 0, 0, 1, 26);
       },
       6},
      {"free before fields",
       [] {
         FormSetup(2);
         FormFree();
       },
       10},
      {"select before setup", [] { FormSelect(1); }, 12},
      {"select above the count",
       [] {
         FormSetup(3);
         FormSelect(4);
       },
       13},
      {"a hook naming a field that does not exist",
       [] {
         FormFields(1);
         FieldPlace(1, 0, 0, 0, 0, 1, 1);
         FieldText(1, text, "*");
         FormKeyHook([](uint8_t&, int& field, int&) { field = 7; });
         platform::UseHeadless().Script({"a"});
         FormRun(1);
       },
       4},
  };
  for (const MisuseCase& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    int code = -1;
    try {
      c.misuse();
    } catch (const platform::ProgramExit& exit) {
      code = exit.Code();
    }
    EXPECT_EQ(code, 0);
    std::string message = "KSIO AbEnd# " + std::to_string(c.number);
    EXPECT_EQ(Text(1, 12, static_cast<int>(message.size()) + 1), message + " ");
    EXPECT_EQ(Attr(1, 12), MakeAttr(15, 0));
  }
}

TEST_F(FormEngineTest, NeighboursAboveTheFieldCountAreNotTaken) {
  std::string value;
  FormFields(2);
  FieldPlace(1, 5, 2, 9, 2, 5, 3);
  const FormField& field = FormEngine().forms[1].fields[1];
  EXPECT_EQ(field.up, 0);
  EXPECT_EQ(field.down, 2);
  EXPECT_EQ(field.previous, 0);
  EXPECT_EQ(field.next, 2);
}

}  // namespace
}  // namespace tui
