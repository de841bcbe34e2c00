// Today's date, replaceable in tests.
#pragma once

#include <functional>

namespace platform {

struct Date {
  int year = 1980;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
};

Date Today();
// Replaces the clock (tests); an empty function restores the system clock.
void SetClockForTesting(std::function<Date()> clock);

}  // namespace platform
