// The run's clock: the time of day in whole hundredths of a second since
// midnight, so that "equal is still in time" compares exactly.
#pragma once

#include <cstdint>

#include "kit/services.h"

namespace testrun {

using Hundredths = std::int32_t;
constexpr Hundredths DayHundredths = 24 * 3600 * 100;

// hours * 3600 + minutes * 60 + seconds, in hundredths, plus the hundredths.
Hundredths clockOf(const kit::LocalTime& t);

// Time from start to now; a clock that went back has passed midnight, so a
// day is added and the count goes on.
Hundredths elapsedSince(Hundredths start, Hundredths now);

// A limit of 0 never stops a run; otherwise only more than the limit is late.
bool overTime(Hundredths elapsed, std::uint16_t limitSeconds);

}  // namespace testrun
