// Signals of the full-screen terminal. A resize (SIGWINCH), a resume after a
// stop (SIGCONT) and a stop request (SIGTSTP) are written into a self-pipe
// that the key reader polls beside the keyboard, so that none is lost while the
// program works. SIGINT, SIGTERM, SIGHUP and SIGQUIT give the terminal back to
// the shell and end the program with 128 + the signal number; a crash signal
// gives the terminal back and then takes its previous course.
#pragma once

#include <termios.h>

#include <string_view>
#include <vector>

namespace platform {

enum class TerminalSignal : char {
  kResize = 'W',
  kResume = 'C',
  kStop = 'Z',
};

// ttyFd: where restoreBytes go (the terminal's output); shellModes: the
// terminal modes to put back on it.
void InstallTerminalSignals(int ttyFd, const termios& shellModes, std::string_view restoreBytes);
void UninstallTerminalSignals();
// Updates the bytes that give the terminal back (they depend on its size).
void SetTerminalRestoreBytes(std::string_view restoreBytes);
bool TerminalSignalsInstalled();
// The read end of the self-pipe, or -1 when no handlers are installed.
int TerminalSignalFd();
// The signals that arrived since the last call, oldest first.
std::vector<TerminalSignal> TakeTerminalSignals();
// Writes the restore bytes and puts the shell modes back; safe inside a
// signal handler, and once the terminal is restored it does nothing.
void RestoreTerminalNow();
// Stops the process as the shell's Ctrl-Z does and returns once it continues.
void StopProcess();

}  // namespace platform
