/*
 * Lets a user fill in text, number and yes/no fields on a text screen, keeping each field's typed
 * text apart from the caller's variable behind it. A form is built in order: FormSetup,
 * FormFields, then the placing and binding calls, with FieldOptions after the binding; FormRun
 * then repeats KeyStep until the form ends. There a key passes through the key hook, the accept
 * key test, the editing and moving keys and last the typing of a character. MoveTo carries out the
 * moves between fields and holds their validation. The forms and the last key live in one shared
 * FormEngineState, so calls act on whichever form is selected.
 */
#include "tui/form_engine.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/dos_error.h"
#include "platform/key_codes.h"
#include "platform/terminal.h"
#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace tui {

namespace {

constexpr int kMaxPictureLength = 255;
constexpr uint8_t kAltD = keys::AltLetter('D');

// --- misuse ---------------------------------------------------------------

[[noreturn]] void AbEnd(int number) {
  // The message is presented before the throw, because no later drawing by this call can follow.
  // The exception unwinds the callers, which therefore need no return value after a failed check.
  WriteText(1, 12, White, Black, "KSIO AbEnd# " + std::to_string(number));
  platform::PresentScreen();
  throw platform::ProgramExit(0);
}

Form& CurrentForm() {
  FormEngineState& engine = FormEngine();
  // The set-up test alone is not enough: FormSetup with a bad count marks the engine as set up but
  // may leave formCount at 0, and then no form number is valid.
  if (!engine.setUp || engine.currentForm < 1 || engine.currentForm > engine.formCount) AbEnd(12);
  return engine.forms[engine.currentForm];
}

Form& FormWithFields() {
  Form& form = CurrentForm();
  if (!form.fieldsMade) AbEnd(3);
  return form;
}

FormField& CheckedField(Form& form, int field) {
  // Slot 0 exists in the vector but is refused here, since a field number of 0 means "end the
  // form" in the links.
  if (field < 1 || field > form.fieldCount) AbEnd(4);
  return form.fields[field];
}

FormField& FieldOfCurrentForm(int field) {
  return CheckedField(FormWithFields(), field);
}

// --- pictures and texts ---------------------------------------------------

bool IsInputPosition(char c) {
  return c == '#' || c == '@' || c == '*' || c == '!';
}

int CountInputPositions(std::string_view picture) {
  return static_cast<int>(std::count_if(picture.begin(), picture.end(), IsInputPosition));
}

// Index in the picture of the n-th (1-based) input position; -1 when none.
int PictureIndexOfInput(const std::string& picture, int n) {
  for (int i = 0; i < static_cast<int>(picture.size()); ++i) {
    // The count goes down only on input positions, as the && skips it for fixed characters. In
    // "##/##" the third input position is therefore index 3, after the "/".
    if (IsInputPosition(picture[i]) && --n == 0) return i;
  }
  return -1;
}

// The input position that the cursor stands on (1..capacity).
int CursorInputPosition(const FormField& field) {
  int length = static_cast<int>(field.text.size());
  int position = field.cursor;
  // Right-aligned text ends at the last input position, so the cursor is shifted by the unused
  // positions in front. With capacity 5 and the text "42", cursor 1 gives 5 - 2 + 1 = 4, the "4";
  // cursor 3, behind the text, gives 6 and is clamped to 5.
  if (field.rightAligned) position = field.capacity - length + field.cursor;
  return std::clamp(position, 1, std::max(field.capacity, 1));
}

bool Unrestricted(const CharSet& set) {
  return set.empty() || set == kNoRestriction;
}

bool PictureAccepts(char position, uint8_t ch) {
  bool digit = ch >= '0' && ch <= '9';
  switch (position) {
    case '#':
      // This judges single characters only, so "1-2" or "1E" can be typed into a number field.
      // FieldValid refuses such a text later, when the user tries to leave the field or accept the
      // form.
      return digit || ch == '-' || ch == '.' || ch == 'E' || ch == 'e';
    case '@':
      return !digit;
    default:
      return true;
  }
}

bool PassesSets(const FormField& field, uint8_t ch) {
  if (!Unrestricted(field.allowed) && !field.allowed.contains(ch)) return false;
  if (!Unrestricted(field.excluded) && field.excluded.contains(ch)) return false;
  return true;
}

// The value of a text that is a whole number: an optional sign and digits.
// Values too large for any field kind come back as nullopt, as does every
// other text.
std::optional<int64_t> WholeNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Testing after each digit keeps the value far below the int64_t limit, however long the text
    // is. The bound lies above the largest 32-bit value, so the range test in FieldValid still
    // decides for the values that come through.
    if (value > 99999999999LL) return std::nullopt;
  }
  return negative ? -value : value;
}

