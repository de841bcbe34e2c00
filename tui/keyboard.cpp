#include "tui/keyboard.h"

#include "platform/terminal.h"

namespace tui {

namespace {

// How long one wait for a key lasts before the idle hook runs again.
constexpr int kKeyWaitMs = 50;

struct ScanRange {
  int first, last;
};

// Scan codes whose extended keys become scan code + 128.
constexpr ScanRange kKnownScanCodes[] = {
    {15, 25}, {30, 38}, {44, 50}, {59, 68}, {71, 73}, {75, 75}, {77, 77}, {79, 127},
};
// Scan codes 128-140 (F11, F12 and the keys beyond) become scan code + 6.
constexpr ScanRange kHighScanCodes = {128, 140};

}  // namespace

KeyboardState& Keyboard() {
  static KeyboardState state;
  return state;
}

void ResetKeyboard() {
  Keyboard() = KeyboardState{};
}

std::optional<uint8_t> ExtendedKeyCode(int scanCode) {
  for (const ScanRange& range : kKnownScanCodes)
    if (scanCode >= range.first && scanCode <= range.last)
      return static_cast<uint8_t>(scanCode + 128);
  if (scanCode >= kHighScanCodes.first && scanCode <= kHighScanCodes.last)
    return static_cast<uint8_t>(scanCode + 6);
  return std::nullopt;
}

bool IsExtendedKeyCode(uint8_t code) {
  // The backend delivers an extended key already as its code; it passes when
  // some known scan code gives that code.
  if (code >= 128 && ExtendedKeyCode(code - 128) == code) return true;
  return code >= kHighScanCodes.first + 6 && code <= kHighScanCodes.last + 6;
}

uint8_t GetKey() {
  platform::Display& display = platform::TheDisplay();
  KeyboardState& state = Keyboard();
  platform::PresentScreen();
  for (;;) {
    if (state.idleHook) {
      state.idleHook();
      platform::PresentScreen();
    }
    std::optional<platform::KeyEvent> key = display.backend->ReadKey(kKeyWaitMs);
    if (!key) continue;
    // Mouse actions arrive as ENTER, ESC, F1 or arrow codes; codes of 128 or
    // more that are not typed characters are extended keys.
    bool extended = !key->typedCharacter && key->code >= 128;
    if (extended && !IsExtendedKeyCode(key->code)) continue;
    uint8_t code = key->code;
    state.typedHighCharacter = key->typedCharacter && code >= 128;
    if (state.keyHook) state.keyHook(code);
    return code;
  }
}

bool KeyPressed() {
  return platform::TheDisplay().backend->KeyWaiting();
}

bool TypedHighCharacter() {
  return Keyboard().typedHighCharacter;
}

}  // namespace tui
