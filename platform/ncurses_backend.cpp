/*
 * Shows the program's grid on a real terminal through ncurses and turns terminal input into key
 * events. Present keeps a copy of the grid in back_, and DrawChangedCells compares it with front_
 * to touch only cells that differ. ReadKey loops over pending signals, the ready_ queue and raw
 * input, and sleeps in poll when there is nothing to do. A change of window size ends in
 * RedrawAll, which draws from back_ without asking the program. Shutdown gives the terminal back
 * once, whether reached by a direct call, the destructor or the exit hook.
 */
#include "platform/ncurses_backend.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"
#include "platform/terminal_signals.h"
#include "text/cp437.h"

namespace platform {
namespace {

// CellStyle holds ncurses attributes in a plain integer because its header leaves curses.h out;
// this stops the build where attr_t would not fit.
static_assert(sizeof(attr_t) <= sizeof(CellStyle::attrs));

// Indexed by the low three bits of a DOS colour. DOS has blue at 1 and red at 4, ncurses the other
// way round, and cyan and yellow (3 and 6) change places as well.
constexpr short kAnsiOfDos[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                 COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};
// How long ncurses waits after an Esc byte for the rest of a key sequence before it reports Esc
// itself.
constexpr int kEscDelayMs = 25;
constexpr std::string_view kPasteOn = "\033[?2004h";
constexpr std::string_view kPasteOff = "\033[?2004l";
constexpr std::string_view kMouseOff = "\033[?1000l\033[?1002l\033[?1003l\033[?1006l";
constexpr std::string_view kCancelSequence = "\030";  // ends a sequence cut off half way
constexpr const char* kTooSmallNotice =
    "The window is too small: please make it at least 80 columns by 25 rows.";

// The terminal of the process, for the restore at exit and on std::terminate.
struct ProcessTerminalState {
  // Not owned: the constructor sets it and Shutdown clears it.
  NcursesBackend* active = nullptr;
  bool exitHookInstalled = false;
  std::terminate_handler previousTerminate = nullptr;
};

ProcessTerminalState& ProcessTerminal() {
  static ProcessTerminalState state;
  return state;
}

// A static object that owns the backend may be destroyed before or after this runs. In the first
// case Shutdown has cleared active; in the second the destructor's Shutdown finds the work done.
void RestoreAtExit() {
  if (ProcessTerminal().active) ProcessTerminal().active->Shutdown();
}

// Restores the terminal first, so that what the earlier handler prints lands on the normal screen.
void RestoreOnTerminate() {
  RestoreTerminalNow();
  if (ProcessTerminal().previousTerminate) ProcessTerminal().previousTerminate();
  std::abort();
}

void InstallExitHooks() {
  ProcessTerminalState& state = ProcessTerminal();
  // A second set_terminate would return RestoreOnTerminate as the previous handler, which would
  // then call itself without end.
  if (state.exitHookInstalled) return;
  state.exitHookInstalled = true;
  std::atexit(RestoreAtExit);
  state.previousTerminate = std::set_terminate(RestoreOnTerminate);
}

// Pair number for the 8-colour terminals: 8 * background + foreground, with
// light grey on black on pair 0 (its colours are set by assume_default_colors)
// and black on black on the pair light grey on black would have had.
short PairOf8(int fg, int bg) {
  // Red on blue (4, 1) gives 8 + 4 = 12. Since 0 and 7 only change places, the 64 combinations
  // still have a pair each, from 0 to 63.
  int index = bg * 8 + fg;
  if (index == 7) return 0;
  if (index == 0) return 7;
  return static_cast<short>(index);
}

// Uses pairs 1 to 128: light grey on blue (7, 1) gives 1 + 7 + 16 = 24, and (15, 7) gives 128.
// Pair 0 is left to the default colours.
short PairOf16(int fg, int bg) {
  return static_cast<short>(1 + fg + 16 * bg);
}

// Bright colours keep their offset of 8: DOS 12 has base 4, which is COLOR_RED or 1, so the result
// is 9.
short AnsiColour(int dosColour) {
  return static_cast<short>(kAnsiOfDos[dosColour & 7] + ((dosColour & 8) ? 8 : 0));
}

// The glyphs need a Unicode locale; a plain "C" environment gets C.UTF-8.
void SelectUnicodeLocale() {
  std::setlocale(LC_ALL, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// tigetstr returns null for a capability the terminal lacks and -1 for a name that is no string
// capability. Both become an empty string, which callers can append untested. It asks about the
// current terminal, so newterm must have succeeded before.
std::string Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

// Writes to the descriptor itself, past the buffer of out_. A partial write is continued; an error
// ends the attempt without a report.
void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

// A word longer than width gets a line of its own, uncut. With width 10, "The window" fits exactly
// (3 + 1 + 6) and "is" starts the next line.
std::vector<std::string> WrapWords(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string word(text.substr(pos, end - pos));
    pos = end + 1;
    if (!line.empty() && static_cast<int>(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// A report with several buttons set gives one key, by the order of these tests. The wheel arrives
// as buttons 4 and 5.
std::optional<KeyEvent> MouseKey(mmask_t buttons) {
  if (buttons & BUTTON1_PRESSED) return KeyEvent{keys::kEnter, false};
  if (buttons & BUTTON3_PRESSED) return KeyEvent{keys::kEsc, false};
  if (buttons & BUTTON2_PRESSED) return KeyEvent{keys::kF1, false};
  if (buttons & BUTTON4_PRESSED) return KeyEvent{keys::kUp, false};
  if (buttons & BUTTON5_PRESSED) return KeyEvent{keys::kDown, false};
  return std::nullopt;
}

}  // namespace

// For example 0x1F is foreground 15 on background 1. Sixteen colours give pair 1 + 15 + 16 = 32;
// eight give pair 8 + 7 = 15 with bold; monochrome gives bold without reverse, since 1 is not
// above 7.
CellStyle StyleOf(uint8_t attr, ColourMode mode) {
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  const attr_t blink = (attr & 0x80) ? A_BLINK : A_NORMAL;
  CellStyle style;
  switch (mode) {
    case ColourMode::kSixteen:
      style.pair = PairOf16(fg, bg);
      style.attrs = blink;
      break;
    case ColourMode::kEight:
      // A bright foreground has no colour of its own here: base colour, bold.
      style.pair = PairOf8(fg & 7, bg);
      style.attrs = blink | ((fg & 8) ? A_BOLD : A_NORMAL);
      break;
    case ColourMode::kMonochrome:
      // Dark on light is reverse video; bright is bold.
      style.attrs = blink | ((fg & 8) ? A_BOLD : A_NORMAL) | (bg > (fg & 7) ? A_REVERSE : A_NORMAL);
      // Without colours, text hidden by equal colours would become readable. All four foreground
      // bits count: 0x77 is blanked, 0x08 is not.
      style.blank = fg == bg;
      break;
  }
  return style;
}

NcursesBackend::NcursesBackend(const TerminalOptions& options) : options_(options) {
  // Must come before newterm, as ncurses takes the character encoding from the locale.
  SelectUnicodeLocale();
  std::fflush(nullptr);  // what the program printed so far stays above the full screen
  std::string term = options.termName;
  if (term.empty() && std::getenv("TERM")) term = std::getenv("TERM");
  // Read before newterm and raw change the modes, because these are the ones the signal handlers
  // put back.
  termios shellModes{};
  tcgetattr(options.outputFd, &shellModes);
  // The streams get duplicates, so closing them in Shutdown leaves the caller's descriptors open.
  in_ = fdopen(dup(options.inputFd), "r");
  out_ = fdopen(dup(options.outputFd), "w");
  if (!in_ || !out_) {
    if (in_) std::fclose(in_);
    if (out_) std::fclose(out_);
    throw std::runtime_error("The terminal cannot be opened.");
  }
  // newterm returns null for an unknown terminal type, where initscr would end the process; that
  // leaves room for the second try and the exception.
  screen_ = newterm(term.empty() ? "xterm" : term.c_str(), out_, in_);
  if (!screen_ && term != "xterm") {
    screen_ = newterm("xterm", out_, in_);
    if (screen_) term = "xterm";
  }
  std::string problem;
  if (!screen_)
    problem = "The terminal type \"" + term +
              "\" is not known here and no xterm description was found. Set TERM to the "
              "terminal's type, for example TERM=xterm.";
  else if (Capability("cup").empty())
    problem = "The terminal (TERM=" + term +
              ") cannot place the cursor; the program needs a full-screen terminal.";
  // A constructor that throws gets no destructor call, so the screen and both streams are released
  // here.
  if (!problem.empty()) {
    if (screen_) {
      endwin();
      delscreen(screen_);
    }
    std::fclose(in_);
    std::fclose(out_);
    throw std::runtime_error(problem);
  }
  family_ = FamilyOf(term);
  Configure();
  table_ = BindKeys(family_);
  InitColours();
  SetModes(true);
  if (options_.ownsProcessTerminal) {
    InstallTerminalSignals(fileno(out_), shellModes, RestoreBytes());
    InstallExitHooks();
    ProcessTerminal().active = this;
  }
  RedrawAll();
}

NcursesBackend::~NcursesBackend() {
  Shutdown();
}

// ncurses has one current screen, and stdscr, LINES and COLS belong to it. Methods that use them
// select this backend's screen first.
void NcursesBackend::Select() const {
  set_term(screen_);
}

void NcursesBackend::Configure() {
  Select();
  // In raw mode Ctrl-C, Ctrl-Z and Ctrl-S arrive as characters instead of raising signals or
  // halting output.
  raw();
  noecho();
  // Keeps Enter a carriage return, so that it can be told from Ctrl-J.
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  // Otherwise writing the last cell of an 80x25 window would scroll it.
  scrollok(stdscr, FALSE);
  if (!std::getenv("ESCDELAY")) set_escdelay(kEscDelayMs);
  // Reports a press at once instead of holding it back to see whether it becomes a click.
  mouseinterval(0);
  mousemask(BUTTON1_PRESSED | BUTTON2_PRESSED | BUTTON3_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED,
            nullptr);
}

void NcursesBackend::InitColours() {
  const char* noColour = std::getenv("NO_COLOR");
  mode_ = ColourMode::kMonochrome;
  // start_color sets COLORS and COLOR_PAIRS, so it must run before the tests below. Each early
  // return leaves the mode monochrome.
  if ((noColour && *noColour) || !has_colors() || start_color() != OK) return;
  if (COLORS >= 16 && COLOR_PAIRS > 128)
    mode_ = ColourMode::kSixteen;
  else if (COLORS >= 8 && COLOR_PAIRS >= 64)
    mode_ = ColourMode::kEight;
  else
    return;
  // Erased cells use pair 0, so a window larger than the grid is black around it too.
  assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  for (int bg = 0; bg < 8; ++bg) {
    if (mode_ == ColourMode::kSixteen) {
      for (int fg = 0; fg < 16; ++fg) init_pair(PairOf16(fg, bg), AnsiColour(fg), AnsiColour(bg));
      continue;
    }
    // Pair 0 already has its colours and is skipped; the loop defines pairs 1 to 63.
    for (int fg = 0; fg < 8; ++fg)
      if (short pair = PairOf8(fg, bg)) init_pair(pair, AnsiColour(fg), AnsiColour(bg));
  }
}

// Bracketed paste (ncurses handles the keypad and the mouse itself).
void NcursesBackend::SetModes(bool on) const {
  if (family_ == TerminalFamily::kLinuxConsole) return;
  WriteAll(fileno(out_), on ? kPasteOn : kPasteOff);
}

// What gives the terminal back when the program ends on a signal, where no
// ncurses call is safe: written as it stands.
std::string NcursesBackend::RestoreBytes() const {
  Select();
  std::string bytes(kCancelSequence);
  bytes += kMouseOff;
  if (family_ != TerminalFamily::kLinuxConsole) bytes += kPasteOff;
  bytes += Capability("sgr0") + Capability("cnorm") + Capability("rmkx");
  std::string leaveAlternate = Capability("rmcup");
  // Without an alternate screen to leave, the cursor goes to the last row and a line feed moves
  // the shell's prompt below the picture.
  if (!leaveAlternate.empty()) return bytes + leaveAlternate;
  std::string cup = Capability("cup");
  return bytes + tiparm(cup.c_str(), LINES - 1, 0) + "\r\n";
}

void NcursesBackend::Present(const ScreenGrid& grid) {
  if (shutDown_) return;
  Select();
  // A pending resize must be handled first, so that tooSmall_ and front_ match the window before
  // anything is drawn.
  ServiceSignals();
  // Stored even while the notice is up, so that RedrawAll can show the newest grid once the window
  // is large enough.
  back_ = grid;
  if (tooSmall_) return;
  DrawChangedCells();
  PlaceCursor();
  wnoutrefresh(stdscr);
  doupdate();
}

void NcursesBackend::DrawChangedCells() {
  // Changes only stdscr; the caller's doupdate sends it to the terminal. Column 80, row 25 becomes
  // ncurses position (24, 79), row first.
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = back_.At(column, row);
      Cell& shown = front_.At(column, row);
      if (frontValid_ && shown == cell) continue;
      CellStyle style = StyleOf(cell.attr, mode_);
      wchar_t text[2] = {static_cast<wchar_t>(style.blank ? U' ' : text::Cp437ToUnicode(cell.ch)),
                         L'\0'};
      cchar_t glyph;
      setcchar(&glyph, text, static_cast<attr_t>(style.attrs), style.pair, nullptr);
      mvwadd_wch(stdscr, row - 1, column - 1, &glyph);
      shown = cell;
    }
  }
  frontValid_ = true;
}

// Hidden for the (0, 0) shape; a shape covering a third of the cell or more
// (half, block) is shown as the terminal's very visible cursor.
void NcursesBackend::PlaceCursor() {
  const CursorState& cursor = back_.cursor;
  // The cell is taken to be endLine + 1 lines high. The default shape 6 to 7 has height 2, and 3 *
  // 2 is below 8, so it stays the normal cursor; 4 to 7 gives 12 and becomes very visible.
  int height = cursor.endLine - cursor.startLine + 1;
  int visibility = 1;
  if (cursor.Hidden())
    visibility = 0;
  else if (height > 0 && 3 * height >= cursor.endLine + 1)
    visibility = 2;
  if (visibility != cursorVisibility_) {
    // A terminal may have no very visible cursor. The 2 is remembered even then, so that the
    // failing request is not repeated at every Present.
    if (curs_set(visibility) == ERR && visibility == 2) curs_set(1);
    cursorVisibility_ = visibility;
  }
  // Comes after the drawing, which leaves the cursor behind the last cell written.
  wmove(stdscr, std::clamp(cursor.row, 1, kScreenRows) - 1,
        std::clamp(cursor.column, 1, kScreenColumns) - 1);
}

void NcursesBackend::DrawNotice() {
  curs_set(0);
  cursorVisibility_ = 0;
  // The floor of 10 keeps the wrap width positive in a very narrow window.
  std::vector<std::string> lines = WrapWords(kTooSmallNotice, std::max(COLS - 2, 10));
  int top = std::max(0, (LINES - static_cast<int>(lines.size())) / 2);
  for (size_t i = 0; i < lines.size(); ++i) {
    int left = std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2);
    // The count ends the text at the right edge, where it would otherwise run on into the next
    // row.
    mvwaddnstr(stdscr, top + static_cast<int>(i), left, lines[i].c_str(), COLS - left);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void NcursesBackend::RedrawAll() {
  Select();
  tooSmall_ = LINES < kScreenRows || COLS < kScreenColumns;
  // No real visibility equals -1, so the next PlaceCursor sets the cursor again.
  cursorVisibility_ = -1;
  // Makes the next doupdate repaint the whole terminal, whatever ncurses believes is on it.
  clearok(curscr, TRUE);
  wattr_set(stdscr, A_NORMAL, 0, nullptr);
  werase(stdscr);
  if (tooSmall_) {
    DrawNotice();
    return;
  }
  // werase emptied stdscr, so front_ no longer describes it. The notice path can skip this:
  // Present draws nothing until a later RedrawAll clears tooSmall_.
  frontValid_ = false;
  DrawChangedCells();
  PlaceCursor();
  wnoutrefresh(stdscr);
  doupdate();
}

void NcursesBackend::Resize() {
  winsize size{};
  // A failed call or a zero size keeps the old dimensions. Unlike resizeterm, resize_term queues
  // no KEY_RESIZE that would come back as input.
  if (ioctl(fileno(out_), TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  RedrawAll();
  // The bytes may name the last row, which has just changed.
  if (options_.ownsProcessTerminal) SetTerminalRestoreBytes(RestoreBytes());
}

void NcursesBackend::Suspend() {
  Select();
  // Gives the shell its screen and modes before the stop; the doupdate under Resize enters the
  // full screen again.
  endwin();
  SetModes(false);
  StopProcess();
  SetModes(true);
  Resize();  // the window may have changed while the program was stopped
}

void NcursesBackend::ServiceSignals() {
  // A backend on pipes must not empty the signal pipe of the one that owns the terminal.
  if (!options_.ownsProcessTerminal) return;
  for (TerminalSignal signal : TakeTerminalSignals()) {
    switch (signal) {
      case TerminalSignal::kResize:
        Resize();
        break;
      case TerminalSignal::kResume:
        // The process may have been stopped without Suspend, by SIGSTOP for instance, so paste
        // mode is set again here.
        SetModes(true);
        Resize();
        break;
      case TerminalSignal::kStop:
        Suspend();
        break;
    }
  }
}

std::optional<RawInput> NcursesBackend::ReadRaw(int waitMs) {
  // Input handed back by the decoder is older than anything still in the terminal, so it goes
  // first.
  if (pushBack_) {
    RawInput raw = *pushBack_;
    pushBack_.reset();
    return raw;
  }
  wtimeout(stdscr, waitMs);
  wint_t ch = 0;
  int result = wget_wch(stdscr, &ch);
  if (result == ERR) return std::nullopt;
  // The flag is needed because function key numbers overlap with character codes.
  return RawInput{result == KEY_CODE_YES, static_cast<int>(ch)};
}

void NcursesBackend::HandleInput(RawInput raw) {
  // The decoder reads on through the callback when one input is not enough to decide. What it read
  // but did not use becomes the next result of ReadRaw.
  Decoded decoded = DecodeInput(table_, raw, [this](int waitMs) { return ReadRaw(waitMs); });
  if (decoded.pushBack) pushBack_ = decoded.pushBack;
  switch (decoded.action) {
    case InputAction::kKey:
      Deliver(decoded.key);
      break;
    case InputAction::kSuspend:
      // A suspend character inside pasted text must not stop the program.
      if (options_.ownsProcessTerminal && !pasting_) Suspend();
      break;
    case InputAction::kMouse:
      HandleMouse();
      break;
    case InputAction::kResize:
      Resize();
      break;
    case InputAction::kPasteStart:
      pasting_ = true;
      break;
    case InputAction::kPasteEnd:
      pasting_ = false;
      break;
    case InputAction::kNothing:
      break;
  }
}

// Pasted text is typed: its characters arrive, its control keys do not.
void NcursesBackend::Deliver(KeyEvent key) {
  if (tooSmall_) return;
  // A key with code 13, for instance, is dropped during a paste even if it counts as typed.
  if (pasting_ && (!key.typedCharacter || key.code < 32)) return;
  ready_.push_back(key);
}

// Mouse reports that came in together wait in ncurses' queue, newest first.
void NcursesBackend::HandleMouse() {
  std::vector<KeyEvent> newestFirst;
  MEVENT event{};
  // Emptied during a paste too, or old reports would surface with the next mouse input.
  while (getmouse(&event) == OK)
    if (auto key = MouseKey(event.bstate)) newestFirst.push_back(*key);
  if (pasting_) return;
  for (auto key = newestFirst.rbegin(); key != newestFirst.rend(); ++key) Deliver(*key);
}

void NcursesBackend::WaitForInput(int waitMs) const {
  pollfd fds[2] = {{fileno(in_), POLLIN, 0}, {TerminalSignalFd(), POLLIN, 0}};
  // Watching the signal pipe as well lets a resize or stop end the wait at once.
  nfds_t count = options_.ownsProcessTerminal && fds[1].fd >= 0 ? 2 : 1;
  if (poll(fds, count, waitMs) <= 0) return;
  // With POLLIN still set there are bytes left to read first. After that poll would return at once
  // each time and ReadKey would spin.
  if ((fds[0].revents & (POLLHUP | POLLERR)) && !(fds[0].revents & POLLIN)) {
    // The terminal is gone: end as a hang-up does; without it, sit out the wait.
    if (options_.ownsProcessTerminal) std::raise(SIGHUP);
    poll(nullptr, 0, waitMs);
  }
}

std::optional<KeyEvent> NcursesBackend::ReadKey(int timeoutMs) {
  if (shutDown_) return std::nullopt;
  Select();
  const auto start = std::chrono::steady_clock::now();
  while (true) {
    ServiceSignals();
    if (!ready_.empty()) {
      KeyEvent key = ready_.front();
      ready_.pop_front();
      return key;
    }
    // Read until ncurses has nothing more before polling: it may hold input in its own queue,
    // which poll cannot see.
    if (auto raw = ReadRaw(0)) {
      HandleInput(*raw);
      continue;
    }
    int waitMs = -1;
    // A negative timeout waits without limit. Otherwise the rest is counted from start, so input
    // that yields no key does not extend it: 180 ms into 500, 320 remain. A timeout of 0 still
    // takes input that is already there.
    if (timeoutMs >= 0) {
      auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::steady_clock::now() - start)
                         .count();
      waitMs = static_cast<int>(std::max<long long>(0, timeoutMs - elapsed));
      if (waitMs == 0) return std::nullopt;
    }
    WaitForInput(waitMs);
  }
}

bool NcursesBackend::KeyWaiting() {
  if (!ready_.empty()) return true;
  const auto now = std::chrono::steady_clock::now();
  // Only an empty answer starts the interval: with 10 ms, a call 4 ms after one returns false
  // without asking.
  if (now - lastIdleAsk_ < options_.keyWaitingInterval) return false;
  std::optional<KeyEvent> key = ReadKey(0);
  if (!key) {
    lastIdleAsk_ = now;
    return false;
  }
  // Back to the front, because keys decoded in the same round may be queued behind it.
  ready_.push_front(*key);
  return true;
}

void NcursesBackend::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  Select();
  if (options_.ownsProcessTerminal) {
    // The handlers go before the streams are closed, as they write to the descriptor of out_.
    UninstallTerminalSignals();
    if (ProcessTerminal().active == this) ProcessTerminal().active = nullptr;
  }
  mousemask(0, nullptr);
  curs_set(1);
  endwin();
  SetModes(false);
  // The screen uses both streams, so it is deleted before they are closed.
  delscreen(screen_);
  screen_ = nullptr;
  std::fclose(in_);
  std::fclose(out_);
  in_ = out_ = nullptr;
}

void UseTerminal() {
  TerminalOptions options;
  int tty = -1;
  // One redirected stream is enough to move both input and output to /dev/tty.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    tty = open("/dev/tty", O_RDWR | O_CLOEXEC);
    if (tty < 0) throw std::runtime_error("The program needs a terminal window to run in.");
    options.inputFd = options.outputFd = tty;
  }
  std::unique_ptr<NcursesBackend> backend;
  try {
    backend = std::make_unique<NcursesBackend>(options);
  } catch (const std::runtime_error&) {
    if (tty >= 0) close(tty);
    throw;
  }
  if (tty >= 0) close(tty);  // the backend holds its own copies
  InstallBackend(std::move(backend));
}

}  // namespace platform

// ncurses allocates one screen structure for the terminfo set-up of the first
// newterm of a process and never frees it; LeakSanitizer is told so that the
// leak checks of the sanitizer build report only leaks of our own.
extern "C" __attribute__((used, visibility("default"))) const char* __lsan_default_suppressions() {
  // LeakSanitizer finds this function by its name, hence the C linkage and default visibility.
  return "leak:new_prescr\n";
}
