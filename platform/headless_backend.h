// A backend without a terminal, for tests: keys come from a script given by
// name, the screen is read from the grid. When the program asks for a key and
// the script is empty, ScriptExhausted is thrown with the screen's text, so a
// test fails at once instead of hanging.
#pragma once

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/terminal.h"

namespace platform {

class ScriptExhausted : public std::runtime_error {
 public:
  explicit ScriptExhausted(const std::string& screen);
};

// The GetKey code for a key name: "Enter", "Esc", "Tab", "Shift-Tab",
// "Backspace", "Up", "Down", "Left", "Right", "Home", "End", "PgUp", "PgDn",
// "Ins", "Del", "F1".."F10", "Shift-F1", "Ctrl-F1", "Alt-F1", "Alt-A".."Alt-Z"
// (Alt of a letter that has a code). nullopt for any other text.
std::optional<KeyEvent> KeyByName(std::string_view name);

class HeadlessBackend : public TerminalBackend {
 public:
  HeadlessBackend() = default;
  explicit HeadlessBackend(bool colour) : colour_(colour) {}

  // Each item is a key name (see KeyByName) or, failing that, text typed
  // character by character (UTF-8 converted to code page 437).
  void Script(std::initializer_list<std::string_view> items);
  void Type(std::string_view text);
  void Press(KeyEvent key) { script_.push_back(key); }
  size_t Pending() const { return script_.size(); }
  int PresentCount() const { return presents_; }
  bool WasShutDown() const { return shutDown_; }

  void Present(const ScreenGrid& grid) override;
  std::optional<KeyEvent> ReadKey(int timeoutMs) override;
  bool KeyWaiting() override { return !script_.empty(); }
  bool ColourCapable() const override { return colour_; }
  void Shutdown() override { shutDown_ = true; }

 private:
  std::deque<KeyEvent> script_;
  const ScreenGrid* lastGrid_ = nullptr;
  int presents_ = 0;
  bool colour_ = true;
  bool shutDown_ = false;
};

// Installs a fresh headless backend and clears the grid; returns it for scripting.
HeadlessBackend& UseHeadless(bool colour = true);

}  // namespace platform
