/*
 * Works in whole hundredths throughout: from 23:59:59.00 (8639900) to 00:00:01.00 (100),
 * elapsedSince adds a day and gives 200, two seconds.
 */
#include "testing/run_clock.h"

namespace testrun {

Hundredths clockOf(const kit::LocalTime& t) {
  return ((t.hour * 3600 + t.minute * 60 + t.second) * 100) + t.hundredths;
}

Hundredths elapsedSince(Hundredths start, Hundredths now) {
  return now >= start ? now - start : now + DayHundredths - start;
}

bool overTime(Hundredths elapsed, std::uint16_t limitSeconds) {
  return limitSeconds != 0 && elapsed > static_cast<Hundredths>(limitSeconds) * 100;
}

}  // namespace testrun