struct NumberKindLimits {
  size_t length;
  std::string_view limitText;
};

NumberKindLimits LimitsOfKind(int kind) {
  switch (kind) {
    case kFieldByte:
      return {2, "255"};
    case kFieldWord:
      return {4, "65535"};
    case kFieldSignedWord:
      return {5, "32767"};
    default:
      return {11, "2147483647"};
  }
}

bool FieldValid(const FormField& field) {
  if (field.text.empty() && field.emptyAllowed) return true;
  switch (field.kind) {
    case kFieldText:
      return true;
    case kFieldYesNo:
      return field.text == "Y" || field.text == "N";
    default: {
      NumberKindLimits limits = LimitsOfKind(field.kind);
      // The texts are compared character by character, not as numbers. In a byte field "999" is
      // refused here, while "1000" gets past because "1" sorts before "2"; the numeric range below
      // then refuses it, as 1000 is above 255.
      if (field.text.size() > limits.length && field.text > limits.limitText) return false;
      std::optional<int64_t> value = WholeNumber(field.text);
      return value && *value >= field.minimum && *value <= field.maximum;
    }
  }
}

template <typename Number>
void StoreNumber(Number* variable, std::string_view text) {
  // A text whose value does not fit the variable stores 0, as a text that is
  // not a number does; it never wraps round into an unrelated value.
  int32_t value = text::TextToLong(text);
  // For a byte variable, typing 3, 0, 0 stores 3, then 30, then 0, because 300 does not fit. The
  // field's text still reads "300", so it is FieldValid that tells the user's entry is out of
  // range, not the variable.
  bool fits =
      value >= std::numeric_limits<Number>::min() && value <= std::numeric_limits<Number>::max();
  *variable = fits ? static_cast<Number>(value) : Number{0};
}

// The alternative held by the variant chooses the conversion, not field.kind, so the two must
// agree; the Field... functions set them together. No validation happens here: an unfinished
// number is stored too, and for a yes/no field any text but "Y", including an empty one, stores
// false.
void StoreField(const FormField& field) {
  std::visit(
      [&field](auto variable) {
        using V = decltype(variable);
        if constexpr (std::is_same_v<V, std::monostate>) {
          return;
        } else if constexpr (std::is_same_v<V, std::string*>) {
          *variable = field.text;
        } else if constexpr (std::is_same_v<V, bool*>) {
          *variable = field.text == "Y";
        } else {
          StoreNumber(variable, field.text);
        }
      },
      field.variable);
}

std::string TextFromVariable(const FormField& field) {
  std::string text = std::visit(
      [&field](auto variable) -> std::string {
        using V = decltype(variable);
        if constexpr (std::is_same_v<V, std::monostate>) {
          return {};
        } else if constexpr (std::is_same_v<V, std::string*>) {
          return *variable;
        } else if constexpr (std::is_same_v<V, bool*>) {
          return *variable ? "Y" : "N";
        } else {
          // With zeroShownEmpty set, a number 0 and an emptied number field look the same on the
          // screen. Without it the text is "0".
          if (*variable == 0 && field.zeroShownEmpty) return {};
          return std::to_string(static_cast<int64_t>(*variable));
        }
      },
      field.variable);
  // Only the text is cut to the picture's room, not the variable. The variable gets the shortened
  // text once the field is stored, which MoveTo does even when the user has typed nothing.
  if (static_cast<int>(text.size()) > field.capacity) text.resize(field.capacity);
  return text;
}

