// The layers a program uses at their start state on a fresh headless
// terminal (see headless_toolkit.h for the screen test helpers).
#pragma once

#include "config/config_state.h"
#include "platform/headless_backend.h"
#include "store/file_set.h"
#include "tests/support/headless_toolkit.h"

namespace test_support {

// The toolkit as StartHeadlessToolkit leaves it, and the store and the
// configuration (with the palette) at their start state.
inline platform::HeadlessBackend& StartHeadlessProgram() {
  platform::HeadlessBackend& term = StartHeadlessToolkit();
  store::ResetStore();
  config::ResetConfiguration();
  return term;
}

}  // namespace test_support
