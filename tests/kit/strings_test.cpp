// The kit's string routines, case by case.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "kit/strings.h"

namespace kit {
namespace {

TEST(Strings, FormattingRoutines) {
  struct Case {
    Text got, want;
  };
  // Results stop at 255 characters, while padding and centring never shorten a longer text.
  // Centring "ab" in 7 leaves 5 fill characters, 2 before and 3 after. Trimming removes blanks but
  // keeps a tab. INT32_MIN is here because its positive value does not fit in 32 bits.
  const std::vector<Case> cases = {
      {numberToText(0), "0"},
      {numberToText(-42), "-42"},
      {numberToText(INT32_MIN), "-2147483648"},
      {numberToText(INT32_MAX), "2147483647"},
      {repeatChar('*', 3), "***"},
      {repeatChar('*', 0), ""},
      {repeatChar('*', -1), ""},
      {repeatChar('-', 300), Text(255, '-')},
      {padRight("ab", 5), "ab   "},
      {padRight("abcdef", 3), "abcdef"},
      {padRight("", 300), Text(255, ' ')},
      {padLeftWith("7", '0', 3), "007"},
      {padLeftWith("1234", '0', 3), "1234"},
      {centreWith("ab", '=', 7), "==ab==="},
      {centreWith("ab", '=', 6), "==ab=="},
      {centreWith("abcdefgh", '=', 6), "abcdefgh"},
      {centre("x", 4), " x  "},
      {trim("  a b  "), "a b"},
      {trim("   "), ""},
      {trim("\tx "), "\tx"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

TEST(Strings, ParseNumberTakesTheFormOfTheEra) {
  struct Case {
    const char* text;
    std::optional<long> value;
  };
  // The accepted form is leading blanks, at most one sign, an optional $ for hexadecimal, and then
  // digits up to the end of the text. The sign stands before the $, so "-$10" is -16 and "$-1" is
  // refused. At least one digit is required, and a number too large for the result gives no value
  // instead of a cut one.
  const std::vector<Case> cases = {
      {"0", 0},
      {"123", 123},
      {"   42", 42},
      {"+7", 7},
      {"-7", -7},
      {"  -15", -15},
      {"$FF", 255},
      {"$ff", 255},
      {"-$10", -16},
      {"+$0a", 10},
      {"007", 7},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"$", std::nullopt},
      {"-$", std::nullopt},
      {"12 ", std::nullopt},  // nothing after the digits, not even a blank
      {"1 2", std::nullopt},
      {"- 5", std::nullopt},
      {"--5", std::nullopt},
      {"+-5", std::nullopt},
      {"$-1", std::nullopt},
      {"12a", std::nullopt},
      {"$1G", std::nullopt},
      {"0x10", std::nullopt},
      {"$$1", std::nullopt},
      {"1.5", std::nullopt},
      {"99999999999999999999999", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseNumber(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace
}  // namespace kit
