// The figures of stats and norms where a formula meets its edges, and the
// library lending its points and texts only when its digest is the runs'.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <filesystem>
#include <fstream>

#include "item_stats.h"
#include "moments.h"
#include "norms.h"
#include "results/run_identity.h"
#include "support/temp_directory.h"

namespace tstres::stats {
namespace {

TEST(Norms, StaninesFollowThePercentileBandsWithEachLowerBoundInItsBand) {
  // The pairs sit on the edges of the bands: 3.99 is still stanine 1 while 4 is already 2, and
  // 95.9 is 8 while 96 is 9. A comparison that put a lower bound in the band below would fail at
  // 4, 11, 23, 60, 77, 89 or 96.
  const std::pair<double, int> cases[] = {{0, 1},   {3.99, 1}, {4, 2},  {10.9, 2}, {11, 3}, {22.9, 3}, {23, 4},
                                          {40, 5},  {59.9, 5}, {60, 6}, {77, 7},   {88.9, 7}, {89, 8}, {95.9, 8},
                                          {96, 9},  {100, 9}};
  for (const auto& [percentile, expected] : cases) EXPECT_EQ(stanine(percentile), expected) << percentile;
}

TEST(Norms, PercentilesAreMidRanksAndTScoresNeedASpread) {
  // The mean and deviation are handed in, not worked out by normTable; 2 and sqrt(2/3) are those
  // of the four totals, with n - 1 = 3 as divisor. A percentile is the share of totals below plus
  // half the share equal: for total 2, one is below and two are equal, so (1 + 2/2) / 4 = 50.
  const auto table = normTable({3, 2, 1, 2}, 2, std::sqrt(2.0 / 3));
  ASSERT_EQ(table.size(), 3u);
  EXPECT_EQ(table[0].total, 1);
  EXPECT_DOUBLE_EQ(table[0].percentile, 12.5);
  EXPECT_EQ(table[1].count, 2);
  EXPECT_DOUBLE_EQ(table[1].percentile, 50);
  EXPECT_DOUBLE_EQ(table[2].percentile, 87.5);
  // T is 50 + 10 * (total - mean) / deviation, here 50 - 10 / 0.816, about 37.75.
  EXPECT_NEAR(*table[0].t, 50 - 10 / std::sqrt(2.0 / 3), 1e-12);
  EXPECT_DOUBLE_EQ(*table[1].t, 50);
  // A total that nobody reached has no row, so callers must expect a null pointer.
  EXPECT_EQ(normRowOf(table, 4), nullptr);

  // A single total has no deviation, so its row keeps T empty; the mid-rank (0 + 1/2) / 1 still
  // gives percentile 50 and so stanine 5.
  const auto alone = normTable({7}, 7, std::nullopt);
  ASSERT_EQ(alone.size(), 1u);
  EXPECT_DOUBLE_EQ(alone[0].percentile, 50);
  EXPECT_FALSE(alone[0].t);
  EXPECT_EQ(alone[0].stanine, 5);
}

TEST(Moments, AlphaIsGivenOnlyOverThreeRunsAndTwoVaryingItems) {
  // Computed with Python's statistics.variance and the formula.
  EXPECT_NEAR(*cronbachAlpha({{2, 3, 3, 4, 5, 1}, {3, 3, 4, 4, 5, 2}, {1, 2, 2, 3, 5, 1}}).value,
              0.9621380846325166, 1e-12);
  // Outer lists are items and inner ones their points by run. In the third case the items vary but
  // add up to 2 in every run, and alpha would divide by the variance of those sums, which is zero.
  // An empty value must come with a reason.
  const std::vector<std::vector<std::vector<double>>> none = {
      {{1, 2}, {2, 1}},                  // two runs
      {{1, 2, 3}, {1, 1, 1}},            // one item varies
      {{0, 1, 2}, {2, 1, 0}},            // the sums do not vary
      {},
  };
  for (const auto& items : none) {
    const Alpha a = cronbachAlpha(items);
    EXPECT_FALSE(a.value);
    EXPECT_NE(a.whyNot, nullptr);
  }
}

TEST(Moments, ShapeFiguresNeedEnoughValuesAndASpread) {
  // The least counts are three values for skewness, four for kurtosis and two for the deviation,
  // since the sample formulas divide by n - 2, n - 3 and n - 1. Equal values leave a zero
  // deviation to divide by, whatever their number.
  EXPECT_FALSE(skewness({1, 2}));
  EXPECT_FALSE(kurtosis({1, 2, 3}));
  EXPECT_FALSE(skewness({4, 4, 4, 4}));
  EXPECT_FALSE(standardDeviation({4}));
  EXPECT_DOUBLE_EQ(*skewness({1, 2, 3}), 0);
  // Excel's KURT of 1, 2, 3, 4 is -1.2.
  EXPECT_NEAR(*kurtosis({1, 2, 3, 4}), -1.2, 1e-12);
  EXPECT_FALSE(correlation({1, 1, 1}, {1, 2, 3}));
}

// Runs of the sample library's "Столицы" (test 3: the right answers 2, 1, 3).
class StatsOverTheSample : public ::testing::Test {
 protected:
  // The library is copied because a test renames it and appends to it. The digest is taken once,
  // from the untouched copy, so the runs go on carrying it after the file has changed.
  void SetUp() override {
    ASSERT_TRUE(scratch.ok());
    std::filesystem::copy_file(TST_SAMPLE_LIBRARY, library());
    sha = *results::fileSha256(library());
  }
  std::string library() const { return scratch.path("tst.bib"); }

