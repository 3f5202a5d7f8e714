/*
 * Seeds a Mersenne Twister and draws uniform numbers from it.
 */
#include "testing/random_source.h"

#include "testing/run_clock.h"

namespace testrun {

void RandomSource::reseed(const kit::LocalTime& timeOfDay) {
  engine_.seed(fixedSeed ? *fixedSeed : static_cast<std::uint32_t>(clockOf(timeOfDay)));
}

int RandomSource::draw(int count) {
  // A forced draw leaves the engine's state untouched, and is returned without a check against
  // count.
  if (!forcedDraws.empty()) {
    const int n = forcedDraws.front();
    forcedDraws.pop_front();
    return n;
  }
  return std::uniform_int_distribution<int>(1, count)(engine_);
}

}  // namespace testrun
