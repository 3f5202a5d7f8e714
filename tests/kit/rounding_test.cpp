// Integer rounding of ratios: halves to even, either sign, never the
// floating-point rounding mode.
#include "kit/rounding.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <iterator>
#include <vector>

namespace kit {
namespace {

TEST(Rounding, RatiosRoundToNearestWithHalvesToEven) {
  struct Case {
    std::int64_t numerator, denominator, rounded;
  };
  // The halves go both ways so that rounding up cannot pass: 1/2 gives 0 but 3/2 gives 2. Around
  // 2.5, 49/20 is 2.45 and gives 2, while 51/20 is 2.55 and gives 3. A negative denominator flips
  // the sign, so 3/-2 gives -2.
  const Case cases[] = {
      {1, 2, 0},   {3, 2, 2},   {5, 2, 2},    {7, 2, 4},   {49, 20, 2}, {51, 20, 3},
      {-1, 2, 0},  {-3, 2, -2}, {-5, 2, -2},  {-7, 4, -2}, {3, -2, -2}, {-3, -2, 2},
      {0, 7, 0},   {20, 40, 0}, {60, 40, 2},  {100, 100, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(roundHalfEven(c.numerator, c.denominator), c.rounded)
        << c.numerator << " / " << c.denominator;
  }
}

TEST(Rounding, PercentIgnoresTheRoundingModeAndCountsNothingAsDone) {
  for (const int mode : {FE_TONEAREST, FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    const int results[] = {percent(1, 8), percent(3, 8), percent(1, 3), percent(2, 3),
                           percent(0, 5), percent(7, 7), percent(0, 0), percent(1, 200)};
    // Nearest rounding is put back before the check, so a failure does not leave the mode changed
    // for later tests. 12.5 gives 12, 37.5 gives 38, and 0 of 0 counts as 100.
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(std::vector<int>(std::begin(results), std::end(results)),
              (std::vector<int>{12, 38, 33, 67, 0, 100, 100, 0}))
        << "rounding mode " << mode;
  }
}

TEST(Rounding, PercentOfTheLargestCountsDoesNotOverflow) {
  EXPECT_EQ(percent(0xFFFFFFFFu, 0xFFFFFFFFu), 100);
  // The ratio is just under one half and rounds to 50. Multiplying the count by 100 needs more
  // than 32 bits.
  EXPECT_EQ(percent(0x7FFFFFFFu, 0xFFFFFFFFu), 50);
}

}  // namespace
}  // namespace kit
