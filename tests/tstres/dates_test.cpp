// The date forms --since and --until take, in a zone three hours east of UTC.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "dates.h"

namespace tstres {
namespace {

// Checks date parsing against moments worked out by hand in hundredths of a second since 1970,
// UTC. A text without a zone depends on the process's time zone, so the fixture sets one for the
// test and puts the old one back afterwards, calling tzset after both changes so that the C
// library picks them up. In the TZ form used, MSK-3 means three hours east of UTC.
class DatesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("TZ");
    // Copied into a string because setenv may invalidate the pointer from getenv. An unset
    // variable is kept apart from an empty one, so that TearDown can unset it again.
    saved_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TZ", "MSK-3", 1);
    ::tzset();
  }
  void TearDown() override {
    if (saved_) ::setenv("TZ", saved_->c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }

 private:
  std::optional<std::string> saved_;
};

// 2026-12-25T00:00:00Z
constexpr std::int64_t dayUtc = 1798156800;

TEST_F(DatesTest, TheFormsGiveTheMomentTheyName) {
  struct Case {
    const char* text;
    DayEnd end;
    std::int64_t unixCs;
    int offset;
  };
  // A bare date is local midnight: Start of 25 December is 21:00 UTC the day before, and End is
  // the next local midnight, 21:00 UTC that day. 303 is five minutes and three seconds. Digits
  // past hundredths are cut, not rounded (.279 gives 27), and .5 means 50. A zone in the text wins
  // over the local one: 01:00-05:30 is 06:30 UTC with offset -330.
  const Case cases[] = {
      {"2026-12-25", DayEnd::Start, (dayUtc - 3 * 3600) * 100, 180},
      {"2026-12-25", DayEnd::End, (dayUtc + 21 * 3600) * 100, 180},
      {"2026-12-31", DayEnd::End, (dayUtc + 6 * 86400 + 21 * 3600) * 100, 180},  // into the next year
      {"2028-02-28", DayEnd::End, (1835395200LL - 3 * 3600) * 100, 180},        // to the leap day
      {"2026-12-25T09:05", DayEnd::End, (dayUtc + 6 * 3600 + 5 * 60) * 100, 180},  // a time is itself
      {"2026-12-25 09:05:03", DayEnd::Start, (dayUtc + 6 * 3600 + 303) * 100, 180},
      {"2026-12-25T09:05:03.27", DayEnd::Start, (dayUtc + 6 * 3600 + 303) * 100 + 27, 180},
      {"2026-12-25T09:05:03.5", DayEnd::Start, (dayUtc + 6 * 3600 + 303) * 100 + 50, 180},
      {"2026-12-25T09:05:03.279Z", DayEnd::Start, (dayUtc + 9 * 3600 + 303) * 100 + 27, 0},
      {"2026-12-25T09:05:03.27+03:00", DayEnd::Start, (dayUtc + 6 * 3600 + 303) * 100 + 27, 180},
      {"2026-12-25T01:00-05:30", DayEnd::Start, (dayUtc + 6 * 3600 + 30 * 60) * 100, -330},
  };
  for (const Case& c : cases) {
    const auto t = parseDate(c.text, c.end);
    // Stops here on a refused text, since the next lines read the value.
    ASSERT_TRUE(t) << c.text;
    EXPECT_EQ(t->unixCs, c.unixCs) << c.text;
    EXPECT_EQ(t->utcOffsetMinutes, c.offset) << c.text;
  }
}

TEST_F(DatesTest, TextsThatNameNoMomentAreRefused) {
  // Besides broken forms, these include days missing from the calendar (29 February 2026), a zone
  // without a time, and a date before 1970.
  for (const char* text :
       {"", "25.12.2026", "2026-12", "2026-1-05", "2026-13-01", "2026-02-29", "2026-04-31", "2026-12-25T",
        "2026-12-25T24:00", "2026-12-25T09:60", "2026-12-25T09:05:61", "2026-12-25T09:05:03.",
        "2026-12-25T09:05+3", "2026-12-25T09:05+03:00x", "2026-12-25Z", "1969-12-31", "yesterday"}) {
    EXPECT_FALSE(parseDate(text, DayEnd::Start)) << text;
  }
}

}  // namespace
}  // namespace tstres
