// The form engine: input fields at fixed screen positions, each bound to one of
// the caller's variables and shaped by a picture. FormRun hands the keyboard to
// the engine until the user leaves the form; every change is stored into the
// bound variable at once, so the variable always follows the screen.
//
// Every call acts on the current form (FormSelect). Misuse (a field number out
// of range, a field operation before FormFields, ...) ends the program with
// "KSIO AbEnd# " and an error number:
//   1 FormFields asked for a field count outside 1..41
//   2 not enough memory for a form or a field
//   3 a field operation before FormFields
//   4 field number 0 or above the field count
//   6 FieldPlace with a column outside 1..80 or a row outside the screen
//  10 FormFree before FormFields
//  12 FormSelect before FormSetup (or no form exists)
//  13 FormSelect with a number above the form count
//
// Picture input positions: "#" digits, "-", ".", "E", "e"; "@" any non-digit;
// "*" any character; "!" any character, letters upper-cased. Every other picture
// character is shown as it stands and skipped by the cursor.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tui {

constexpr int kMaxForms = 5;
constexpr int kMaxFormFields = 41;

// Field kinds.
enum FormFieldKind : int {
  kFieldText = 1,
  kFieldByte = 2,
  kFieldWord = 3,
  kFieldSignedWord = 4,
  kFieldSignedLong = 5,
  kFieldYesNo = 10,
};

// FieldOptions flag bits.
constexpr int kOptionEmptyAllowed = 1;
constexpr int kOptionZeroShownEmpty = 2;
constexpr int kOptionRightAligned = 4;
constexpr int kOptionClearOnFirstKey = 8;
constexpr int kOptionAdvanceWhenFull = 16;

// Hook actions.
constexpr int kActionNone = 0;
constexpr int kActionReloadField = 1;    // the current field again from its variable
constexpr int kActionReloadAll = 2;      // every field again from its variable, all drawn
constexpr int kActionReloadAndMove = 3;  // as 2, then move to the field the hook named
constexpr int kActionReloadAndEnd = 99;  // as 2, then end the form

// A set of characters for FieldOptions. The set holding only character 0 (or
// an empty set) means "no restriction" for the allowed set and "nothing
// excluded" for the excluded set.
using CharSet = std::set<uint8_t>;
inline const CharSet kNoRestriction = {0};

// The caller's variable a field is bound to.
using FieldVariable =
    std::variant<std::monostate, std::string*, uint8_t*, uint16_t*, int16_t*, int32_t*, bool*>;

// (var key, var field, var action): called before each key the form handles.
using FormKeyHookProc = std::function<void(uint8_t& key, int& field, int& action)>;
// (var field, var action): called after a Tab, ENTER or Shift-Tab move.
using FormExitHookProc = std::function<void(int& field, int& action)>;
// (insert): called when Ins toggles the insert mode.
using FormInsertHookProc = std::function<void(bool insert)>;

struct FormColourSet {
  uint8_t currentFg = 15, currentBg = 1;  // the field that has the cursor
  uint8_t otherFg = 1, otherBg = 7;       // every other field
  uint8_t helpFg = 14, helpBg = 4;        // labels / help texts of the screen
};

struct FormField {
  int up = 0, down = 0, previous = 0, next = 0;  // 0: moving there ends the form
  int column = 1, row = 1;
  int kind = kFieldText;
  FieldVariable variable;
  int64_t minimum = 0, maximum = 0;
  std::string picture;
  int capacity = 0;  // input positions of the picture
  std::string text;
  int cursor = 1;  // 1-based position in the text
  bool rightAligned = false;
  bool emptyAllowed = true;
  bool zeroShownEmpty = true;
  bool clearOnFirstKey = false;
  bool advanceWhenFull = false;
  CharSet allowed = kNoRestriction;
  CharSet excluded = kNoRestriction;
};

struct Form {
  FormColourSet colours;
  int fieldCount = 0;
  int currentField = 1;
  bool escAllowed = true;
  bool fieldsMade = false;
  bool drawn = false;
  uint8_t fillChar = 250;
  bool insertMode = false;
  FormExitHookProc exitHook;
  FormKeyHookProc keyHook;
  FormInsertHookProc insertHook;  // empty: the block cursor in insert mode, normal otherwise
  uint8_t acceptKey = 196;        // F10
  std::vector<FormField> fields;  // 0..fieldCount; field 0 is never used
};

struct FormEngineState {
  int currentForm = 1;
  bool setUp = false;
  int formCount = 0;
  std::array<Form, kMaxForms + 1> forms;  // 1..formCount; 0 unused
  uint8_t lastKey = 0;
};
FormEngineState& FormEngine();
// Back to the state at program start (part of ResetToolkit): no forms, not
// set up.
void ResetFormEngine();

void FormSetup(int count);
void FormSelect(int form);
void FormFields(int count);
void FormColours(int currentFg, int currentBg, int otherFg, int otherBg, int helpFg, int helpBg);
void FieldPlace(int field, int up, int down, int previous, int next, int column, int row);
void FieldText(int field, std::string& variable, std::string_view picture);
void FieldByte(int field, uint8_t& variable, std::string_view picture, uint8_t minimum,
               uint8_t maximum);
void FieldWord(int field, uint16_t& variable, std::string_view picture, uint16_t minimum,
               uint16_t maximum);
// Signed kinds: an empty picture gives room for the sign and every digit; a
// maximum below the minimum means the type's largest value.
void FieldSignedWord(int field, int16_t& variable, std::string_view picture, int16_t minimum,
                     int16_t maximum);
void FieldSignedLong(int field, int32_t& variable, std::string_view picture, int32_t minimum,
                     int32_t maximum);
void FieldYesNo(int field, bool& variable);
void FieldOptions(int field, int flags, const CharSet& allowed, const CharSet& excluded);
void FormEscAllowed(bool allowed);
void FormAcceptKey(uint8_t key);
void FormKeyHook(FormKeyHookProc hook);
void FormExitHook(FormExitHookProc hook);
void FormDraw();
void FormReload();
void FieldReload();
void FieldTypeChar(int field, std::string_view text);
void FormRun(int startField);
void FormFree();
uint8_t FormLastKey();

}  // namespace tui