  // Builds a finished run that answers questions 1, 2, 3 in order, answers[q] going to question q
  // + 1. It takes at most three answers, as right has three entries. Times are in hundredths of a
  // second: answers come 3 s apart and the run ends 10 s after its start. A nonzero random only
  // marks the header; the questions stay the same.
  results::RunRecord run(int n, std::vector<int> answers, int random = 0) const {
    results::RunRecord r;
    r.header.runId = "00000000-0000-4000-8000-00000000000" + std::to_string(n);
    r.header.startedAt = {n * 10000LL, 0};
    r.header.login = "pupil" + std::to_string(n);
    r.header.libraryPath = library();
    r.header.librarySha256 = sha;
    r.header.testNumber = 3;
    r.header.testTitle = "Столицы";
    r.header.randomised = random != 0;
    r.header.randomCount = random;
    const int right[] = {2, 1, 3};
    int total = 0;
    for (std::size_t q = 0; q < answers.size(); ++q) {
      r.answers.push_back({static_cast<int>(q) + 1, static_cast<int>(q) + 1, answers[q], "", 300 * (static_cast<int>(q) + 1), true});
      total += answers[q] == right[q];
    }
    results::RunEnd end{{r.header.startedAt.unixCs + 1000, 0}, results::Ending::End, {}, {}, {}};
    end.totals.push_back({1, "Правильные ответы", total});
    // Scales 2 to 5 get zero totals, so that a run holds five and scale s stands at index s - 1,
    // which the test of many runs relies on.
    for (int s = 2; s <= 5; ++s) end.totals.push_back({s, "", 0});
    r.end = end;
    return r;
  }

  // Takes the runs through the whole path: they are added in the order given, then finish asks the
  // KeySource for the library. With no libraryFile, the path in the runs' headers is the one place
  // named to it.
  std::vector<TestStats> figures(const std::vector<results::RunRecord>& runs,
                                 std::optional<std::string> libraryFile = std::nullopt) const {
    StatsBuilder builder;
    for (const auto& r : runs) builder.add(r);
    KeySource keys(std::move(libraryFile));
    return builder.finish(keys);
  }

  // The totals are 3, 1, 2 and 0, and each question is answered rightly by some and wrongly by
  // others, so the items and their sums vary and alpha exists. At a point per right answer it is
  // 3/2 * (1 - 1 / (5/3)) = 0.6.
  std::vector<results::RunRecord> fourRuns() const {
    return {run(1, {2, 1, 3}), run(2, {2, 2, 1}), run(3, {1, 1, 3}), run(4, {3, 2, 1})};
  }

