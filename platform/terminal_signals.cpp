/*
 * Gives the terminal back when a signal ends the process, and hands resize, continue and stop over
 * to the normal program flow. Those three become one byte each in a pipe, which
 * TakeTerminalSignals empties outside the handler. The ending and crash handlers write bytes
 * prepared beforehand, then set the saved modes. All of it shares one static state, which
 * InstallTerminalSignals fills and UninstallTerminalSignals resets.
 */
#include "platform/terminal_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

#include "platform/dos_file.h"

namespace platform {
namespace {

constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::array kCrashSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr std::array kReportedSignals = {SIGWINCH, SIGCONT, SIGTSTP};
constexpr int kSignalLimit = 65;

// Module state; the handlers read it, so it lives in plain static storage.
struct SignalState {
  bool installed = false;
  int pipeRead = -1;
  int pipeWrite = -1;
  int ttyFd = -1;
  termios shellModes{};
  std::array<char, 1024> restore{};
  size_t restoreLength = 0;
  // Set by the first restore, so that a later one, such as the abort after std::terminate, writes
  // nothing.
  volatile sig_atomic_t restored = 0;
  // Indexed by the signal number itself.
  std::array<struct sigaction, kSignalLimit> previous{};
};

SignalState& State() {
  static SignalState state;
  return state;
}

void WriteAll(int fd, const char* bytes, size_t length) {
  while (length > 0) {
    ssize_t n = write(fd, bytes, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    length -= static_cast<size_t>(n);
  }
}

void OnReportedSignal(int sig) {
  // write may change errno while the interrupted code has yet to read it.
  int savedErrno = errno;
  char code = static_cast<char>(TerminalSignal::kResize);
  if (sig == SIGCONT) code = static_cast<char>(TerminalSignal::kResume);
  if (sig == SIGTSTP) code = static_cast<char>(TerminalSignal::kStop);
  if (State().pipeWrite >= 0) {
    ssize_t ignored = write(State().pipeWrite, &code, 1);  // a full pipe already holds a wake-up
    (void)ignored;
  }
  errno = savedErrno;
}

void OnEndingSignal(int sig) {
  RestoreTerminalNow();
  RemovePendingReplacementFiles();
  // Skips exit hooks and destructors, which must not run inside a handler. The status follows the
  // shells' convention: SIGINT, 2, gives 130.
  _exit(128 + sig);
}

void OnCrashSignal(int sig) {
  RestoreTerminalNow();
  // Put the earlier handler (or the default) back; returning re-runs the
  // faulting instruction, raise repeats an asynchronous signal.
  sigaction(sig, &State().previous[sig], nullptr);
  if (sig == SIGABRT || sig == SIGFPE) raise(sig);
}

void Install(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(sig, &action, &State().previous[sig]);
}

void SetNonBlocking(int fd) {
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

}  // namespace

void InstallTerminalSignals(int ttyFd, const termios& shellModes, std::string_view restoreBytes) {
  SignalState& state = State();
  // Installing twice would save these handlers as the earlier ones and lose the open pipe.
  if (state.installed) UninstallTerminalSignals();
  int fds[2];
  if (pipe(fds) != 0) return;
  // A blocking read end would hang TakeTerminalSignals on an empty pipe, and a blocking write end
  // could hang a handler on a full one.
  SetNonBlocking(fds[0]);
  SetNonBlocking(fds[1]);
  state.pipeRead = fds[0];
  state.pipeWrite = fds[1];
  state.ttyFd = ttyFd;
  state.shellModes = shellModes;
  state.restored = 0;
  SetTerminalRestoreBytes(restoreBytes);
  // The pipe, modes and restore bytes are in place before the first handler can run.
  for (int sig : kReportedSignals) Install(sig, OnReportedSignal);
  for (int sig : kEndingSignals) Install(sig, OnEndingSignal);
  for (int sig : kCrashSignals) Install(sig, OnCrashSignal);
  state.installed = true;
}

void UninstallTerminalSignals() {
  SignalState& state = State();
  if (!state.installed) return;
  for (int sig : kReportedSignals) sigaction(sig, &state.previous[sig], nullptr);
  for (int sig : kEndingSignals) sigaction(sig, &state.previous[sig], nullptr);
  for (int sig : kCrashSignals) sigaction(sig, &state.previous[sig], nullptr);
  // Closed only after the earlier handlers are back, so that no handler here writes to a closed
  // pipe.
  close(state.pipeRead);
  close(state.pipeWrite);
  state = SignalState{};
}

void SetTerminalRestoreBytes(std::string_view restoreBytes) {
  SignalState& state = State();
  state.restoreLength = std::min(restoreBytes.size(), state.restore.size());
  std::copy_n(restoreBytes.begin(), state.restoreLength, state.restore.begin());
}

bool TerminalSignalsInstalled() {
  return State().installed;
}

int TerminalSignalFd() {
  return State().pipeRead;
}

std::vector<TerminalSignal> TakeTerminalSignals() {
  std::vector<TerminalSignal> signals;
  if (State().pipeRead < 0) return signals;
  char buffer[64];
  ssize_t n;
  // On an empty pipe the non-blocking read returns -1, which ends the loop.
  while ((n = read(State().pipeRead, buffer, sizeof buffer)) > 0)
    for (ssize_t i = 0; i < n; ++i) signals.push_back(static_cast<TerminalSignal>(buffer[i]));
  return signals;
}

void RestoreTerminalNow() {
  SignalState& state = State();
  if (!state.installed || state.restored) return;
  // Set before the writing, so that a crash during it does not start it again.
  state.restored = 1;
  WriteAll(state.ttyFd, state.restore.data(), state.restoreLength);
  tcsetattr(state.ttyFd, TCSANOW, &state.shellModes);
}

void StopProcess() {
  struct sigaction ours {};
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  // The installed handler would only write to the pipe; raise stops the process only under the
  // default action.
  sigaction(SIGTSTP, &standard, &ours);
  raise(SIGTSTP);  // the process stops here until the shell continues it
  sigaction(SIGTSTP, &ours, nullptr);
}

}  // namespace platform
