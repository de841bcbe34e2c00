// A real ncurses terminal of the given type on pipes: the test writes the
// bytes a terminal would send into one and reads what the program sent to the
// screen from the other. No terminal window is needed.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ncurses_backend.h"

namespace platform::testing {

class PipeTerminal {
 public:
  explicit PipeTerminal(const std::string& term, int rows = 25, int columns = 80,
                        TerminalOptions options = {}) {
    if (pipe(keys_) != 0 || pipe(screen_) != 0) std::abort();
    fcntl(screen_[1], F_SETPIPE_SZ, 1 << 20);  // the first full screen must not block
    fcntl(screen_[0], F_SETFL, O_NONBLOCK);
    // Without a window size to ask, ncurses takes the size from the environment.
    setenv("LINES", std::to_string(rows).c_str(), 1);
    setenv("COLUMNS", std::to_string(columns).c_str(), 1);
    options.inputFd = keys_[0];
    options.outputFd = screen_[1];
    options.termName = term;
    options.ownsProcessTerminal = false;
    backend = std::make_unique<NcursesBackend>(options);
  }
  ~PipeTerminal() {
    backend.reset();
    for (int fd : {keys_[0], keys_[1], screen_[0], screen_[1]}) close(fd);
  }
  PipeTerminal(const PipeTerminal&) = delete;
  PipeTerminal& operator=(const PipeTerminal&) = delete;

  void Send(std::string_view bytes) const {
    if (write(keys_[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
      std::abort();
  }
  // What the backend sent to the screen since the last call.
  std::string TakeOutput() const {
    std::string out;
    char buffer[4096];
    ssize_t n;
    while ((n = read(screen_[0], buffer, sizeof buffer)) > 0) out.append(buffer, n);
    return out;
  }
  // Keys until none arrives within waitMs.
  std::vector<KeyEvent> Keys(int waitMs = 100) const {
    std::vector<KeyEvent> keys;
    while (auto key = backend->ReadKey(waitMs)) keys.push_back(*key);
    return keys;
  }

  std::unique_ptr<NcursesBackend> backend;

 private:
  int keys_[2] = {-1, -1};
  int screen_[2] = {-1, -1};
};

}  // namespace platform::testing
