// The real terminal backend on ncursesw. It presents the 80x25 grid (only the
// cells that changed, code page 437 shown as Unicode, 16 foreground and 8
// background colours or a monochrome rendering), reads keys through the key
// decoder, and owns the terminal's modes: raw input, keypad, mouse, bracketed
// paste and the alternate screen, all given back to the shell at every exit.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/key_decoder.h"
#include "platform/terminal.h"

// ncurses' own types, kept out of this header (curses.h defines macros such
// as `move`, `clear` and `timeout`).
struct screen;

namespace platform {

enum class ColourMode {
  kMonochrome,  // no colours (or NO_COLOR): attributes only
  kEight,       // 8 colours: bright foregrounds as bold
  kSixteen,     // 16 colours
};

// How one cell attribute (foreground + 16 * background, bit 7 blink) is shown.
struct CellStyle {
  uint64_t attrs = 0;  // ncurses attributes (A_BOLD, A_BLINK, A_REVERSE)
  short pair = 0;      // colour pair
  bool blank = false;  // the character cannot be seen (foreground = background)
  bool operator==(const CellStyle&) const = default;
};
CellStyle StyleOf(uint8_t attr, ColourMode mode);

struct TerminalOptions {
  int inputFd = 0;
  int outputFd = 1;
  std::string termName;  // empty: $TERM
  // The process's own terminal: signal handlers, restore at exit, suspend.
  // Off for a terminal on pipes (the key decoding tests).
  bool ownsProcessTerminal = true;
  // Work loops ask KeyWaiting after every record or line; while nothing
  // comes, the terminal is asked at most once per this interval, which no
  // typist notices and which keeps the system calls out of those loops.
  std::chrono::milliseconds keyWaitingInterval{10};
};

class NcursesBackend : public TerminalBackend {
 public:
  // Throws std::runtime_error with a message for the user when the terminal
  // cannot be used.
  explicit NcursesBackend(const TerminalOptions& options);
  ~NcursesBackend() override;
  NcursesBackend(const NcursesBackend&) = delete;
  NcursesBackend& operator=(const NcursesBackend&) = delete;

  void Present(const ScreenGrid& grid) override;
  std::optional<KeyEvent> ReadKey(int timeoutMs) override;
  bool KeyWaiting() override;
  bool ColourCapable() const override { return mode_ != ColourMode::kMonochrome; }
  void Shutdown() override;

  TerminalFamily Family() const { return family_; }
  ColourMode Colours() const { return mode_; }
  // Whether the window is smaller than the grid (a notice is shown instead).
  bool TooSmall() const { return tooSmall_; }

 private:
  void Select() const;
  void Configure();
  void InitColours();
  void SetModes(bool on) const;
  std::string RestoreBytes() const;
  std::optional<RawInput> ReadRaw(int waitMs);
  void HandleInput(RawInput raw);
  void Deliver(KeyEvent key);
  void HandleMouse();
  void ServiceSignals();
  void WaitForInput(int waitMs) const;
  void Suspend();
  void Resize();
  void RedrawAll();
  void DrawChangedCells();
  void DrawNotice();
  void PlaceCursor();

  TerminalOptions options_;
  screen* screen_ = nullptr;
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  TerminalFamily family_ = TerminalFamily::kXterm;
  ColourMode mode_ = ColourMode::kMonochrome;
  KeyTable table_;
  ScreenGrid back_;   // the grid the program presented last
  ScreenGrid front_;  // what the terminal shows
  bool frontValid_ = false;
  bool tooSmall_ = false;
  bool pasting_ = false;
  bool shutDown_ = false;
  int cursorVisibility_ = -1;
  std::deque<KeyEvent> ready_;
  std::optional<RawInput> pushBack_;
  // When KeyWaiting last asked the terminal and found nothing.
  std::chrono::steady_clock::time_point lastIdleAsk_{};
};

// Opens the process's terminal (standard input and output, or /dev/tty when
// they are redirected) and makes it the display's backend.
void UseTerminal();

}  // namespace platform