  test_support::TempDirectory scratch{"tststats"};
  std::string sha;
};

TEST_F(StatsOverTheSample, TheLibraryOfTheRunsDigestLendsItsTextsAndPoints) {
  auto runs = fourRuns();
  const auto atPath = figures(runs);
  ASSERT_EQ(atPath.size(), 1u);
  EXPECT_EQ(atPath[0].keyWhyNot, "");
  ASSERT_EQ(atPath[0].questions.size(), 3u);
  EXPECT_EQ(atPath[0].questions[0].text, "Столица Франции?\n1 - Лион   2 - Париж   3 - Марсель");
  EXPECT_EQ(atPath[0].questions[0].answers[1].label, "Вариант 2");
  ASSERT_TRUE(atPath[0].scales[0].alpha);
  EXPECT_EQ(atPath[0].scales[0].alphaN, 4);

  // Moved away: found again through --library, by its digest.
  const std::string moved = scratch.path("moved.bib");
  std::filesystem::rename(library(), moved);
  const auto named = figures(runs, moved);
  EXPECT_EQ(named[0].keyWhyNot, "");
  EXPECT_EQ(named[0].scales[0].alpha, atPath[0].scales[0].alpha);

  // Changed in place: neither its texts nor its points are taken.
  std::ofstream(moved, std::ios::app) << "x";
  // One more byte gives the file another digest, though it is named outright.
  const auto changed = figures(runs, moved);
  EXPECT_NE(changed[0].keyWhyNot, "");
  EXPECT_FALSE(changed[0].questions[0].text);
  EXPECT_FALSE(changed[0].scales[0].alpha);
  EXPECT_NE(changed[0].scales[0].alphaWhyNot.find("баллы вопросов неизвестны"), std::string::npos);
  // The entry for scale 1 is still there, as at() would throw otherwise; only its value is empty.
  EXPECT_FALSE(changed[0].questions[0].itemRest.at(1));
  // The totals' own figures stand without the library.
  EXPECT_EQ(changed[0].scales[0].mean, atPath[0].scales[0].mean);
}

TEST_F(StatsOverTheSample, RandomRunsAreAGroupOfTheirOwnAndOnlyRunsWithAResultCount) {
  auto runs = fourRuns();
  runs.push_back(run(5, {2, 1}, 2));
  runs.push_back(run(6, {1, 1}, 2));
  auto interrupted = run(7, {2});
  // The run keeps its end but has no totals, so it adds to the group's runs (5) and not to the
  // scale's n (4).
  interrupted.end->ending = results::Ending::Interrupted;
  interrupted.end->totals.clear();
  runs.push_back(interrupted);
  const auto tests = figures(runs);
  ASSERT_EQ(tests.size(), 2u);
  EXPECT_EQ(tests[0].key.randomCount, 0);
  EXPECT_EQ(tests[0].runs, 5);
  EXPECT_EQ(tests[0].scales[0].n, 4);
  EXPECT_EQ(tests[1].key.randomCount, 2);
  EXPECT_EQ(tests[1].scales[0].n, 2);
  // Answer 3 of question 1 was never chosen in the random group, and every
  // answer came 3 s after the last: no run is fast.
  const auto& unchosen = tests[1].flags.unchosen;
  EXPECT_TRUE(std::any_of(unchosen.begin(), unchosen.end(), [](const AnswerRef& a) { return a.question == 1 && a.answer == 3; }));
  EXPECT_TRUE(tests[0].flags.fastRuns.empty());
}

// Alpha's runs are those that answered every question any run scored, each
// once: a run that scored fewer, or one twice, stays out whether it comes
// before the others or after them.
TEST_F(StatsOverTheSample, AlphaTakesOnlyRunsThatAnsweredEveryScoredQuestionOnceInAnyOrder) {
  const auto four = figures(fourRuns());
  ASSERT_TRUE(four[0].scales[0].alpha);
  auto twice = run(8, {2, 1, 3});
  twice.answers.push_back({4, 3, 1, "", 1200, true});
  const auto fewer = run(9, {2, 1});
  // With the short run first, a set of questions fixed by the first run seen would hold only 1 and
  // 2. Both orders must leave alpha to the same four runs, while n still counts all six totals.
  for (const bool first : {true, false}) {
    std::vector<results::RunRecord> runs;
    if (first) runs = {fewer, twice};
    for (const auto& r : fourRuns()) runs.push_back(r);
    if (!first) runs.insert(runs.end(), {twice, fewer});
    const auto tests = figures(runs);
    EXPECT_EQ(tests[0].scales[0].alphaN, 4) << (first ? "first" : "last");
    EXPECT_EQ(tests[0].scales[0].n, 6);
    ASSERT_TRUE(tests[0].scales[0].alpha);
    EXPECT_DOUBLE_EQ(*tests[0].scales[0].alpha, *four[0].scales[0].alpha);
  }
}

// Kept as counts and summed again in a second reading, the figures of many
// runs are still exactly those moments.h gives over the values listed in
// the order of the runs: the same sums in the same order, to the last bit.
TEST_F(StatsOverTheSample, FiguresOfManyRunsAreThoseOfTheValuesListedInTheRunsOrder) {
  // A fixed seed gives the same runs each time. The upper bits are used because the low bits of
  // such a generator repeat after short cycles.
  std::uint32_t seed = 7;
  const auto next = [&seed](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<std::uint32_t>(below));
  };
  std::vector<results::RunRecord> runs;
  for (int n = 0; n < 300; ++n) {
    std::vector<int> answers{1 + next(3), 1 + next(3), 1 + next(3)};
    // 18 runs lose question 3 and 23 get question 2 twice; runs 56 and 277 have both. That leaves
    // 300 - 39 = 261 runs for alpha.
    if (n % 17 == 5) answers.pop_back();  // one question fewer
    auto r = run(n, answers);
    if (n % 13 == 4) r.answers.push_back({4, 2, 1 + next(3), "", 1000, true});  // question 2 twice
    // The totals are drawn apart from the answers, so figures that summed the points anew instead
    // of reading the stored totals would differ.
    r.end->totals[0].total = next(60);
    r.end->totals[1] = {2, "Вторая", next(100)};
    runs.push_back(r);
  }
  const auto got = figures(runs);
  ASSERT_EQ(got.size(), 1u);
  KeySource keys(std::nullopt);
  const TestKey& key = *keys.find(library(), sha, 3).key;

