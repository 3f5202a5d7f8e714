// Integer rounding of a ratio, the era's "nearest, halves to even", done in
// integers so it never depends on the floating-point rounding mode.
#pragma once

#include <cstdint>

namespace kit {

// The nearest integer to numerator / denominator, an exact half going to the
// even neighbour. The denominator must not be 0; either sign is allowed.
std::int64_t roundHalfEven(std::int64_t numerator, std::int64_t denominator);

// part / whole as a percentage rounded by roundHalfEven; 100 when whole is 0
// (nothing to do counts as done).
int percent(std::uint32_t part, std::uint32_t whole);

}  // namespace kit
