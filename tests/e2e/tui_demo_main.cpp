// A small full-screen program for the end-to-end tests: it draws a frame and
// shows the name and code of each key it receives. Alt-X ends it.
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "platform/headless_backend.h"
#include "platform/key_codes.h"
#include "platform/ncurses_backend.h"
#include "platform/terminal.h"

namespace {

using platform::KeyEvent;

constexpr uint8_t kFrameAttr = 0x1E;  // yellow on blue
constexpr uint8_t kTextAttr = 0x1F;   // white on blue

void Write(int column, int row, const std::string& cp437, uint8_t attr) {
  auto& grid = platform::TheDisplay().grid;
  for (size_t i = 0; i < cp437.size() && column + static_cast<int>(i) <= 80; ++i)
    grid.At(column + static_cast<int>(i), row) = {static_cast<uint8_t>(cp437[i]), attr};
}

void DrawFrame() {
  auto& grid = platform::TheDisplay().grid;
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      uint8_t ch = ' ';
      bool top = row == 1, bottom = row == 25, left = column == 1, right = column == 80;
      if ((top || bottom) && !left && !right) ch = 205;
      if ((left || right) && !top && !bottom) ch = 186;
      if (top && left) ch = 201;
      if (top && right) ch = 187;
      if (bottom && left) ch = 200;
      if (bottom && right) ch = 188;
      grid.At(column, row) = {ch, kFrameAttr};
    }
  Write(35, 1, " Key demo ", kFrameAttr);
  Write(3, 3, "Process " + std::to_string(getpid()), kTextAttr);
  Write(3, 23, "Alt-X ends the demo", kTextAttr);
  grid.cursor.startLine = grid.cursor.endLine = 0;
}

std::map<uint8_t, std::string> ExtendedKeyNames() {
  std::map<uint8_t, std::string> names;
  std::deque<std::string> candidates = {"Enter", "Esc",  "Tab",  "Backspace", "Shift-Tab",
                                        "Up",    "Down", "Left", "Right",     "Home",
                                        "End",   "PgUp", "PgDn", "Ins",       "Del"};
  for (const char* prefix : {"F", "Shift-F", "Ctrl-F", "Alt-F"})
    for (int n = 1; n <= 10; ++n) candidates.push_back(prefix + std::to_string(n));
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    candidates.push_back(std::string("Alt-") + letter);
  for (const std::string& name : candidates)
    if (auto key = platform::KeyByName(name)) names.emplace(key->code, name);
  return names;
}

std::string KeyName(KeyEvent key) {
  static const std::map<uint8_t, std::string> names = ExtendedKeyNames();
  if (key.typedCharacter && key.code >= 32)
    return "'" + std::string(1, static_cast<char>(key.code)) + "'";
  auto it = names.find(key.code);
  return it != names.end() ? it->second : "code";
}

void ShowKey(KeyEvent key, std::string& history) {
  std::string line = "Last key: " + KeyName(key) + " (" + std::to_string(key.code) + ")";
  line.resize(60, ' ');
  Write(3, 5, line, kTextAttr);
  history += KeyName(key) + " ";
  if (history.size() > 70) history.erase(0, history.size() - 70);
  std::string shown = "Keys: " + history;
  shown.resize(76, ' ');
  Write(3, 7, shown, kTextAttr);
}

}  // namespace

int main() {
  std::printf("tui_demo: before the full screen\n");
  try {
    platform::UseTerminal();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "tui_demo: %s\n", error.what());
    return 1;
  }
  auto& display = platform::TheDisplay();
  DrawFrame();
  Write(3, 5, display.backend->ColourCapable() ? "Colours" : "Monochrome", kTextAttr);
  std::string history;
  while (true) {
    platform::PresentScreen();
    auto key = display.backend->ReadKey(-1);
    if (!key) continue;
    if (!key->typedCharacter && key->code == keys::AltLetter('X')) break;
    ShowKey(*key, history);
  }
  display.backend->Shutdown();
  std::printf("tui_demo: after the full screen\n");
  return 0;
}
