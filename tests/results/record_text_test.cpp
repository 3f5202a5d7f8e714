// Times and endings as the store writes and reads them.
#include <gtest/gtest.h>

#include "results/run_record.h"

namespace {

using results::Timestamp;

// Checks the text form of times and endings in both directions, from table rows that pair a
// Timestamp with its ISO text. A Timestamp holds hundredths of a second since the epoch in UTC and
// an offset in minutes, and the text shows local time. In the -330 row, 06:05:03.27 UTC less 5 h
// 30 min is 00:35:03.27.
struct IsoCase {
  Timestamp t;
  const char* text;
};

// 2026-12-25T06:05:03.27Z is 1798178703.27 s after the epoch.
const IsoCase IsoCases[] = {
    {{179817870327, 180}, "2026-12-25T09:05:03.27+03:00"},
    {{179817870327, 0}, "2026-12-25T06:05:03.27+00:00"},
    {{179817870327, -330}, "2026-12-25T00:35:03.27-05:30"},
    {{179817870300, 420}, "2026-12-25T13:05:03.00+07:00"},  // local date past the UTC one
    {{0, 0}, "1970-01-01T00:00:00.00+00:00"},
    {{-1, 0}, "1969-12-31T23:59:59.99+00:00"},
    {{95185799999, 180}, "2000-02-29T23:59:59.99+03:00"},
};

TEST(TimestampText, FormatsAndReadsBackTheSameMoment) {
  for (const IsoCase& c : IsoCases) {
    EXPECT_EQ(results::toIso(c.t), c.text);
    const auto back = results::parseIso(c.text);
    ASSERT_TRUE(back) << c.text;
    EXPECT_EQ(*back, c.t) << c.text;
  }
}

TEST(TimestampText, ReadsZuluAndShortFractions) {
  // A missing fraction counts as zero, and a single digit means tenths: ".2" adds 20 hundredths,
  // not 2.
  EXPECT_EQ(results::parseIso("2026-12-25T06:05:03Z"), (Timestamp{179817870300, 0}));
  EXPECT_EQ(results::parseIso("2026-12-25T06:05:03.2Z"), (Timestamp{179817870320, 0}));
}

TEST(TimestampText, RefusesWhatIsNotOne) {
  // Among these are a day February lacks, hour 24, a time without a zone, a one-digit offset hour,
  // trailing text and a point with no digits after it.
  for (const char* bad : {"", "2026-12-25", "2026-12-25T06:05:03", "2026-13-01T00:00:00Z",
                          "2026-02-30T00:00:00Z", "2026-12-25T24:00:00Z", "2026-12-25T06:05:03+3:00",
                          "2026-12-25T06:05:03Zjunk", "2026-12-25 06:05:03Z", "2026-12-25T06:05:03.Z"})
    EXPECT_FALSE(results::parseIso(bad)) << bad;
}

TEST(EndingWords, RoundTripAndRefuseOthers) {
  using results::Ending;
  for (const Ending e : {Ending::End, Ending::TimeLimit, Ending::Interrupted})
    EXPECT_EQ(results::parseEnding(results::endingName(e)), e);
  EXPECT_STREQ(results::endingName(Ending::TimeLimit), "time_limit");
  // The words are matched with their case, so the enumerator's own spelling is refused.
  EXPECT_FALSE(results::parseEnding("End"));
  EXPECT_FALSE(results::parseEnding(""));
}

}  // namespace
