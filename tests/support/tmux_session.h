// A tmux session for the end-to-end tests: the built programs on a real
// terminal of 80x25, keys as tmux sends them, the pane read back as text.
// Each session has a tmux server of its own (a socket named after the test,
// the process and a counter) that ends with the session.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <thread>

#include "tests/support/shell_command.h"

namespace test_support {

inline bool TmuxAvailable() {
  return std::system("tmux -V >/dev/null 2>&1") == 0;
}

// Skips the current test where tmux is not installed.
#define SKIP_WITHOUT_TMUX() \
  if (!test_support::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed"

class TmuxSession {
 public:
  // Starts `command` (through the shell) in a detached 80x25 session.
  explicit TmuxSession(const std::string& command) : socket_(UniqueSocketName()) {
    Tmux(std::string("new-session -d -x 80 -y 25 -s ") + kSession + " " + ShellQuote(command));
    socketPath_ = Format("#{socket_path}");
  }
  // Ends the server; its socket file, which tmux leaves behind, goes too.
  ~TmuxSession() {
    Tmux("kill-server");
    std::error_code alreadyGone;  // the server may have removed it itself
    if (!socketPath_.empty()) std::filesystem::remove(socketPath_, alreadyGone);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // A tmux command on this server (no configuration file read); its output.
  std::string Tmux(const std::string& arguments) const {
    return RunShell("tmux -L " + socket_ + " -f /dev/null " + arguments + " 2>/dev/null").output;
  }
  // A tmux command aimed at the session: "command -t <session> arguments".
  std::string OnSession(const std::string& command, const std::string& arguments) const {
    return Tmux(command + " -t " + kSession + " " + arguments);
  }
  // Keys by tmux name ("Enter", "F1", "M-x", or several separated by spaces).
  void Keys(const std::string& keys) const { OnSession("send-keys", keys); }
  // Text typed as it stands.
  void Type(const std::string& text) const { OnSession("send-keys", "-l " + ShellQuote(text)); }
  std::string Screen() const { return OnSession("capture-pane", "-p"); }
  // A tmux format such as "#{alternate_on}" for the pane, without line end.
  std::string Format(const std::string& format) const {
    std::string value = OnSession("display-message", "-p " + ShellQuote(format));
    while (!value.empty() && value.back() == '\n') value.pop_back();
    return value;
  }

  // Reads the pane until `condition` holds or `timeout` has passed; whether
  // it held. `last` receives the last screen read.
  bool WaitFor(const std::function<bool(const std::string&)>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(10),
               std::string* last = nullptr) const {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string screen = Screen();
    while (!condition(screen) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      screen = Screen();
    }
    if (last) *last = screen;
    return condition(screen);
  }
  // Until the pane shows `text`.
  bool WaitForText(const std::string& text,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    return WaitFor([&](const std::string& s) { return s.find(text) != std::string::npos; },
                   timeout);
  }
  // Until the pane no longer shows `text`.
  bool WaitUntilGone(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
    return WaitFor([&](const std::string& s) { return s.find(text) == std::string::npos; },
                   timeout);
  }

  const std::string& Socket() const { return socket_; }

 private:
  static constexpr const char* kSession = "ks";

  // Letters, digits, '-' and '_' only, short enough for a socket path.
  static std::string UniqueSocketName() {
    static int sessions = 0;
    std::string name = "ks-e2e-";
    if (const auto* test = ::testing::UnitTest::GetInstance()->current_test_info())
      for (char c : std::string(test->name()).substr(0, 40))
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name + "-" + std::to_string(getpid()) + "-" + std::to_string(++sessions);
  }

  std::string socket_;
  std::string socketPath_;
};

}  // namespace test_support
