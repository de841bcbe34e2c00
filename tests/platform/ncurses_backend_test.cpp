#include "platform/ncurses_backend.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "ncurses_pipe_terminal.h"
#include "tests/support/saved_environment.h"

namespace platform {
namespace {

using testing::PipeTerminal;

// ncurses colour numbers of the DOS palette (blue is 1 there, 4 in ANSI).
constexpr short kAnsi[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                            COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// How often this thread gave up the processor of its own accord (to sleep
// or wait); a load on the machine does not change it.
long VoluntarySwitches() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return usage.ru_nvcsw;
}

// Every attribute shows its colours: on 8 colours a bright foreground is its
// base colour in bold (a pair with a bright colour would fail and turn the
// text invisible); on 16 colours it has a colour of its own.
TEST(NcursesBackend, EveryAttributeHasItsColourPair) {
  struct Case {
    const char* term;
    ColourMode mode;
  };
  for (Case c : {Case{"xterm", ColourMode::kEight}, Case{"xterm-256color", ColourMode::kSixteen}}) {
    PipeTerminal terminal(c.term);
    ASSERT_EQ(terminal.backend->Colours(), c.mode) << c.term;
    EXPECT_TRUE(terminal.backend->ColourCapable());
    for (int attr = 0; attr < 256; ++attr) {
      int fg = attr & 15, bg = (attr >> 4) & 7;
      CellStyle style = StyleOf(static_cast<uint8_t>(attr), c.mode);
      short shownFg = -1, shownBg = -1;
      ASSERT_EQ(pair_content(style.pair, &shownFg, &shownBg), OK) << c.term << " attr " << attr;
      ASSERT_LT(style.pair, COLOR_PAIRS);
      short wantFg = kAnsi[fg & 7];
      if (c.mode == ColourMode::kSixteen && fg >= 8) wantFg += 8;
      EXPECT_EQ(shownFg, wantFg) << c.term << " attr " << attr;
      EXPECT_EQ(shownBg, kAnsi[bg]) << c.term << " attr " << attr;
      bool bold = (style.attrs & A_BOLD) != 0;
      EXPECT_EQ(bold, c.mode == ColourMode::kEight && fg >= 8) << c.term << " attr " << attr;
      EXPECT_EQ((style.attrs & A_BLINK) != 0, (attr & 0x80) != 0) << c.term << " attr " << attr;
    }
  }
}

TEST(NcursesBackend, MonochromeWithoutColoursOrWithNoColor) {
  {
    PipeTerminal terminal("xterm-mono");
    EXPECT_FALSE(terminal.backend->ColourCapable());
  }
  {
    test_support::SavedEnvironment environment;
    environment.Set("NO_COLOR", "1");
    PipeTerminal terminal("xterm-256color");
    EXPECT_FALSE(terminal.backend->ColourCapable());
  }
  // Black on light grey (the monochrome set's fields) is reverse video, white
  // on black bold, black on black cannot be seen.
  EXPECT_EQ(StyleOf(0x70, ColourMode::kMonochrome).attrs, A_REVERSE);
  EXPECT_EQ(StyleOf(0x0F, ColourMode::kMonochrome).attrs, A_BOLD);
  EXPECT_EQ(StyleOf(0x87, ColourMode::kMonochrome).attrs, A_BLINK);
  EXPECT_TRUE(StyleOf(0x00, ColourMode::kMonochrome).blank);
  EXPECT_FALSE(StyleOf(0x07, ColourMode::kMonochrome).blank);
}

// Code page 437 symbols and box drawing reach the terminal as their Unicode
// characters, and a second Present sends only what changed.
TEST(NcursesBackend, PresentSendsGlyphsAndOnlyChangedCells) {
  PipeTerminal terminal("xterm-256color");
  terminal.TakeOutput();
  ScreenGrid grid;
  const uint8_t kCodes[] = {201, 205, 187, 186, 24, 25, 16, 3, 219, 130};
  for (int i = 0; i < 10; ++i) grid.At(1 + i, 1) = {kCodes[i], 0x1E};
  terminal.backend->Present(grid);
  std::string first = terminal.TakeOutput();
  for (const char* glyph : {"╔", "═", "╗", "║", "↑", "↓", "►", "♥", "█", "é"})
    EXPECT_NE(first.find(glyph), std::string::npos) << glyph;
  EXPECT_EQ(first.find("lqk"), std::string::npos);  // no line-drawing charset fallback

  terminal.backend->Present(grid);
  EXPECT_EQ(terminal.TakeOutput().find("═"), std::string::npos);

  grid.At(40, 12) = {'Z', 0x4F};
  terminal.backend->Present(grid);
  std::string change = terminal.TakeOutput();
  EXPECT_NE(change.find('Z'), std::string::npos);
  EXPECT_EQ(change.find("╔"), std::string::npos);
  EXPECT_LT(change.size(), 80u) << ::testing::PrintToString(change);
}

TEST(NcursesBackend, TooSmallWindowShowsANoticeAndTakesNoKeys) {
  PipeTerminal terminal("xterm", 24, 80);
  EXPECT_TRUE(terminal.backend->TooSmall());
  EXPECT_NE(terminal.TakeOutput().find("too small"), std::string::npos);
  terminal.Send("ab");
  EXPECT_FALSE(terminal.backend->ReadKey(50));
}

TEST(NcursesBackend, UnknownTerminalTypeFallsBackToXterm) {
  PipeTerminal terminal("no-such-terminal-type");
  EXPECT_EQ(terminal.backend->Family(), TerminalFamily::kXterm);
  terminal.Send("\033OP");
  auto key = terminal.backend->ReadKey(200);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->code, 187);
}

TEST(NcursesBackend, TerminalWithoutCursorAddressingIsRefused) {
  try {
    PipeTerminal terminal("dumb");
    FAIL() << "a dumb terminal was accepted";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("cannot place the cursor"), std::string::npos);
  }
}

