// All keyboard (and mouse) input: GetKey folds characters, extended keys and
// mouse actions into one byte code (platform/key_codes.h). On top of it the
// line editor edits one field in place, with three prompt routines.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/key_codes.h"

namespace tui {

struct KeyboardState {
  bool typedHighCharacter = false;        // the last key was a typed character of code >= 128
  std::function<void()> idleHook;         // called while GetKey waits
  std::function<void(uint8_t&)> keyHook;  // may change the final code
};
KeyboardState& Keyboard();
// Start-up (part of ResetToolkit): no hooks, no typed character.
void ResetKeyboard();

// The code of an extended key (keyboard scan code): scan + 128 for the scan
// codes the programs know, scan + 6 for 128-140; nullopt for a key that is
// discarded.
std::optional<uint8_t> ExtendedKeyCode(int scanCode);
// Whether a code delivered for an extended key is one GetKey passes on.
bool IsExtendedKeyCode(uint8_t code);

// Waits for a key (presenting the screen first) and returns its code.
uint8_t GetKey();
// Whether a key is waiting, without reading it.
bool KeyPressed();
bool TypedHighCharacter();

// Line editor field kinds.
enum FieldKind : int {
  kKindText = 1,
  kKindUpper = 2,
  kKindYesNo = 3,
  kKindLetters = 4,
  kKindSigned = 5,
  kKindSigned2 = 6,
  kKindDecimal = 7,
  kKindUnsigned = 8,
  kKindMasked = 11,
};

struct LineEditorOptions {
  uint8_t fillChar = 250;
  bool cursorAtStart = false;
  bool insertDefault = false;
  bool escAllowed = true;
  bool emptyEndsNumber = true;
  bool rightJustifyNumbers = false;
  bool clearOnFirstKey = false;
  bool blankZero = true;
  std::set<uint8_t> terminatorKeys = {13, 133};
};

struct LineEditorState {
  LineEditorOptions options;
  uint8_t lastKey = 0;
  bool leftEmpty = false;
};
LineEditorState& LineEditor();
// Start-up (part of ResetToolkit): the default options, no key read yet.
void ResetLineEditor();

void EditField(int column, int row, int width, int fg, int bg, int kind, std::string& text);
void PromptLabel(int& column, int& row, int frameStyle, std::string_view label, int width);
void AskText(std::string& text, int column, int row, int frameStyle, std::string_view label,
             int width);
void AskYesNo(bool& answer, int column, int row, int frameStyle, std::string_view label);
void AskNumber(int& value, int minimum, int maximum, int column, int row, int frameStyle,
               std::string_view label, int width);
uint8_t LastKey();
bool LeftEmpty();

}  // namespace tui
