// The terminal: a backend presents the screen grid and reads keys. The real
// backend runs on ncursesw; the headless one serves the tests. The program
// holds one active backend and one grid (TheDisplay).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/screen_grid.h"

namespace platform {

struct KeyEvent {
  uint8_t code = 0;            // the GetKey code
  bool typedCharacter = true;  // a character typed (false for extended keys and mouse actions)
  bool operator==(const KeyEvent&) const = default;
};

class TerminalBackend {
 public:
  virtual ~TerminalBackend() = default;
  // Shows the grid (only what changed since the last call) and the cursor.
  virtual void Present(const ScreenGrid& grid) = 0;
  // Waits up to timeoutMs for one key; nullopt when none came in that time.
  // Keys the program does not know are swallowed here.
  virtual std::optional<KeyEvent> ReadKey(int timeoutMs) = 0;
  // Whether a key is waiting, without reading it.
  virtual bool KeyWaiting() = 0;
  // Whether the terminal shows colours (false: the monochrome set is used).
  virtual bool ColourCapable() const = 0;
  // Gives the terminal back to the shell (normal mode, cursor shown, main
  // screen). Called once at every exit; later calls do nothing.
  virtual void Shutdown() = 0;
};

struct Display {
  ScreenGrid grid;
  std::unique_ptr<TerminalBackend> backend;
};

// The program's display. Without an installed backend a headless one with an
// empty key script stands in.
Display& TheDisplay();
void InstallBackend(std::unique_ptr<TerminalBackend> backend);
// Presents the grid on the active backend.
void PresentScreen();

}  // namespace platform
