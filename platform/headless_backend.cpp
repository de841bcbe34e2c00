/*
 * Turns key names and text into key events and plays them back as terminal input. Script looks
 * each item up with KeyByName and hands what it doesn't know to Type; both append to one queue,
 * which ReadKey empties from the front. Present keeps the grid's address, not a copy, so the grid
 * must outlive later reads, and ScriptExhausted shows its contents at the moment the queue runs
 * dry.
 */
#include "platform/headless_backend.h"

#include <array>
#include <string>
#include <utility>

#include "platform/key_codes.h"
#include "text/cp437.h"

namespace platform {

ScriptExhausted::ScriptExhausted(const std::string& screen)
    : std::runtime_error("the key script is empty; the screen reads:\n" + screen) {}

namespace {

KeyEvent Extended(uint8_t code) {
  return {code, false};
}

// Takes one or two digits after the prefix and counts up from that group's first code: "Shift-F3"
// gives 212 + 3 - 1 = 214, while "F12" is out of range and gives nullopt.
std::optional<KeyEvent> FunctionKey(std::string_view name) {
  constexpr std::array<std::pair<std::string_view, uint8_t>, 4> kPrefixes = {
      {{"Shift-F", keys::kShiftF1},
       {"Ctrl-F", keys::kCtrlF1},
       {"Alt-F", keys::kAltF1},
       {"F", keys::kF1}}};
  for (auto [prefix, first] : kPrefixes) {
    if (!name.starts_with(prefix)) continue;
    std::string_view digits = name.substr(prefix.size());
    if (digits.empty() || digits.size() > 2) continue;
    int n = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return std::nullopt;
      n = n * 10 + (c - '0');
    }
    if (n >= 1 && n <= 10) return Extended(static_cast<uint8_t>(first + n - 1));
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyEvent> KeyByName(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, KeyEvent>, 15> kNamed = {{
      {"Enter", {keys::kEnter, true}},
      {"Esc", {keys::kEsc, true}},
      {"Tab", {keys::kTab, true}},
      {"Backspace", {keys::kBackspace, true}},
      {"Shift-Tab", {keys::kShiftTab, false}},
      {"Up", {keys::kUp, false}},
      {"Down", {keys::kDown, false}},
      {"Left", {keys::kLeft, false}},
      {"Right", {keys::kRight, false}},
      {"Home", {keys::kHome, false}},
      {"End", {keys::kEnd, false}},
      {"PgUp", {keys::kPgUp, false}},
      {"PgDn", {keys::kPgDn, false}},
      {"Ins", {keys::kIns, false}},
      {"Del", {keys::kDel, false}},
  }};
  for (const auto& [keyName, event] : kNamed)
    if (keyName == name) return event;
  if (auto fkey = FunctionKey(name)) return fkey;
  // "Alt-F" gets this far because FunctionKey finds no digits in it; it becomes 33 + 128 = 161.
  if (name.size() == 5 && name.starts_with("Alt-")) {
    if (uint8_t code = keys::AltLetter(name[4])) return Extended(code);
  }
  return std::nullopt;
}

void HeadlessBackend::Script(std::initializer_list<std::string_view> items) {
  for (std::string_view item : items) {
    if (auto key = KeyByName(item))
      script_.push_back(*key);
    else
      Type(item);
  }
}

void HeadlessBackend::Type(std::string_view text) {
  for (size_t i = 0; i < text.size();) {
    // DecodeUtf8 has to advance i, as the loop has no step of its own.
    int code = text::UnicodeToCp437(text::DecodeUtf8(text, i));
    script_.push_back({static_cast<uint8_t>(code < 0 ? '?' : code), true});
  }
}

void HeadlessBackend::Present(const ScreenGrid& grid) {
  lastGrid_ = &grid;
  ++presents_;
}

std::optional<KeyEvent> HeadlessBackend::ReadKey(int /*timeoutMs*/) {
  // Before the first Present, the display's own grid stands in.
  if (script_.empty())
    throw ScriptExhausted(ScreenText(lastGrid_ ? *lastGrid_ : TheDisplay().grid));
  KeyEvent key = script_.front();
  script_.pop_front();
  return key;
}

HeadlessBackend& UseHeadless(bool colour) {
  auto backend = std::make_unique<HeadlessBackend>(colour);
  // Taken before the move, which leaves the pointer null.
  HeadlessBackend& ref = *backend;
  InstallBackend(std::move(backend));
  TheDisplay().grid = ScreenGrid{};
  return ref;
}

}  // namespace platform
