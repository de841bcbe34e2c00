#include "platform/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ncurses_pipe_terminal.h"
#include "platform/key_codes.h"
#include "tests/support/saved_environment.h"

namespace platform {
namespace {

using testing::PipeTerminal;

KeyEvent Char(uint8_t code) {
  return {code, true};
}
KeyEvent Ext(uint8_t code) {
  return {code, false};
}

struct KeyCase {
  std::string term;
  std::string bytes;  // what the terminal sends
  std::vector<KeyEvent> expected;
};

std::string Describe(const std::vector<KeyEvent>& keys) {
  std::string text;
  for (KeyEvent key : keys) text += std::to_string(key.code) + (key.typedCharacter ? "c " : "x ");
  return text;
}

// xterm's function keys: F1-F4 as SS3 P-S, F5-F10 as CSI n ~, modifiers as a
// second parameter (2 Shift, 3 Alt, 5 Ctrl).
std::string XtermFunctionKey(int n, int modifier) {
  static const char* const kTilde[] = {"15", "17", "18", "19", "20", "21"};
  if (modifier == 1) {
    if (n <= 4) return std::string("\033O") + static_cast<char>('P' + n - 1);
    return std::string("\033[") + kTilde[n - 5] + "~";
  }
  std::string mod = std::to_string(modifier);
  if (n <= 4) return "\033[1;" + mod + static_cast<char>('P' + n - 1);
  return std::string("\033[") + kTilde[n - 5] + ";" + mod + "~";
}

// The Linux console: F1-F5 as CSI [ A-E, then the VT220 numbers; Shift-F1..F10
// send the F11..F20 strings.
std::string ConsoleFunctionKey(int n) {
  static const char* const kNumbers[] = {"17", "18", "19", "20", "21", "23", "24", "25",
                                         "26", "28", "29", "31", "32", "33", "34"};
  if (n <= 5) return std::string("\033[[") + static_cast<char>('A' + n - 1);
  return std::string("\033[") + kNumbers[n - 6] + "~";
}

std::vector<KeyCase> RecordedCases() {
  std::vector<KeyCase> cases = {
      // xterm (and the VTE terminals, which send the same)
      {"xterm", "\033OA\033[A", {Ext(keys::kUp), Ext(keys::kUp)}},
      {"xterm", "\033OB\033OC\033OD", {Ext(keys::kDown), Ext(keys::kRight), Ext(keys::kLeft)}},
      {"xterm", "\033OH\033OF", {Ext(keys::kHome), Ext(keys::kEnd)}},
      {"xterm", "\033[H\033[F", {Ext(keys::kHome), Ext(keys::kEnd)}},
      {"xterm", "\033[5~\033[6~", {Ext(keys::kPgUp), Ext(keys::kPgDn)}},
      {"xterm", "\033[2~\033[3~", {Ext(keys::kIns), Ext(keys::kDel)}},
      {"xterm", "\033[Z", {Ext(keys::kShiftTab)}},
      {"xterm", "\033[1;5D\033[1;5C", {Ext(243), Ext(244)}},
      {"xterm",
       "\033a\033x\033E",
       {Ext(keys::AltLetter('A')), Ext(keys::AltLetter('X')), Ext(keys::AltLetter('E'))}},
      {"xterm", "\033O", {Ext(keys::AltLetter('O'))}},  // ESC O with nothing after it
      {"xterm", "\0331\0339\0330", {Ext(keys::F(1)), Ext(keys::F(9)), Ext(keys::F(10))}},
      {"xterm", "\x7f\x08\r\n\t", {Char(8), Char(8), Char(13), Char(13), Char(9)}},
      {"xterm", "Az~", {Char('A'), Char('z'), Char('~')}},
      {"xterm",
       "\xc3\xa9\xc3\xbc\xce\xa9\xe2\x96\x91",
       {Char(130), Char(129), Char(234), Char(176)}},
      {"xterm",
       "\xe2\x82\xac"
       "x",
       {Char('x')}},  // the euro sign has no code page 437 form
      {"xterm", "\033", {Char(27)}},
      {"xterm", "\033\033", {Char(27), Char(27)}},
      {"xterm", "\033[99~x", {Char('x')}},  // unknown sequences are swallowed whole
      {"xterm", "\033[1;9Px", {Char('x')}},
      {"xterm", "\033[?1;2cy", {Char('y')}},
      {"xterm", "\033Oxy", {Char('y')}},
      {"xterm", "\033.z", {Char('z')}},
      // the mouse, SGR encoding: press and release of left, right, middle; wheel
      {"xterm", "\033[<0;10;5M\033[<0;10;5m", {Ext(keys::kEnter)}},
      {"xterm", "\033[<2;1;1M\033[<2;1;1m", {Ext(keys::kEsc)}},
      {"xterm", "\033[<1;1;1M\033[<1;1;1m", {Ext(keys::kF1)}},
      {"xterm", "\033[<64;1;1M\033[<65;1;1M", {Ext(keys::kUp), Ext(keys::kDown)}},
      // bracketed paste: the text is typed, its control keys are not acted on
      {"xterm", "\033[200~ab\rc\033OP\033[201~\r", {Char('a'), Char('b'), Char('c'), Char(13)}},
      // tmux
      {"tmux", "\033OA\033[B", {Ext(keys::kUp), Ext(keys::kDown)}},
      {"tmux", "\033[1~\033[4~", {Ext(keys::kHome), Ext(keys::kEnd)}},
      {"tmux", "\033[Z\033[3~", {Ext(keys::kShiftTab), Ext(keys::kDel)}},
      {"tmux", "\033m\033b", {Ext(keys::AltLetter('M')), Ext(keys::AltLetter('B'))}},
      {"tmux", "\033[M !!\033[M#!!", {Ext(keys::kEnter)}},  // the mouse, X10 encoding
      {"tmux", "\033[M\"!!\033[M#!!\033[M`!!", {Ext(keys::kEsc), Ext(keys::kUp)}},
      {"tmux", "\033[77~q", {Char('q')}},
      // GNU screen: terminfo names no modified function keys
      {"screen", "\033[1~\033[4~", {Ext(keys::kHome), Ext(keys::kEnd)}},
      {"screen", "\033[1;5D", {Ext(243)}},
      {"screen", "\033k\0335", {Ext(keys::AltLetter('K')), Ext(keys::F(5))}},
      // Linux console
      {"linux", "\033[A\033[D", {Ext(keys::kUp), Ext(keys::kLeft)}},
      {"linux", "\033[1~\033[4~", {Ext(keys::kHome), Ext(keys::kEnd)}},
      {"linux",
       "\033[5~\033[6~\033[2~\033[3~",
       {Ext(keys::kPgUp), Ext(keys::kPgDn), Ext(keys::kIns), Ext(keys::kDel)}},
      {"linux", "\033s\0330", {Ext(keys::AltLetter('S')), Ext(keys::F(10))}},
      {"linux", "\xc3\xa9\x7f", {Char(130), Char(8)}},
      {"linux", "\033[[Zx", {Char('x')}},
  };
  for (const char* term : {"xterm", "tmux", "screen"}) {
    for (int n = 1; n <= 10; ++n) {
      cases.push_back({term, XtermFunctionKey(n, 1), {Ext(keys::F(n))}});
      cases.push_back({term, XtermFunctionKey(n, 2), {Ext(keys::ShiftF(n))}});
      cases.push_back({term, XtermFunctionKey(n, 5), {Ext(keys::CtrlF(n))}});
      cases.push_back({term, XtermFunctionKey(n, 3), {Ext(keys::AltF(n))}});
    }
  }
  for (int n = 1; n <= 10; ++n) {
    cases.push_back({"linux", ConsoleFunctionKey(n), {Ext(keys::F(n))}});
    cases.push_back({"linux", ConsoleFunctionKey(n + 10), {Ext(keys::ShiftF(n))}});
  }
  return cases;
}

TEST(KeyDecoder, RecordedSequencesOfEachTerminalFamily) {
  for (const KeyCase& c : RecordedCases()) {
    PipeTerminal terminal(c.term);
    terminal.Send(c.bytes);
    std::vector<KeyEvent> got;
    while (got.size() < c.expected.size()) {
      auto key = terminal.backend->ReadKey(500);
      if (!key) break;
      got.push_back(*key);
    }
    // Nothing may be left over: a sequence is decoded or swallowed whole.
    if (auto extra = terminal.backend->ReadKey(0)) got.push_back(*extra);
    EXPECT_EQ(Describe(got), Describe(c.expected))
        << "TERM=" << c.term << " bytes " << ::testing::PrintToString(c.bytes);
  }
}

// A lone ESC is answered after ncurses' ESC delay, the time it waits for the
// rest of a sequence: 25 ms unless ESCDELAY sets it (ncurses' own default is
// a whole second). bench/terminal_bench times the answer.
TEST(KeyDecoder, LoneEscWaitsTheEscDelay) {
  const std::pair<const char*, int> kDelays[] = {{nullptr, 25}, {"40", 40}};
  for (const auto& [variable, delayMs] : kDelays) {
    test_support::SavedEnvironment environment;
    if (variable)
      environment.Set("ESCDELAY", variable);
    else
      environment.Unset("ESCDELAY");
    for (const char* term : {"xterm", "tmux", "linux"}) {
      PipeTerminal terminal(term);
      EXPECT_EQ(get_escdelay(), delayMs) << term;
      terminal.Send("\033");
      auto key = terminal.backend->ReadKey(1000);
      ASSERT_TRUE(key) << term;
      EXPECT_EQ(*key, Char(27)) << term;
    }
  }
}

// ESC and a letter that come together are Alt+letter (the recorded cases
// above); a letter that comes after the lone ESC was answered is a key of its
// own. bench/terminal_bench measures where the gap between the two changes
// the answer.
TEST(KeyDecoder, LetterAfterALoneEscIsAKeyOfItsOwn) {
  PipeTerminal terminal("xterm");
  terminal.Send("\033");
  std::vector<KeyEvent> got;
  if (auto key = terminal.backend->ReadKey(1000)) got.push_back(*key);
  terminal.Send("a");
  if (auto key = terminal.backend->ReadKey(1000)) got.push_back(*key);
  EXPECT_EQ(Describe(got), Describe({Char(27), Char('a')}));
}

TEST(KeyDecoder, FamilyOfTerminalNames) {
  const std::pair<const char*, TerminalFamily> kNames[] = {
      {"xterm", TerminalFamily::kXterm},
      {"xterm-256color", TerminalFamily::kXterm},
      {"vte-256color", TerminalFamily::kXterm},
      {"screen", TerminalFamily::kTmuxScreen},
      {"screen.xterm-256color", TerminalFamily::kTmuxScreen},
      {"tmux-256color", TerminalFamily::kTmuxScreen},
      {"linux", TerminalFamily::kLinuxConsole},
  };
  for (auto [name, family] : kNames) EXPECT_EQ(FamilyOf(name), family) << name;
}

}  // namespace
}  // namespace platform
