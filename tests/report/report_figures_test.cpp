/*
 * Checks the figures of a report from single numbers up to the finished HTML page. Run records
 * made by run() and closed by ended() go into a FigureBuilder through add(); finish() then gives
 * one TestFigures per group, and only after that are rows asked of the same builder. The fixture
 * builds a fresh set of runs for each of its tests, so the numbers they expect all trace back to
 * SetUp. Times are in hundredths of a second, clock offsets in minutes. The remaining tests call
 * the quartile, axis, text and page functions directly.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "report_figures.h"
#include "report_html.h"
#include "report_text.h"

namespace tstres::report {
namespace {

using results::Ending;

// The values may come unsorted; no values at all give no quartiles, while a single one serves as
// all three.
struct QuartileCase {
  std::vector<double> values;
  std::optional<Quartiles> expected;
};

TEST(ReportQuartiles, InterpolateBetweenOrderStatistics) {
  // A quartile q lies at position q * (n - 1) of the sorted values, between its two neighbours.
  // For 1, 1, 1, 100 the upper one is at 0.75 * 3 = 2.25, so 1 + 0.25 * 99 = 25.75.
  const QuartileCase cases[] = {
      {{}, std::nullopt},
      {{7}, Quartiles{7, 7, 7}},
      {{10, 20}, Quartiles{12.5, 15, 17.5}},
      {{4, 1, 3, 2}, Quartiles{1.75, 2.5, 3.25}},
      {{5, 1, 4, 2, 3}, Quartiles{2, 3, 4}},
      {{1, 1, 1, 100}, Quartiles{1, 1, 25.75}},
  };
  for (const auto& c : cases) EXPECT_EQ(quartiles(c.values), c.expected) << c.values.size() << " values";
}

TEST(ReportAnswerTimes, EachIsTheGapToThePreviousAnswerInTheOrderGiven) {
  // Handed back out of order: the order given is seq's.
  const std::vector<results::AnswerRecord> answers{
      {2, 5, 1, "Да", 500, true}, {1, 1, 2, "Нет", 200, true}, {3, 2, 1, "Да", 900, false}};
  // Elapsed times count from the start of the run: by seq they are 200, 500, 900, so the gaps are
  // 200, 300, 400. Gaps taken in the vector's order would start with 500 and then go negative.
  EXPECT_EQ(answerTimes(answers), (std::vector<double>{200, 300, 400}));
}

// A run of test `number` of library `sha`, started `minute` minutes in.
results::RunRecord run(const std::string& id, const std::string& sha, int number, int minute) {
  results::RunRecord r;
  r.header.runId = id;
  r.header.startedAt = {(1798178703LL + minute * 60) * 100, 180};
  r.header.librarySha256 = sha;
  r.header.testNumber = number;
  r.header.testTitle = "Тест " + std::to_string(number);
  r.header.login = "u" + id;
  return r;
}

// Takes the record by value and returns it closed, so calls nest around run(). The end is counted
// from the record's own start, which must therefore be set already.
results::RunRecord ended(results::RunRecord r, Ending how, int seconds, std::vector<int> totals,
                         std::vector<results::MatchedRange> ranges) {
  results::RunEnd e;
  e.ending = how;
  e.endedAt = {r.header.startedAt.unixCs + seconds * 100, 180};
  // One name per scale, so a caller may pass at most five totals. Only scale 2 gets a name; the
  // tests of which scales are shown rest on that.
  const char* names[] = {"", "Вторая", "", "", ""};
  for (std::size_t s = 0; s < totals.size(); ++s) e.totals.push_back({int(s) + 1, names[s], totals[s]});
  e.ranges = std::move(ranges);
  r.end = e;
  return r;
}

class ReportFigures : public ::testing::Test {
 protected:
  // Test 1 of library A: whole runs, one ended by the time limit, one
  // interrupted, one unfinished; scale 2 named, scale 1 not (it takes part
  // through its ranges), scale 3 neither (never shown). Ranges 1 (0..5) and
  // 2 (3..9) of scale 2 overlap.
  void SetUp() override {
    const results::MatchedRange s1{1, 1, 0, 100, "Любой"};
    const results::MatchedRange low{2, 1, 0, 5, "Мало"}, mid{2, 2, 3, 9, "Средне"};
    auto a = ended(run("a", "A", 1, 0), Ending::End, 60, {1, 4, 7, 0, 0}, {s1, low, mid});
    a.answers = {{1, 1, 1, "Да", 300, true}, {2, 2, 3, "Иногда", 1000, true}};
    auto b = ended(run("b", "A", 1, 10), Ending::End, 120, {1, 2, 7, 0, 0}, {s1, low});
    b.answers = {{1, 1, 1, "Да", 500, true}, {2, 2, 1, "Ага", 600, true}};
    auto c = ended(run("c", "A", 1, 20), Ending::TimeLimit, 300, {1, 40, 7, 0, 0}, {s1});
    // The second answer comes 30100 - 100 = 30000 after the first and is not scored, yet it must
    // still count among the choices and times.
    c.answers = {{1, 1, 2, "Нет", 100, true}, {2, 2, 3, "Иногда", 30100, false}};
    auto d = ended(run("d", "A", 1, 30), Ending::Interrupted, 5, {}, {});
    auto e = run("e", "A", 1, 40);
    e.answers = {{1, 1, 1, "Да", 700, true}};
    // Only the newest run has this title, which shows that a group is keyed by library and number,
    // not by title, and takes its title from the latest start.
    e.header.testTitle = "Новое название";
    // Same number in another library, another number in the same one.
    auto other = ended(run("f", "B", 1, 5), Ending::End, 10, {0, 0, 0, 0, 0}, {});
    auto second = ended(run("g", "A", 2, 5), Ending::End, 10, {0, 0, 0, 0, 0}, {});
    // Newest first, as no store hands them: nothing may depend on the order.
    for (const auto& r : {e, d, c, second, b, other, a}) builder.add(r);
    tests = builder.finish();
  }
  // Relies on finish() sorting the new title ahead of the others; at() throws if there are no
  // groups.
  const TestFigures& first() { return tests.at(0); }
  // Kept beside its result because rowsOf() is asked of it after finish().
  FigureBuilder builder;
  std::vector<TestFigures> tests;
};

TEST_F(ReportFigures, GroupsByLibraryAndNumberAndCountsEndings) {
  ASSERT_EQ(tests.size(), 3u);
  const TestFigures& t = first();
  EXPECT_EQ(t.title, "Новое название");  // the newest run's, and it sorts first
  EXPECT_EQ(std::tie(t.librarySha256, t.testNumber), std::make_tuple(std::string("A"), 1));
  EXPECT_EQ((std::vector<int>{t.runs, t.completed, t.timeLimit, t.interrupted, t.unfinished}),
            (std::vector<int>{5, 2, 1, 1, 1}));
  EXPECT_EQ(t.firstStart.unixCs, 1798178703LL * 100);
  EXPECT_EQ(t.lastStart.unixCs, (1798178703LL + 40 * 60) * 100);
  // Durations of the runs that reached a result: 60, 120, 300 s.
  EXPECT_EQ(t.timedRuns, 3);
  // Of 6000, 12000, 30000 the lower quartile is halfway between the first two, 9000, and the upper
  // halfway between the last two, 21000. The interrupted run's 5 s would pull them down if it were
  // counted.
  EXPECT_EQ(t.durationCs, (Quartiles{9000, 12000, 21000}));
}

TEST_F(ReportFigures, ShowsNamedScalesAndScaleOneWithRangesAndCountsOverlapsInEach) {
  const TestFigures& t = first();
  // Scale 3 has a total of 7 in three runs but neither name nor range, so two scales remain. The
  // assertion stops the test before scales[1] is read.
  ASSERT_EQ(t.scales.size(), 2u);
  EXPECT_EQ(t.scales[0].scale, 1);
  const ScaleFigures& s = t.scales[1];
  EXPECT_EQ(s.scale, 2);
  EXPECT_EQ(s.name, "Вторая");
  EXPECT_EQ(s.runs, 3);
  ASSERT_EQ(s.bands.size(), 2u);
  // Run a's total of 4 lies in both 0..5 and 3..9 and counts in each; b's 2 lies only in the
  // first. Band counts may thus add up to more than the runs.
  EXPECT_EQ((std::vector<int>{s.bands[0].runs, s.bands[1].runs}), (std::vector<int>{2, 1}));
  EXPECT_EQ(s.bands[1].text, "Средне");
  EXPECT_EQ(s.inNoRange, 1);  // the total of 40
  // Totals 2, 4, 40 and the bands from 0: 0..40 in bins of two, the last 40-41.
  EXPECT_EQ(std::tie(s.axisLow, s.axisHigh), std::make_tuple(0, 41));
  EXPECT_EQ(s.bins.size(), 21u);
  int inBins = 0;
  for (const auto& b : s.bins) inBins += b.runs;
  EXPECT_EQ(inBins, 3);
}

TEST_F(ReportFigures, CountsChoicesWithGapsAndMedianTimes) {
  const auto& qs = first().questions;
  ASSERT_EQ(qs.size(), 2u);
  // Question 1: answers 1 (a, b, e) and 2 (c); times 300, 500, 100, 700.
  EXPECT_EQ(qs[0].answers, 4);
  ASSERT_EQ(qs[0].choices.size(), 2u);
  EXPECT_EQ(qs[0].choices[0].count, 3);
  EXPECT_EQ(qs[0].choices[1].label, "Нет");
  // An even number of times takes the mean of the middle two: (300 + 500) / 2 = 400.
  EXPECT_EQ(qs[0].medianTimeCs, 400);
  // Question 2: answer 2 never chosen shows as a zero between 1 and 3; the
  // late answer counts. Times 700, 100, 30000.
  ASSERT_EQ(qs[1].choices.size(), 3u);
  EXPECT_EQ(qs[1].choices[1].count, 0);
  EXPECT_EQ(qs[1].choices[1].label, "");
  EXPECT_EQ(qs[1].choices[2].count, 2);
  EXPECT_EQ(qs[1].medianTimeCs, 700);
}

TEST_F(ReportFigures, ListsRunsNewestFirstWithTheShownScalesTotals) {
  const auto rows = builder.rowsOf(first());
  std::vector<std::string> ids;
  for (const auto& r : rows) ids.push_back(r.runId);
  EXPECT_EQ(ids, (std::vector<std::string>{"e", "d", "c", "b", "a"}));
  // Totals follow the shown scales, so a's 7 on scale 3 has no column. A run without totals, as in
  // the next check, keeps its two places empty rather than zero.
  EXPECT_EQ(rows[4].totals, (std::vector<std::optional<int>>{1, 4}));
  EXPECT_EQ(rows[1].totals, (std::vector<std::optional<int>>{std::nullopt, std::nullopt}));
  EXPECT_FALSE(rows[1].durationCs);  // interrupted: no duration
  EXPECT_FALSE(rows[0].ending);
  EXPECT_EQ(rows[2].ending, Ending::TimeLimit);
}

// Bounds are inclusive, for the bands as for the axis, so a bin's width is high - low + 1.
struct AxisCase {
  std::vector<int> totals;
  std::vector<std::pair<int, int>> bands;
  int low, high, binWidth;
};

TEST(ReportFiguresRandom, ATestsRandomRunsAreAGroupPerQuestionCount) {
  FigureBuilder builder;
  // The count is also the start minute and part of the id, so both runs of count 2 share id and
  // start; they must still be counted as two.
  for (const int count : {0, 2, 3, 2}) {
    auto r = ended(run("r" + std::to_string(count), "A", 1, count), Ending::End, 10, {1, 0, 0, 0, 0}, {});
    r.header.randomised = count != 0;
    r.header.randomCount = count;
    r.header.timeLimitS = 90;
    builder.add(r);
  }
  const auto tests = builder.finish();
  ASSERT_EQ(tests.size(), 3u);
  EXPECT_EQ((std::vector<int>{tests[0].randomCount, tests[1].randomCount, tests[2].randomCount}),
            (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(tests[1].runs, 2);
  EXPECT_EQ(builder.rowsOf(tests[1])[0].randomCount, 2);
  EXPECT_EQ(builder.rowsOf(tests[1])[0].timeLimitS, 90);
}

TEST(ReportScaleAxis, SpansTotalsAndBandsButCutsFarBounds) {
  // The bin width is the smallest that fits the span into 40 bins, and the axis then grows to
  // whole bins. For 60000..65535, 5536 values need width 139; 40 bins of it cover 5560 values,
  // ending at 65559.
  const AxisCase cases[] = {
      {{3, 4, 5}, {{0, 2}, {3, 65535}}, 0, 10, 1},  // the open range cut 5 beyond the highest total
      {{2}, {{0, 10}}, 0, 7, 1},
      {{0, 1000, 500}, {}, 0, 1013, 26},  // 1001 totals in 39 bins of 26, the last as wide as the rest
      {{60000, 65535}, {{60000, 65535}}, 60000, 65559, 139},
      {{0, 100}, {}, 0, 101, 3},          // not 0-2 ... 96-98 and then 99-100
  };
  for (const auto& c : cases) {
    std::vector<Band> bands;
    // The number is taken from the size before the push, so bands are numbered from 1.
    for (const auto& [lo, hi] : c.bands) bands.push_back({int(bands.size()) + 1, lo, hi, "", 1});
    const ScaleFigures s = scaleFigures(1, "Ш", c.totals, bands, 0);
    SCOPED_TRACE(c.totals.front());
    EXPECT_EQ(std::tie(s.axisLow, s.axisHigh), std::tie(c.low, c.high));
    ASSERT_FALSE(s.bins.empty());
    EXPECT_LE(s.bins.size(), 40u);
    for (const auto& b : s.bins) EXPECT_EQ(b.high - b.low + 1, c.binWidth) << "bin " << b.low;
    EXPECT_EQ(s.bins.front().low, c.low);
    EXPECT_EQ(s.bins.back().high, c.high);
    int counted = 0;
    for (std::size_t i = 0; i < s.bins.size(); ++i) {
      if (i > 0) {
        // With no gap or overlap between bins, a total inside the axis falls into exactly one,
        // which is what makes the sum after the loop equal the number of totals.
        EXPECT_EQ(s.bins[i].low, s.bins[i - 1].high + 1);
      }
      int inside = 0;
      for (const int t : c.totals) inside += s.bins[i].low <= t && t <= s.bins[i].high ? 1 : 0;
      EXPECT_EQ(s.bins[i].runs, inside) << "bin " << s.bins[i].low;
      counted += s.bins[i].runs;
    }
    EXPECT_EQ(counted, int(c.totals.size()));
  }
}

TEST(ReportText, FormsOfNumbersAndMoments) {
  EXPECT_EQ(dateTimeText({179817870327, 180}), "25.12.2026 09:05:03");
  // The offset can move the date: 06:05:03 UTC less seven hours falls on the day before.
  EXPECT_EQ(dateTimeText({179817870327, -420}), "24.12.2026 23:05:03");
  EXPECT_EQ(offsetText(-90), "-01:30");
  // 65.49 s shows as 1:05, the hundredths dropped; hours appear only once there is a full one, as
  // in the next line.
  EXPECT_EQ(durationText(6549), "1:05");
  EXPECT_EQ(durationText(360000), "1:00:00");
  EXPECT_EQ(secondsText(453), "4,53");
  // The program's percentages: halves to the even neighbour.
  EXPECT_EQ(percentText(1, 8), "12%");
  EXPECT_EQ(percentText(3, 8), "38%");
  EXPECT_EQ(percentText(0, 0), "0%");
  // Attributes keep the decimal point, unlike the comma in secondsText.
  EXPECT_EQ(numberAttr(1234.5), "1234.5");
}

TEST(ReportPage, EscapesEveryStoredText) {
  // Holds all five characters that need escaping in HTML text or a quoted attribute: angle
  // brackets, both quotes and the ampersand.
  const std::string evil = "<script>alert('x')</script> & \"q\"";
  auto r = ended(run("<id>", "A", 1, 0), Ending::End, 60, {1, 2, 0, 0, 0},
                 {{2, 1, 0, 5, evil}});
  r.header.testTitle = r.header.respondent = r.header.login = r.header.libraryPath = evil;
  r.answers = {{1, 1, 1, evil, 100, true}};
  // Replaces the name ended() gave scale 2. The texts must all be in place before the record is
  // added to the two builders below.
  r.end->totals[1].name = evil;
  FigureBuilder builder;
  builder.add(r);
  stats::StatsBuilder measures;
  measures.add(r);
  stats::KeySource keys(std::nullopt);
  std::ostringstream page;
  const auto tests = builder.finish();
  writePage(page, tests, builder.runList(), measures.finish(keys), {evil, evil, evil, {}});
  const std::string html = page.str();
  // Holds for the whole page, so a script element of the page's own would fail here too.
  EXPECT_EQ(html.find("<script"), std::string::npos);
  EXPECT_EQ(html.find("'x'"), std::string::npos);
  // Finding nothing raw would also pass if the text were simply left out; this proves it arrives,
  // escaped.
  EXPECT_NE(html.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; &quot;q&quot;"), std::string::npos);
  EXPECT_NE(html.find("data-run-id=\"&lt;id&gt;\""), std::string::npos);
  EXPECT_NE(html.find("id=\"test-1-stats\""), std::string::npos);
}

// With no tests, runs or measures the page must still be written through to its closing tag, with
// the notice in place of figures.
TEST(ReportPage, SaysSoWhenNoRunMatches) {
  std::ostringstream page;
  writePage(page, {}, RunList{}, {}, {"r.db", "--login nobody", "", {}});
  EXPECT_NE(page.str().find("id=\"empty\""), std::string::npos);
  EXPECT_NE(page.str().find("</html>"), std::string::npos);
}

}  // namespace
}  // namespace tstres::report