void ClampCursor(FormField& field) {
  // The cursor may stand one place behind the text, but not behind the last input position. With
  // capacity 5 the text "AB" allows 1 to 3 and a full "ABCDE" allows 1 to 5. TypeCharacter relies
  // on this when it uses the cursor as an index into the text and the picture.
  int last = std::min(static_cast<int>(field.text.size()) + 1, field.capacity);
  field.cursor = std::clamp(field.cursor, 1, std::max(last, 1));
}

void ReloadField(FormField& field) {
  field.text = TextFromVariable(field);
  ClampCursor(field);
}

// --- showing --------------------------------------------------------------

std::string FieldImage(const FormField& field, uint8_t fillChar) {
  std::string image = field.picture;
  int length = static_cast<int>(field.text.size());
  // Number of the input position that shows the first character of the text. With capacity 5 and a
  // right-aligned "42" it is 4, so positions 1 to 3 get the fill character and positions 4 and 5
  // get "4" and "2".
  int firstShown = field.rightAligned ? field.capacity - length + 1 : 1;
  int input = 0;
  for (char& c : image) {
    if (!IsInputPosition(c)) continue;
    ++input;
    int textIndex = input - firstShown;
    c = (textIndex >= 0 && textIndex < length) ? field.text[textIndex]
                                               : static_cast<char>(fillChar);
  }
  return image;
}

void ShowField(const Form& form, const FormField& field, bool current) {
  const FormColourSet& c = form.colours;
  WriteText(field.column, field.row, current ? c.currentFg : c.otherFg,
            current ? c.currentBg : c.otherBg, FieldImage(field, form.fillChar));
}

void PlaceCursor(const FormField& field) {
  int index = PictureIndexOfInput(field.picture, CursorInputPosition(field));
  MoveCursor(field.column + std::max(index, 0), field.row);
}

void ShowAll(const Form& form) {
  for (int i = 1; i <= form.fieldCount; ++i) ShowField(form, form.fields[i], false);
}

void ReloadAll(Form& form) {
  // The fields are drawn only after the last one is reloaded, and all in the colours of a field
  // without the cursor. During FormRun the current field gets its own colours back from
  // ShowCurrent.
  for (int i = 1; i <= form.fieldCount; ++i) ReloadField(form.fields[i]);
  ShowAll(form);
}

// --- editing --------------------------------------------------------------

void CursorRight(FormField& field) {
  ++field.cursor;
  ClampCursor(field);
}

void CursorEnd(FormField& field) {
  int length = static_cast<int>(field.text.size());
  field.cursor = length < field.capacity ? length + 1 : field.capacity;
  ClampCursor(field);
}

// Types one character at the cursor under the picture's rules; false when the
// character is refused.
bool TypeCharacter(const Form& form, FormField& field, uint8_t ch, bool firstKey) {
  // Without an input position the index lookup below would give -1, which must not be used on the
  // picture.
  if (field.capacity == 0) return false;
  char position = field.picture[PictureIndexOfInput(field.picture, field.cursor)];
  // Upper-casing comes before the tests, so for a "!" position the excluded set is compared with
  // the capital letter.
  if (position == '!')
    ch = static_cast<uint8_t>(text::UpperText(std::string(1, static_cast<char>(ch)))[0]);
  if (!PassesSets(field, ch) || !PictureAccepts(position, ch)) return false;
  // The old text is dropped only after the new character has passed the tests, so a refused first
  // key leaves the text as it was.
  if (firstKey && field.clearOnFirstKey) {
    field.text.clear();
    field.cursor = 1;
  }
  size_t at = static_cast<size_t>(field.cursor - 1);
  if (form.insertMode) {
    // In insert mode a full field takes no more characters. In overwrite mode the character
    // replaces the one under the cursor, or is added when the cursor stands behind the text.
    if (static_cast<int>(field.text.size()) >= field.capacity) return false;
    field.text.insert(at, 1, static_cast<char>(ch));
  } else if (at < field.text.size()) {
    field.text[at] = static_cast<char>(ch);
  } else {
    field.text.push_back(static_cast<char>(ch));
  }
  CursorRight(field);
  StoreField(field);
  return true;
}

void ToggleInsert(Form& form) {
  form.insertMode = !form.insertMode;
  // An insert hook replaces the change of cursor shape altogether, so it has to set the shape
  // itself if one is wanted.
  if (form.insertHook) {
    form.insertHook(form.insertMode);
  } else if (form.insertMode) {
    CursorBlock();
  } else {
    CursorNormal();
  }
}

