/*
 * Holds the process's one display, built on first use, and passes its grid to the active backend.
 */
#include "platform/terminal.h"

#include "platform/headless_backend.h"

namespace platform {

Display& TheDisplay() {
  static Display display;
  // Tested at every call, so PresentScreen always finds a backend.
  if (!display.backend) display.backend = std::make_unique<HeadlessBackend>();
  return display;
}

void InstallBackend(std::unique_ptr<TerminalBackend> backend) {
  Display& display = TheDisplay();
  display.backend = std::move(backend);
}

void PresentScreen() {
  Display& display = TheDisplay();
  display.backend->Present(display.grid);
}

}  // namespace platform
