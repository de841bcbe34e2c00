// Terminal benchmark: the timing of the real ncursesw backend on an xterm on
// pipes (the bytes a terminal sends written into one pipe, the screen read
// from another), measured against the times it is meant to keep.
//
//   terminal_bench [rounds]
//
// - a lone ESC: the time until ReadKey answers it, against the ESC delay of
//   25 ms (ncurses waits that long for the rest of a sequence);
// - ESC and then a letter after a gap: how many of the rounds come out as
//   Alt+letter (one key) for each gap; the answer turns at the ESC delay;
// - waiting for a key that does not come: processor time per second waited;
// - KeyWaiting while nothing comes, as work loops ask it after every line:
//   processor time per call, against ReadKey(0), which asks the terminal.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "bench/bench_timing.h"
#include "platform/key_codes.h"
#include "tests/platform/ncurses_pipe_terminal.h"

namespace {

using bench::Median;
using bench::ProcessorSeconds;

using bench::Clock;
using platform::testing::PipeTerminal;

constexpr double kEscDelayMs = 25;

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double LoneEscMilliseconds(PipeTerminal& terminal) {
  terminal.Send("\033");
  const auto start = Clock::now();
  const auto key = terminal.backend->ReadKey(1000);
  const double ms = Milliseconds(Clock::now() - start);
  if (!key || key->code != 27) {
    std::fprintf(stderr, "a lone ESC was not read as ESC\n");
    std::exit(1);
  }
  return ms;
}

// Whether ESC and a letter typed gapMs apart came out as Alt+A.
bool EscThenLetterIsAlt(PipeTerminal& terminal, int gapMs) {
  terminal.Send("\033");
  std::thread typist([&terminal, gapMs] {
    std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    terminal.Send("a");
  });
  const auto first = terminal.backend->ReadKey(1000);
  typist.join();
  const bool alt = first && !first->typedCharacter && first->code == keys::AltLetter('A');
  if (!alt) terminal.backend->ReadKey(1000);  // the letter, as a key of its own
  return alt;
}

double IdleProcessorPerSecond(PipeTerminal& terminal) {
  const double before = ProcessorSeconds();
  const auto start = Clock::now();
  terminal.backend->ReadKey(300);
  return (ProcessorSeconds() - before) / (Milliseconds(Clock::now() - start) / 1000);
}

// Processor nanoseconds per call of `ask`, over `calls` calls.
template <class Ask>
double NanosecondsPerCall(int calls, Ask ask) {
  const double before = ProcessorSeconds();
  for (int i = 0; i < calls; ++i)
    if (ask()) {
      std::fprintf(stderr, "a key came while none was sent\n");
      std::exit(1);
    }
  return (ProcessorSeconds() - before) * 1e9 / calls;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 21;
  if (rounds < 1) {
    std::fprintf(stderr, "usage: terminal_bench [rounds]\n");
    return 2;
  }
  unsetenv("ESCDELAY");
  PipeTerminal terminal("xterm");

  std::vector<double> esc;
  for (int r = 0; r < rounds; ++r) esc.push_back(LoneEscMilliseconds(terminal));
  std::printf("lone ESC answered after      %.1f ms (median of %d)  x %.2f of the %.0f ms delay\n",
              Median(esc), rounds, Median(esc) / kEscDelayMs, kEscDelayMs);

  std::printf("ESC, gap, letter: rounds read as Alt+A\n");
  for (int gap : {0, 5, 10, 15, 20, 30, 40, 80}) {
    int alt = 0;
    for (int r = 0; r < rounds; ++r) alt += EscThenLetterIsAlt(terminal, gap);
    std::printf("  gap %2d ms                   %d of %d\n", gap, alt, rounds);
  }

  std::vector<double> idle;
  for (int r = 0; r < 5; ++r) idle.push_back(IdleProcessorPerSecond(terminal));
  std::printf("waiting for a key            %.4f s of processor per second (median of 5)\n",
              Median(idle));

  constexpr int kCalls = 100000;
  const double waiting = NanosecondsPerCall(kCalls, [&] { return terminal.backend->KeyWaiting(); });
  const double asking =
      NanosecondsPerCall(kCalls / 10, [&] { return terminal.backend->ReadKey(0).has_value(); });
  std::printf("KeyWaiting, nothing typed    %.0f ns per call; ReadKey(0) %.0f ns  x %.3f\n",
              waiting, asking, waiting / asking);
  return 0;
}
