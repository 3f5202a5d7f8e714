// The one random service of the testing run: uniform draws over <random>,
// reseeded from the time of day at every randomised run.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <random>

#include "kit/services.h"

namespace testrun {

class RandomSource {
 public:
  // Seeds from the time of day in hundredths, or from fixedSeed when set.
  void reseed(const kit::LocalTime& timeOfDay);
  // A uniform number 1..count (count >= 1).
  int draw(int count);

  // Set by tests for a repeatable order whatever the clock says.
  std::optional<std::uint32_t> fixedSeed;
  // Draws given in advance (each within the count it is drawn for), taken
  // before the engine's: the authoring tool replays a given order with them.
  std::deque<int> forcedDraws;

 private:
  std::mt19937 engine_;
};

}  // namespace testrun