// Asked again within its interval after it found nothing, KeyWaiting answers
// without asking the terminal (work loops ask for every line): a key that
// came meanwhile stays unseen by it, and ReadKey still reads it. Asked after
// the interval, it reports the key and leaves it to read.
TEST(NcursesBackend, KeyWaitingAsksTheTerminalOncePerInterval) {
  TerminalOptions rarely;
  rarely.keyWaitingInterval = std::chrono::hours(1);
  PipeTerminal slow("xterm", 25, 80, rarely);
  EXPECT_FALSE(slow.backend->KeyWaiting());
  slow.Send("\033[6~");
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(slow.backend->KeyWaiting());
  auto key = slow.backend->ReadKey(0);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->code, 209);

  TerminalOptions always;
  always.keyWaitingInterval = std::chrono::milliseconds(0);
  PipeTerminal eager("xterm", 25, 80, always);
  EXPECT_FALSE(eager.backend->KeyWaiting());
  eager.Send("\033[6~");
  EXPECT_TRUE(eager.backend->KeyWaiting());
  EXPECT_TRUE(eager.backend->KeyWaiting());
  key = eager.backend->ReadKey(0);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->code, 209);
  EXPECT_FALSE(eager.backend->KeyWaiting());
}

// Waiting for a key sleeps in poll: the thread gives up the processor once
// for the whole wait instead of waking again and again.
TEST(NcursesBackend, WaitingForAKeySleepsOnce) {
  PipeTerminal terminal("xterm");
  const long sleepsBefore = VoluntarySwitches();
  EXPECT_FALSE(terminal.backend->ReadKey(300));
  const long sleeps = VoluntarySwitches() - sleepsBefore;
  EXPECT_GE(sleeps, 1);
  EXPECT_LE(sleeps, 3);
}

}  // namespace
}  // namespace platform