// --- the editing loop -----------------------------------------------------

struct FormRunState {
  // A reference into the engine's form array, used again after each hook returns. A hook may
  // reload or select forms, but must not free the running form, since its fields are indexed again
  // afterwards.
  Form& form;
  bool ended = false;
  bool firstKey = true;
};

// Leaves the current field for field `target` (0 ends the form). A field that
// fails validation keeps the cursor; false then.
bool MoveTo(FormRunState& run, int target) {
  Form& form = run.form;
  FormField& current = form.fields[form.currentField];
  // Validation comes before anything else, so a refused move changes neither the variable, the
  // screen nor the current field. This holds for target 0 as well: the form cannot be ended
  // through a link while the field is invalid.
  if (!FieldValid(current)) return false;
  StoreField(current);
  ShowField(form, current, false);
  if (target == 0) {
    run.ended = true;
    return true;
  }
  // Called for its check alone: a hook can name any number, and one above the field count ends the
  // program here instead of indexing past the fields.
  CheckedField(form, target);
  form.currentField = target;
  PlaceCursor(form.fields[target]);
  return true;
}

void CarryOutAction(FormRunState& run, int action, int field) {
  Form& form = run.form;
  switch (action) {
    case kActionReloadField: {
      FormField& current = form.fields[form.currentField];
      ReloadField(current);
      ShowField(form, current, true);
      break;
    }
    case kActionReloadAll:
      ReloadAll(form);
      break;
    case kActionReloadAndMove:
      // The reload comes first, so MoveTo validates and stores the text made afresh from the
      // variable, not what was typed before. If that text is invalid, the move is refused although
      // the fields have been reloaded.
      ReloadAll(form);
      MoveTo(run, field);
      break;
    case kActionReloadAndEnd:
      ReloadAll(form);
      // Unlike a move to field 0, this ends the form without validating the current field.
      run.ended = true;
      break;
    default:
      break;
  }
}

// Tab/ENTER (forward) or Shift-Tab (backward), then the exit hook, which may
// refuse the move by setting the field to 0.
void MoveWithExitHook(FormRunState& run, bool forward) {
  Form& form = run.form;
  int left = form.currentField;
  const FormField& from = form.fields[left];
  // The move is made before the hook is called, so the hook finds the new field as the current one
  // and gets the number of the field just left. It is not called when the move was refused or
  // ended the form.
  if (!MoveTo(run, forward ? from.next : from.previous) || run.ended) return;
  if (!form.exitHook) return;
  int field = left;
  int action = kActionNone;
  form.exitHook(field, action);
  // The way back follows the opposite link of the field arrived at, not the remembered number. It
  // leads to the starting field only where the links mirror each other: if 3 has next 5 but 5 has
  // previous 4, the user lands on 4.
  if (field == 0) {
    const FormField& now = form.fields[form.currentField];
    MoveTo(run, forward ? now.previous : now.next);
    field = form.currentField;
  }
  if (!run.ended) CarryOutAction(run, action, field);
}

void HandleEditingKey(FormRunState& run, uint8_t key) {
  Form& form = run.form;
  FormField& field = form.fields[form.currentField];
  switch (key) {
    case keys::kBackspace:
      if (field.cursor > 1) {
        // The character before the cursor has the 0-based index cursor - 2. With "ABC" and cursor
        // 3 that is index 1, the "B", and the cursor goes to 2.
        if (field.cursor - 2 < static_cast<int>(field.text.size()))
          field.text.erase(static_cast<size_t>(field.cursor - 2), 1);
        --field.cursor;
        StoreField(field);
      }
      break;
    case keys::kTab:
    case keys::kEnter:
    case keys::kCtrlRight:
      MoveWithExitHook(run, true);
      break;
    case keys::kEsc:
      // ESC leaves without validating or storing. What earlier keys have stored in the variables
      // is not undone.
      if (form.escAllowed) run.ended = true;
      break;
    case keys::kShiftTab:
    case keys::kCtrlLeft:
      MoveWithExitHook(run, false);
      break;
    case kAltD:
      field.text.clear();
      field.cursor = 1;
      StoreField(field);
      break;
    case keys::kHome:
      field.cursor = 1;
      break;
    case keys::kEnd:
      CursorEnd(field);
      break;
    case keys::kLeft:
      field.cursor = std::max(1, field.cursor - 1);
      break;
    case keys::kRight:
      CursorRight(field);
      break;
    case keys::kUp:
      MoveTo(run, field.up);
      break;
    case keys::kDown:
      MoveTo(run, field.down);
      break;
    case keys::kIns:
      ToggleInsert(form);
      break;
    case keys::kDel:
      if (field.cursor <= static_cast<int>(field.text.size()))
        field.text.erase(static_cast<size_t>(field.cursor - 1), 1);
      break;
    default:
      break;
  }
}

