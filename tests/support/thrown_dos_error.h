// The DOS error number that an action ends with, for tests of the failure
// paths: the number of the platform::DosError it throws, or 0 when it throws
// none. Any other exception passes through and fails the test.
#pragma once

#include <functional>

#include "platform/dos_error.h"

namespace test_support {

inline int ThrownDosError(const std::function<void()>& run) {
  try {
    run();
  } catch (const platform::DosError& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace test_support
