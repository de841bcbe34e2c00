// The toolkit at its start state on a fresh headless terminal, and the
// helpers the screen tests share: keys scripted from a table, and the screens
// the user saw each time a key was read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/screen_grid.h"
#include "platform/terminal.h"
#include "tui/keyboard.h"
#include "tui/toolkit.h"

namespace test_support {

// A fresh headless terminal with a cleared screen, the default keyboard and
// the line editor; returns the terminal for scripting keys.
inline platform::HeadlessBackend& StartHeadlessToolkit(bool colour = true) {
  platform::HeadlessBackend& term = platform::UseHeadless(colour);
  tui::ResetToolkit();
  return term;
}

// Scripts keys from a list kept in a table: each item is a key name, or else
// text typed (as HeadlessBackend::Script takes them).
inline void ScriptKeys(platform::HeadlessBackend& term, const std::vector<std::string>& items) {
  for (const std::string& item : items) {
    if (auto key = platform::KeyByName(item))
      term.Press(*key);
    else
      term.Type(item);
  }
}

// The screen text as it stood each time the program read a key, from Record
// on; the keyboard's key hook does the recording, so ResetToolkit ends it.
class ScreensAtKeys {
 public:
  void Record() {
    tui::Keyboard().keyHook = [this](uint8_t&) {
      screens_.push_back(platform::ScreenText(platform::TheDisplay().grid));
    };
  }
  // Whether some screen shown while a key was awaited held `text`.
  bool Shown(std::string_view text) const {
    for (const std::string& screen : screens_)
      if (screen.find(text) != std::string::npos) return true;
    return false;
  }
  const std::vector<std::string>& All() const { return screens_; }

 private:
  std::vector<std::string> screens_;
};

}  // namespace test_support