void ShowCurrent(FormRunState& run, int fieldBefore) {
  Form& form = run.form;
  const FormField& field = form.fields[form.currentField];
  ShowField(form, field, true);
  PlaceCursor(field);
  // True only on arriving in another field, so clearOnFirstKey acts on the first key there; a
  // cursor key used first already turns it off.
  run.firstKey = form.currentField != fieldBefore;
}

void KeyStep(FormRunState& run) {
  Form& form = run.form;
  int fieldBefore = form.currentField;
  uint8_t key = GetKey();
  bool high = TypedHighCharacter();
  int field = form.currentField;
  int action = kActionNone;
  // The hook may change the key itself; setting it to 0 swallows it, as the editing and typing
  // steps below pass over 0. Typed characters flagged as high do not reach the hook, whose key
  // codes of 128 and up would otherwise be ambiguous.
  if (!high && form.keyHook) form.keyHook(key, field, action);
  CarryOutAction(run, action, field);
  // A hook can move simply by changing the field number, with no action. After
  // kActionReloadAndMove has succeeded the numbers are already equal, so the move is not made
  // twice.
  if (!run.ended && field != form.currentField) MoveTo(run, field);
  if (run.ended) {
    FormEngine().lastKey = key;
    return;
  }

  // A typed character of code 128 or more is never taken for the accept key.
  if (key == form.acceptKey && (!high || key < 128)) {
    FormField& current = form.fields[form.currentField];
    // When the field is invalid the accept key has no effect beyond being recorded, and the loop
    // goes on in the same field.
    if (FieldValid(current)) {
      StoreField(current);
      run.ended = true;
    }
    FormEngine().lastKey = key;
    return;
  }
  FormField& current = form.fields[form.currentField];
  if (!Unrestricted(current.allowed) && !current.allowed.contains(key)) return;

  if (key != 0 && !high) HandleEditingKey(run, key);
  // The field is looked up again because the editing step may have moved to another one. Codes of
  // 128 and up count as characters only when flagged as high; otherwise they are special keys such
  // as F10 and must not be typed.
  if (!run.ended && key >= 32 && (key < 128 || high))
    TypeCharacter(form, form.fields[form.currentField], key, run.firstKey);

  if (!run.ended) {
    ShowCurrent(run, fieldBefore);
    const FormField& now = form.fields[form.currentField];
    bool full = static_cast<int>(now.text.size()) == now.capacity && now.capacity > 0;
    // Typing the last free position leaves the cursor on it: with capacity 3 and "AB", a "C" moves
    // the cursor to 4, clamped back to 3, and the field is left. The test that the field is
    // unchanged stops a key that has already moved from moving a second time.
    if (form.currentField == fieldBefore && full && now.cursor == now.capacity && key >= 32 &&
        key <= 126 && now.advanceWhenFull) {
      MoveTo(run, now.next);
      if (!run.ended) ShowCurrent(run, fieldBefore);
    }
  }
  FormEngine().lastKey = key;
}

