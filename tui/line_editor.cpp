// The line editor: one text field edited in place, and the prompt routines
// built on it (labelled text, yes/no and number questions).
#include <algorithm>

#include "text/text_utils.h"
#include "tui/keyboard.h"
#include "tui/screen.h"

namespace tui {

namespace {

constexpr int kMaxFieldWidth = 80;
constexpr uint8_t kMaskChar = 15;
constexpr uint8_t kAltD = keys::AltLetter('D');

struct ColourPair {
  int fg, bg;
};

struct PromptColours {
  ColourPair field, label, frame;
};

PromptColours PromptColourSet() {
  if (IsColour()) return {{LightCyan, Black}, {LightGray, Blue}, {Yellow, Cyan}};
  return {{Black, LightGray}, {White, Black}, {White, Black}};
}

bool IsLetter(uint8_t c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
bool IsDigit(uint8_t c) {
  return c >= '0' && c <= '9';
}
bool IsSign(uint8_t c) {
  return c == '+' || c == '-';
}

// Space, letters, digits, punctuation and "+", "-", ".": every printable
// character of the ASCII half.
bool IsTextCharacter(uint8_t c) {
  return c >= ' ' && c <= '~';
}

bool IsNumberKind(int kind) {
  return kind >= kKindSigned && kind <= kKindUnsigned;
}

// Whether a field of the kind takes the character typed at the cursor
// position (1-based) of the text.
bool AcceptsCharacter(int kind, uint8_t c, const std::string& text, int position) {
  switch (kind) {
    case kKindText:
    case kKindUpper:
    case kKindMasked:
      return IsTextCharacter(c);
    case kKindYesNo:
      return c == 'Y' || c == 'N';
    case kKindLetters:
      return c == ' ' || IsLetter(c);
    case kKindSigned:
    case kKindSigned2:
      return IsDigit(c) || (IsSign(c) && position == 1);
    case kKindDecimal:
      return IsDigit(c) || (IsSign(c) && position == 1) ||
             (c == '.' && text.find('.') == std::string::npos);
    case kKindUnsigned:
      return IsDigit(c);
    default:
      return false;
  }
}

std::string FieldImage(const std::string& text, int width, int kind, bool rightAligned) {
  char fill = static_cast<char>(LineEditor().options.fillChar);
  std::string shown =
      kind == kKindMasked ? std::string(text.size(), static_cast<char>(kMaskChar)) : text;
  return rightAligned ? text::JustifyRight(shown, width, fill)
                      : text::JustifyLeft(shown, width, fill);
}

struct Field {
  int column, row, width, fg, bg, kind;
  std::string text;
  int position = 1;  // cursor position in the text, 1 ... width
  bool insert = false;
};

void DrawField(const Field& field) {
  WriteText(field.column, field.row, field.fg, field.bg,
            FieldImage(field.text, field.width, field.kind, false));
  MoveCursor(field.column + field.position - 1, field.row);
}

void ShowInsertMode(bool insert) {
  insert ? CursorHalf() : CursorNormal();
}

int TextLength(const Field& field) {
  return static_cast<int>(field.text.size());
}

void TypeCharacter(Field& field, uint8_t c) {
  size_t at = static_cast<size_t>(field.position - 1);
  if (!field.insert && field.position <= TextLength(field)) {
    field.text[at] = static_cast<char>(c);
  } else if (TextLength(field) < field.width) {
    field.text.insert(at, 1, static_cast<char>(c));
  } else {
    return;
  }
  if (field.position < field.width) ++field.position;
}

enum class EditStep { Continue, Store, Abandon };

// Carries out one key on the field.
EditStep ApplyKey(Field& field, uint8_t key, bool firstKey) {
  const LineEditorOptions& options = LineEditor().options;
  if (options.terminatorKeys.contains(key))
    return key == keys::kEsc ? EditStep::Abandon : EditStep::Store;
  int length = TextLength(field);
  switch (key) {
    case keys::kBackspace:
      if (field.position > 1) field.text.erase(static_cast<size_t>(--field.position - 1), 1);
      return EditStep::Continue;
    case keys::kEsc:
    case keys::kAltEsc:
      return options.escAllowed ? EditStep::Abandon : EditStep::Continue;
    case keys::kEnter:
    case keys::kAltEnter:
      return EditStep::Store;
    case keys::kLeft:
    case keys::kAltLeft:
      if (field.position > 1) --field.position;
      return EditStep::Continue;
    case keys::kRight:
    case keys::kAltRight:
      if (field.position < field.width && field.position <= length) ++field.position;
      return EditStep::Continue;
    case keys::kHome:
      field.position = 1;
      return EditStep::Continue;
    case keys::kEnd:
      field.position = std::min(length + 1, field.width);
      return EditStep::Continue;
    case keys::kIns:
      if (field.kind != kKindYesNo) {
        field.insert = !field.insert;
        ShowInsertMode(field.insert);
      }
      return EditStep::Continue;
    case keys::kDel:
      if (field.position <= length) field.text.erase(static_cast<size_t>(field.position - 1), 1);
      return EditStep::Continue;
    case kAltD:
      field.text.clear();
      field.position = 1;
      return EditStep::Continue;
    default:
      break;
  }
  if (!AcceptsCharacter(field.kind, key, field.text, field.position)) return EditStep::Continue;
  if (firstKey && options.clearOnFirstKey && key != 'Y' && key != 'N') {
    field.text.clear();
    field.position = 1;
  }
  TypeCharacter(field, key);
  return field.kind == kKindYesNo ? EditStep::Store : EditStep::Continue;
}

Field PlaceField(int column, int row, int width, int fg, int bg, int kind,
                 const std::string& text) {
  width = std::clamp(width, 1, kMaxFieldWidth);
  if (column < 1 || column > platform::kScreenColumns) column = 1;
  if (column + width > platform::kScreenColumns + 1) column = platform::kScreenColumns + 1 - width;
  if (row < 1 || row > platform::kScreenRows) row = 1;
  return Field{column, row, width, fg, bg, kind, text::LeftPart(text, width)};
}

// Edits the text in place; returns whether the result was stored into it.
bool RunEdit(int column, int row, int width, int fg, int bg, int kind, std::string& text) {
  LineEditorState& editor = LineEditor();
  const LineEditorOptions& options = editor.options;
  CursorInfo before = GetCursor();
  Field field = PlaceField(column, row, width, fg, bg, kind, text);
  field.position = options.cursorAtStart ? 1 : std::min(TextLength(field) + 1, field.width);
  field.insert = options.insertDefault;
  ShowInsertMode(field.insert);
  DrawField(field);

  EditStep step = EditStep::Continue;
  bool firstKey = true;
  uint8_t key = 0;
  while (step == EditStep::Continue) {
    key = GetKey();
    // A typed character of code 128 or more shares its code with an editing
    // key (132 is ESC, 133 ENTER, 199 Home...); no field kind takes it, so it
    // is ignored instead of acting as that key.
    if (!TypedHighCharacter()) {
      bool upperCased = field.kind == kKindUpper || field.kind == kKindYesNo;
      if (upperCased && key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 'a' + 'A');
      step = ApplyKey(field, key, firstKey);
      DrawField(field);
    }
    firstKey = false;
  }

  editor.lastKey = key;
  bool stored = step == EditStep::Store;
  if (stored) text = field.text;
  bool rightAligned = options.rightJustifyNumbers && IsNumberKind(field.kind);
  WriteText(field.column, field.row, field.fg, field.bg,
            FieldImage(text::LeftPart(text, field.width), field.width, field.kind, rightAligned));
  MoveCursor(before.column, before.row);
  SetCursorShape(before.start, before.end);
  return stored;
}

enum class LabelPlace { Beside, Top, Bottom };

bool IsValidNumberEntry(const std::string& text, int minimum, int maximum) {
  std::optional<int16_t> number = text::TryTextToInt(text);
  if (!number || *number < minimum || *number > maximum) return false;
  return text.size() <= 2 || text <= "255";
}

}  // namespace

LineEditorState& LineEditor() {
  static LineEditorState state;
  return state;
}

void ResetLineEditor() {
  LineEditor() = LineEditorState{};
}

uint8_t LastKey() {
  return LineEditor().lastKey;
}
bool LeftEmpty() {
  return LineEditor().leftEmpty;
}

void EditField(int column, int row, int width, int fg, int bg, int kind, std::string& text) {
  RunEdit(column, row, width, fg, bg, kind, text);
}

void PromptLabel(int& column, int& row, int frameStyle, std::string_view label, int width) {
  bool framed = frameStyle != 0;
  int topRow = framed ? row - 1 : row;
  if (topRow < 1 || topRow > Screen().screenRows) row = 2;
  if (column == 0) column = 2;

  LabelPlace place = LabelPlace::Beside;
  std::string text(label);
  if (framed && text.size() >= 2 && (text[0] == '^' || text[0] == '_')) {
    place = text[0] == '^' ? LabelPlace::Top : LabelPlace::Bottom;
    text.erase(0, 1);
  }
  int length = static_cast<int>(text.size());
  int boxWidth = place == LabelPlace::Beside ? width + length + 1 : std::max(length, width) + 1;
  if (column + boxWidth >= platform::kScreenColumns + 2)
    column = platform::kScreenColumns + 1 - boxWidth;

  PromptColours colours = PromptColourSet();
  if (framed)
    DrawBox(column, row - 1, column + boxWidth, row + 1, colours.frame.fg, colours.frame.bg,
            frameStyle);
  switch (place) {
    case LabelPlace::Top:
      WriteText(column + 1, row - 1, colours.label.fg, colours.label.bg, text);
      column += 1;
      break;
    case LabelPlace::Bottom:
      WriteText(column + boxWidth - length, row + 1, colours.label.fg, colours.label.bg, text);
      column += 1;
      break;
    case LabelPlace::Beside:
      if (framed) column += 1;
      WriteText(column, row, colours.label.fg, colours.label.bg, text);
      column += length;
      break;
  }
}

void AskText(std::string& text, int column, int row, int frameStyle, std::string_view label,
             int width) {
  text = text::UpperText(text);
  PromptLabel(column, row, frameStyle, label, width);
  ColourPair field = PromptColourSet().field;
  EditField(column, row, width, field.fg, field.bg, kKindUpper, text);
}

void AskYesNo(bool& answer, int column, int row, int frameStyle, std::string_view label) {
  std::string text = answer ? "Y" : "N";
  PromptLabel(column, row, frameStyle, label, 1);
  ColourPair field = PromptColourSet().field;
  LineEditorOptions& options = LineEditor().options;
  bool insertDefault = options.insertDefault;
  options.insertDefault = false;
  EditField(column, row, 1, field.fg, field.bg, kKindYesNo, text);
  options.insertDefault = insertDefault;
  answer = text == "Y";
}

void AskNumber(int& value, int minimum, int maximum, int column, int row, int frameStyle,
               std::string_view label, int width) {
  LineEditorState& editor = LineEditor();
  if (maximum == 0) maximum = 255;
  if (minimum >= maximum) minimum = 0;
  if (value < minimum || value > maximum) value = minimum;
  editor.leftEmpty = false;

  PromptLabel(column, row, frameStyle, label, width);
  ColourPair field = PromptColourSet().field;
  std::string text =
      value == 0 && editor.options.blankZero ? std::string() : text::IntToText(value);
  for (;;) {
    if (!RunEdit(column, row, width, field.fg, field.bg, kKindUnsigned, text)) return;
    if (text.empty() && editor.options.emptyEndsNumber) {
      editor.leftEmpty = true;
      return;
    }
    if (IsValidNumberEntry(text, minimum, maximum)) {
      value = text::TextToInt(text);
      return;
    }
  }
}

}  // namespace tui
