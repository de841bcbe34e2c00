// Key decoding for the ncursesw terminal: what ncurses reports (a character
// or a key code) becomes a GetKey code (platform/key_codes.h).
//
// ncurses matches the escape sequences of the terminal's terminfo entry. On
// top of it sit, per terminal family, a table from ncurses key codes to GetKey
// codes (the families number their shifted function keys differently) and the
// sequences terminfo lacks (modified function keys, Alt+letters, the Home/End
// variants), bound with define_key to private key codes. A sequence that
// ncurses does not know comes back as ESC followed by its bytes; the decoder
// swallows it whole so that it is never typed into a field.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "platform/terminal.h"

namespace platform {

enum class TerminalFamily {
  kXterm,         // xterm and the VTE terminals (same sequences)
  kTmuxScreen,    // tmux and GNU screen
  kLinuxConsole,  // the Linux virtual console
};

// The family of a terminfo name ("xterm-256color", "screen.xterm", "linux").
TerminalFamily FamilyOf(std::string_view termName);

// One report of ncurses' wget_wch: a key code (KEY_CODE_YES) or a character.
struct RawInput {
  bool keyCode = false;
  int value = 0;
  bool operator==(const RawInput&) const = default;
};

enum class InputAction {
  kNothing,     // swallowed (unknown sequence, character without a code page 437 form)
  kKey,         // a GetKey code
  kSuspend,     // Ctrl-Z
  kMouse,       // ncurses has a mouse event ready (getmouse)
  kResize,      // ncurses noticed a new window size
  kPasteStart,  // bracketed paste begins: what follows is text
  kPasteEnd,
};

struct Decoded {
  InputAction action = InputAction::kNothing;
  KeyEvent key;
  std::optional<RawInput> pushBack;  // input read ahead that belongs to the next key
};

// Reads the next input that is already waiting or arrives within waitMs.
using NextInput = std::function<std::optional<RawInput>(int waitMs)>;

struct KeyTable {
  std::unordered_map<int, uint8_t> keys;  // ncurses key code -> GetKey code
  int pasteStart = 0;                     // private key codes of the paste brackets
  int pasteEnd = 0;
};

// Builds the table for the current ncurses screen and binds the sequences its
// terminfo entry lacks. Call once per screen, after newterm and keypad.
KeyTable BindKeys(TerminalFamily family);

// Turns one input (and, after ESC, the bytes that came with it) into an action.
Decoded DecodeInput(const KeyTable& table, RawInput first, const NextInput& next);

// A typed character (Unicode) as a key: Enter, Backspace, Tab, control codes,
// code page 437 characters; nullopt when it has no code page 437 form.
std::optional<KeyEvent> CharacterKey(char32_t ch);

}  // namespace platform