// Shared part of FieldText, FieldByte, FieldWord, ...: binds the variable,
// sets the picture and the option defaults and makes the text.
void DefineField(int fieldNumber, int kind, FieldVariable variable, std::string_view picture,
                 int64_t minimum, int64_t maximum) {
  FormField& field = FieldOfCurrentForm(fieldNumber);
  field.kind = kind;
  // Only a pointer to the caller's variable is kept, so the variable must live as long as the form
  // is used.
  field.variable = variable;
  field.picture = std::string(picture.substr(0, kMaxPictureLength));
  field.capacity = CountInputPositions(field.picture);
  field.minimum = minimum;
  field.maximum = maximum;
  // The options go back to their defaults with each binding, so FieldOptions has to be called
  // after it. Position and links are left alone, and FieldPlace may come before or after.
  field.rightAligned = false;
  field.emptyAllowed = true;
  field.zeroShownEmpty = true;
  field.clearOnFirstKey = false;
  field.advanceWhenFull = false;
  field.allowed = kNoRestriction;
  field.excluded = kNoRestriction;
  field.cursor = 1;
  // Has to come last: making the text needs the variable, the capacity and zeroShownEmpty set
  // above.
  ReloadField(field);
}

// Limits of the unsigned kinds: a maximum of 0 or below the minimum means the
// type's largest value; a minimum above the maximum then means 0.
std::pair<int64_t, int64_t> UnsignedLimits(int64_t minimum, int64_t maximum, int64_t largest) {
  // A minimum of 10 with a maximum of 5 gives 10 to 255 for a byte, and 0 with 0 gives the full
  // range.
  if (maximum == 0 || maximum < minimum) maximum = largest;
  if (minimum > maximum) minimum = 0;
  return {minimum, maximum};
}

}  // namespace

FormEngineState& FormEngine() {
  static FormEngineState state;
  return state;
}

void ResetFormEngine() {
  FormEngine() = FormEngineState{};
}

void FormSetup(int count) {
  FormEngineState& engine = FormEngine();
  engine.setUp = true;
  // A count out of range leaves existing forms untouched; a valid one wipes them all, with their
  // hooks and colours.
  if (count < 1 || count > kMaxForms) return;
  for (Form& form : engine.forms) form = Form{};
  engine.formCount = count;
  engine.currentForm = 1;
}

void FormSelect(int form) {
  FormEngineState& engine = FormEngine();
  if (!engine.setUp) AbEnd(12);
  if (form < 1 || form > engine.formCount) AbEnd(13);
  engine.currentForm = form;
}

void FormFields(int count) {
  if (!FormEngine().setUp) FormSetup(1);
  if (count < 1 || count > kMaxFormFields) AbEnd(1);
  Form& form = CurrentForm();
  // One slot more than asked for, because fields are numbered from 1. Earlier fields are lost with
  // their bindings, while the form's colours, hooks and accept key stay.
  form.fields.assign(static_cast<size_t>(count) + 1, FormField{});
  form.fieldCount = count;
  if (form.currentField > count) form.currentField = 1;
  form.fieldsMade = true;
  form.drawn = false;
}

void FormColours(int currentFg, int currentBg, int otherFg, int otherBg, int helpFg, int helpBg) {
  Form& form = CurrentForm();
  auto byte = [](int v) { return static_cast<uint8_t>(v); };
  form.colours = {byte(currentFg), byte(currentBg), byte(otherFg),
                  byte(otherBg),   byte(helpFg),    byte(helpBg)};
}

void FieldPlace(int fieldNumber, int up, int down, int previous, int next, int column, int row) {
  Form& form = FormWithFields();
  FormField& field = CheckedField(form, fieldNumber);
  if (column < 1 || column > platform::kScreenColumns || row < 1 || row > Screen().screenRows)
    AbEnd(6);
  auto take = [&form](int& slot, int neighbour) {
    // A neighbour outside 0 to the field count is ignored without an error, and the link keeps its
    // former value, 0 in a new field.
    if (neighbour >= 0 && neighbour <= form.fieldCount) slot = neighbour;
  };
  take(field.up, up);
  take(field.down, down);
  take(field.previous, previous);
  take(field.next, next);
  field.column = column;
  field.row = row;
}

void FieldText(int field, std::string& variable, std::string_view picture) {
  DefineField(field, kFieldText, &variable, picture, 0, 0);
}

void FieldByte(int field, uint8_t& variable, std::string_view picture, uint8_t minimum,
               uint8_t maximum) {
  auto [low, high] = UnsignedLimits(minimum, maximum, 255);
  DefineField(field, kFieldByte, &variable, picture.empty() ? "###" : picture, low, high);
}

