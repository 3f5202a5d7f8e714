/*
 * Divides in integers by flooring first, then rounding up when the remainder is over half, or
 * exactly half with an odd quotient.
 */
#include "kit/rounding.h"

namespace kit {

std::int64_t roundHalfEven(std::int64_t numerator, std::int64_t denominator) {
  if (denominator < 0) numerator = -numerator, denominator = -denominator;
  // Floor division, so the remainder is in 0..denominator-1 for either sign.
  std::int64_t quotient = numerator / denominator;
  std::int64_t remainder = numerator % denominator;
  // For -5/2 this turns -2 remainder -1 into -3 remainder 1; the tie then rounds odd -3 up to -2.
  if (remainder < 0) --quotient, remainder += denominator;
  const std::int64_t twice = 2 * remainder;
  if (twice > denominator || (twice == denominator && quotient % 2 != 0)) ++quotient;
  return quotient;
}

int percent(std::uint32_t part, std::uint32_t whole) {
  if (whole == 0) return 100;
  return static_cast<int>(roundHalfEven(std::int64_t{part} * 100, whole));
}

}  // namespace kit