  for (const ScaleStats& s : got[0].scales) {
    std::vector<double> totals;
    std::map<int, std::vector<double>> items, item, rest;  // by question
    int whole = 0;
    for (const auto& r : runs) {
      const int total = r.end->totals[static_cast<std::size_t>(s.scale - 1)].total;
      totals.push_back(total);
      std::map<int, std::vector<int>> given;
      for (const auto& a : r.answers) given[a.question].push_back(a.answer);
      // Item-rest needs only this question answered once, whatever became of the others; alpha,
      // below, needs all three. A run that skipped question 3 still counts for 1 and 2.
      for (const auto& [q, as] : given) {
        if (as.size() != 1) continue;
        item[q].push_back(key.points(q, as[0], s.scale));
        rest[q].push_back(total - item[q].back());
      }
      const bool all = given.size() == 3 && std::all_of(given.begin(), given.end(), [](const auto& g) { return g.second.size() == 1; });
      if (!all) continue;
      ++whole;
      for (const auto& [q, as] : given) items[q].push_back(key.points(q, as[0], s.scale));
    }
    // Gives the item rows in order of question, leaving one out. There is no question 0, so
    // without(0) keeps them all.
    const auto without = [&items](int skip) {
      std::vector<std::vector<double>> rows;
      for (const auto& [q, v] : items) {
        if (q != skip) rows.push_back(v);
      }
      return rows;
    };
    SCOPED_TRACE("scale " + std::to_string(s.scale));
    // EXPECT_EQ, not EXPECT_DOUBLE_EQ: a sum taken in another order could differ in its last bits
    // and must fail here.
    EXPECT_EQ(s.mean, mean(totals));
    EXPECT_EQ(s.sd, standardDeviation(totals));
    EXPECT_EQ(s.skewness, skewness(totals));
    EXPECT_EQ(s.kurtosis, kurtosis(totals));
    EXPECT_EQ(s.alphaN, whole);
    EXPECT_EQ(s.alpha, cronbachAlpha(without(0)).value);
    for (const QuestionStats& q : got[0].questions) {
      EXPECT_EQ(q.itemRest.at(s.scale), correlation(item[q.question], rest[q.question])) << "question " << q.question;
      // Without an alpha for the whole scale, none is expected for the scale less a question.
      EXPECT_EQ(q.alphaIfDeleted.at(s.scale), s.alpha ? cronbachAlpha(without(q.question)).value : std::nullopt)
          << "question " << q.question;
    }
  }
  // Two empty values compare equal, so this makes sure that on scale 1 real alphas were compared.
  EXPECT_TRUE(got[0].scales[0].alpha);
}

}  // namespace
}  // namespace tstres::stats