void FieldWord(int field, uint16_t& variable, std::string_view picture, uint16_t minimum,
               uint16_t maximum) {
  auto [low, high] = UnsignedLimits(minimum, maximum, 65535);
  DefineField(field, kFieldWord, &variable, picture.empty() ? "#####" : picture, low, high);
}

void FieldSignedWord(int field, int16_t& variable, std::string_view picture, int16_t minimum,
                     int16_t maximum) {
  // Equal limits are kept, unlike in the unsigned kinds: 0 and 0 here allow only the value 0.
  int64_t high = maximum < minimum ? int64_t{32767} : int64_t{maximum};
  DefineField(field, kFieldSignedWord, &variable, picture.empty() ? "######" : picture, minimum,
              high);
}

void FieldSignedLong(int field, int32_t& variable, std::string_view picture, int32_t minimum,
                     int32_t maximum) {
  int64_t high = maximum < minimum ? int64_t{2147483647} : int64_t{maximum};
  DefineField(field, kFieldSignedLong, &variable, picture.empty() ? "###########" : picture,
              minimum, high);
}

void FieldYesNo(int field, bool& variable) {
  DefineField(field, kFieldYesNo, &variable, "!", 0, 0);
}

void FieldOptions(int fieldNumber, int flags, const CharSet& allowed, const CharSet& excluded) {
  FormField& field = FieldOfCurrentForm(fieldNumber);
  field.emptyAllowed = (flags & kOptionEmptyAllowed) != 0;
  field.zeroShownEmpty = (flags & kOptionZeroShownEmpty) != 0;
  field.rightAligned = (flags & kOptionRightAligned) != 0;
  field.clearOnFirstKey = (flags & kOptionClearOnFirstKey) != 0;
  field.advanceWhenFull = (flags & kOptionAdvanceWhenFull) != 0;
  field.allowed = allowed;
  field.excluded = excluded;
  // The text was made under the default options, where a 0 became an empty text, so it is made
  // again for the new ones.
  ReloadField(field);
}

void FormEscAllowed(bool allowed) {
  CurrentForm().escAllowed = allowed;
}

void FormAcceptKey(uint8_t key) {
  CurrentForm().acceptKey = key;
}

void FormKeyHook(FormKeyHookProc hook) {
  CurrentForm().keyHook = std::move(hook);
}

void FormExitHook(FormExitHookProc hook) {
  CurrentForm().exitHook = std::move(hook);
}

void FormDraw() {
  Form& form = FormWithFields();
  ShowAll(form);
  form.drawn = true;
}

void FormReload() {
  ReloadAll(FormWithFields());
}

void FieldReload() {
  Form& form = FormWithFields();
  // Changes only the text and the cursor; nothing is drawn here, whereas FormReload draws all
  // fields.
  ReloadField(CheckedField(form, form.currentField));
}

void FieldTypeChar(int fieldNumber, std::string_view text) {
  Form& form = FormWithFields();
  FormField& field = CheckedField(form, fieldNumber);
  if (text.empty()) return;
  // Only the first character of the text is used. It follows the picture and the sets like a typed
  // key and is stored in the variable, but never clears the field first.
  TypeCharacter(form, field, static_cast<uint8_t>(text[0]), false);
  ShowField(form, field, fieldNumber == form.currentField);
}

void FormRun(int startField) {
  Form& form = FormWithFields();
  if (!form.drawn) FormDraw();
  // A start field out of range, such as 0, resumes at the field the form was last in.
  if (startField >= 1 && startField <= form.fieldCount) form.currentField = startField;
  CheckedField(form, form.currentField);
  FormRunState run{form};
  const FormField& field = form.fields[form.currentField];
  ShowField(form, field, true);
  PlaceCursor(field);
  run.firstKey = true;
  CursorNormal();
  while (!run.ended) KeyStep(run);
}

void FormFree() {
  Form& form = CurrentForm();
  if (!form.fieldsMade) AbEnd(10);
  // Colours, hooks and options go back to their defaults too, but the form's number stays valid,
  // so FormFields can build it anew.
  form = Form{};
}

uint8_t FormLastKey() {
  return FormEngine().lastKey;
}

}  // namespace tui
