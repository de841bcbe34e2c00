#include "platform/key_decoder.h"

#include <curses.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/key_codes.h"
#include "text/cp437.h"

namespace platform {
namespace {

constexpr char32_t kEscChar = 27;
constexpr char32_t kCtrlZ = 26;
// How long the rest of an escape sequence may take once its start is in.
constexpr int kSequenceWaitMs = 50;
constexpr int kMaxSequenceLength = 32;
// Private key codes for the sequences bound with define_key; far above the
// codes ncurses gives to terminfo's own (extended) key capabilities.
constexpr int kFirstPrivateKey = 0x3000;

struct Sequence {
  std::string bytes;
  uint8_t code;
};

// Function key n (1-10) with the xterm modifier parameter (2 Shift, 3 Alt, 5 Ctrl).
std::string ModifiedFunctionKey(int n, int modifier) {
  static constexpr int kTilde[] = {15, 17, 18, 19, 20, 21};  // F5..F10
  std::string mod = std::to_string(modifier);
  if (n <= 4) return "\033[1;" + mod + static_cast<char>('P' + n - 1);
  return "\033[" + std::to_string(kTilde[n - 5]) + ";" + mod + "~";
}

// Sequences of xterm, the VTE terminals, tmux, screen and the Linux console,
// by what they mean. terminfo names only some of them for any one terminal.
std::vector<Sequence> KnownSequences() {
  std::vector<Sequence> list = {
      {"\033[A", keys::kUp},           {"\033OA", keys::kUp},
      {"\033[B", keys::kDown},         {"\033OB", keys::kDown},
      {"\033[C", keys::kRight},        {"\033OC", keys::kRight},
      {"\033[D", keys::kLeft},         {"\033OD", keys::kLeft},
      {"\033[H", keys::kHome},         {"\033OH", keys::kHome},
      {"\033[1~", keys::kHome},        {"\033[7~", keys::kHome},
      {"\033[F", keys::kEnd},          {"\033OF", keys::kEnd},
      {"\033[4~", keys::kEnd},         {"\033[8~", keys::kEnd},
      {"\033[2~", keys::kIns},         {"\033[3~", keys::kDel},
      {"\033[5~", keys::kPgUp},        {"\033[6~", keys::kPgDn},
      {"\033[Z", keys::kShiftTab},     {"\033[1;5D", keys::kCtrlLeft},
      {"\033[1;5C", keys::kCtrlRight}, {"\033[1;5F", keys::kCtrlEnd},
      {"\033[1;5H", keys::kCtrlHome},  {"\033[5;5~", keys::kCtrlPgUp},
      {"\033[6;5~", keys::kCtrlPgDn},  {"\033OP", keys::F(1)},
      {"\033OQ", keys::F(2)},          {"\033OR", keys::F(3)},
      {"\033OS", keys::F(4)},          {"\033[11~", keys::F(1)},
      {"\033[12~", keys::F(2)},        {"\033[13~", keys::F(3)},
      {"\033[14~", keys::F(4)},        {"\033[[A", keys::F(1)},
      {"\033[[B", keys::F(2)},         {"\033[[C", keys::F(3)},
      {"\033[[D", keys::F(4)},         {"\033[[E", keys::F(5)},
      {"\033[15~", keys::F(5)},        {"\033[17~", keys::F(6)},
      {"\033[18~", keys::F(7)},        {"\033[19~", keys::F(8)},
      {"\033[20~", keys::F(9)},        {"\033[21~", keys::F(10)},
  };
  for (int n = 1; n <= 10; ++n) {
    list.push_back({ModifiedFunctionKey(n, 2), keys::ShiftF(n)});
    list.push_back({ModifiedFunctionKey(n, 3), keys::AltF(n)});
    list.push_back({ModifiedFunctionKey(n, 5), keys::CtrlF(n)});
  }
  // ESC with a letter is Alt+letter; ESC with a digit is F1..F10, for the
  // desktop terminals that keep F1 and F10 for themselves.
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    uint8_t code = keys::AltLetter(letter);
    if (code == 0) continue;
    list.push_back({std::string("\033") + letter, code});
    list.push_back({std::string("\033") + static_cast<char>(letter - 32), code});
  }
  for (int digit = 0; digit <= 9; ++digit)
    list.push_back(
        {std::string("\033") + static_cast<char>('0' + digit), keys::F(digit == 0 ? 10 : digit)});
  return list;
}

void AddFunctionKeys(KeyTable& table, int firstNcurses, uint8_t firstCode, int count) {
  for (int i = 0; i < count; ++i)
    table.keys[KEY_F(firstNcurses + i)] = static_cast<uint8_t>(firstCode + i);
}

// How each family numbers its function keys in terminfo.
void AddFamilyFunctionKeys(KeyTable& table, TerminalFamily family) {
  AddFunctionKeys(table, 1, keys::kF1, 10);
  if (family == TerminalFamily::kLinuxConsole) {
    // The console sends Shift-F1..F10 as the F11..F20 strings and Ctrl-Fn as Fn.
    AddFunctionKeys(table, 11, keys::kShiftF1, 10);
    return;
  }
  // xterm numbering, which the tmux entry shares (screen names only F1-F12).
  table.keys[KEY_F(11)] = keys::kF11;
  table.keys[KEY_F(12)] = keys::kF12;
  AddFunctionKeys(table, 13, keys::kShiftF1, 10);
  AddFunctionKeys(table, 25, keys::kCtrlF1, 10);
  AddFunctionKeys(table, 49, keys::kAltF1, 10);
}

void AddEditingKeys(KeyTable& table) {
  const std::pair<int, uint8_t> kKeys[] = {
      {KEY_UP, keys::kUp},       {KEY_DOWN, keys::kDown},     {KEY_LEFT, keys::kLeft},
      {KEY_RIGHT, keys::kRight}, {KEY_HOME, keys::kHome},     {KEY_END, keys::kEnd},
      {KEY_PPAGE, keys::kPgUp},  {KEY_NPAGE, keys::kPgDn},    {KEY_IC, keys::kIns},
      {KEY_DC, keys::kDel},      {KEY_BTAB, keys::kShiftTab}, {KEY_BACKSPACE, keys::kBackspace},
      {KEY_ENTER, keys::kEnter}, {KEY_A1, keys::kHome},       {KEY_A3, keys::kPgUp},
      {KEY_C1, keys::kEnd},      {KEY_C3, keys::kPgDn},       {KEY_SHOME, keys::kHome},
      {KEY_SEND, keys::kEnd},
  };
  for (auto [ncursesKey, code] : kKeys) table.keys[ncursesKey] = code;
}

// Binds a sequence to a private code unless terminfo already binds it; either
// way the code it arrives as maps to what the sequence means.
void BindSequence(KeyTable& table, const std::string& bytes, uint8_t code, int& nextPrivate) {
  int existing = key_defined(bytes.c_str());
  if (existing > 0) {
    table.keys[existing] = code;
    return;
  }
  if (existing < 0) return;  // a prefix of longer bound sequences; the fallback decodes it
  if (define_key(bytes.c_str(), nextPrivate) == OK) table.keys[nextPrivate++] = code;
}

int BindPrivate(const char* bytes, int& nextPrivate) {
  int existing = key_defined(bytes);
  if (existing > 0) return existing;
  if (existing < 0 || define_key(bytes, nextPrivate) != OK) return 0;
  return nextPrivate++;
}

KeyEvent Extended(uint8_t code) {
  return {code, code < 128};
}

Decoded KeyAction(KeyEvent key) {
  return {InputAction::kKey, key, std::nullopt};
}
Decoded Swallowed() {
  return {};
}

// Reads the rest of an unknown CSI sequence (parameters up to its final byte).
// The Linux console's CSI [ letter form ends one byte later.
void SwallowControlSequence(const NextInput& next) {
  auto in = next(kSequenceWaitMs);
  if (!in || in->keyCode) return;
  if (in->value == '[') {
    next(kSequenceWaitMs);
    return;
  }
  if (in->value >= 0x40 && in->value <= 0x7E) return;
  for (int i = 0; i < kMaxSequenceLength; ++i) {
    auto part = next(kSequenceWaitMs);
    if (!part || part->keyCode) return;
    if (part->value >= 0x40 && part->value <= 0x7E) return;
  }
}

bool IsLetter(int ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// ESC from ncurses: alone (the user pressed ESC), or the start of a sequence
// ncurses could not match, whose bytes follow at once.
Decoded DecodeAfterEscape(const NextInput& next) {
  const Decoded esc = KeyAction({keys::kEsc, true});
  auto in = next(0);
  if (!in) return esc;
  if (in->keyCode) return {InputAction::kKey, esc.key, in};  // ESC, then a key of its own
  int ch = in->value;
  if (ch == '[') {
    SwallowControlSequence(next);
    return Swallowed();
  }
  if (ch == 'O') {
    auto final = next(kSequenceWaitMs);
    if (!final) return KeyAction(Extended(keys::AltLetter('O')));
    return Swallowed();
  }
  if (IsLetter(ch)) return KeyAction(Extended(keys::AltLetter(static_cast<char>(ch))));
  if (ch >= '0' && ch <= '9') return KeyAction(Extended(keys::F(ch == '0' ? 10 : ch - '0')));
  if (ch < 32 || ch == 127) return {InputAction::kKey, esc.key, in};  // ESC, then a control key
  return Swallowed();  // Alt with punctuation: no key of the programs
}

}  // namespace

TerminalFamily FamilyOf(std::string_view termName) {
  if (termName.starts_with("linux")) return TerminalFamily::kLinuxConsole;
  if (termName.starts_with("screen") || termName.starts_with("tmux"))
    return TerminalFamily::kTmuxScreen;
  return TerminalFamily::kXterm;
}

KeyTable BindKeys(TerminalFamily family) {
  KeyTable table;
  AddEditingKeys(table);
  AddFamilyFunctionKeys(table, family);
  int nextPrivate = kFirstPrivateKey;
  for (const Sequence& sequence : KnownSequences())
    BindSequence(table, sequence.bytes, sequence.code, nextPrivate);
  table.pasteStart = BindPrivate("\033[200~", nextPrivate);
  table.pasteEnd = BindPrivate("\033[201~", nextPrivate);
  return table;
}

std::optional<KeyEvent> CharacterKey(char32_t ch) {
  switch (ch) {
    case 0:
      return std::nullopt;
    case '\r':
    case '\n':
      return KeyEvent{keys::kEnter, true};
    case 8:
    case 127:
      return KeyEvent{keys::kBackspace, true};
    default:
      break;
  }
  int code = text::UnicodeToCp437(ch);
  if (code <= 0) return std::nullopt;
  return KeyEvent{static_cast<uint8_t>(code), true};
}

Decoded DecodeInput(const KeyTable& table, RawInput first, const NextInput& next) {
  if (first.keyCode) {
    if (first.value == KEY_MOUSE) return {InputAction::kMouse, {}, std::nullopt};
    if (first.value == KEY_RESIZE) return {InputAction::kResize, {}, std::nullopt};
    if (table.pasteStart && first.value == table.pasteStart)
      return {InputAction::kPasteStart, {}, std::nullopt};
    if (table.pasteEnd && first.value == table.pasteEnd)
      return {InputAction::kPasteEnd, {}, std::nullopt};
    auto it = table.keys.find(first.value);
    if (it == table.keys.end()) return Swallowed();
    return KeyAction(Extended(it->second));
  }
  auto ch = static_cast<char32_t>(first.value);
  if (ch == kEscChar) return DecodeAfterEscape(next);
  if (ch == kCtrlZ) return {InputAction::kSuspend, {}, std::nullopt};
  if (auto key = CharacterKey(ch)) return KeyAction(*key);
  return Swallowed();
}

}  // namespace platform
