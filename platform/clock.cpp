/*
 * Gives the local calendar date, or whatever the replacement clock returns while one is set.
 */
#include "platform/clock.h"

#include <ctime>

namespace platform {
namespace {
std::function<Date()>& ClockOverride() {
  static std::function<Date()> clock;
  return clock;
}
}  // namespace

Date Today() {
  if (ClockOverride()) return ClockOverride()();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 mean January 2024.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SetClockForTesting(std::function<Date()> clock) {
  ClockOverride() = std::move(clock);
}

}  // namespace platform
