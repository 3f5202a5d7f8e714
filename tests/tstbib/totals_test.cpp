// The exact sets of totals: wrapping, loops, the no-repeat rule of random runs.
#include <gtest/gtest.h>

#include "compiler.h"
#include "library/test_builder.h"
#include "library/test_image.h"
#include "random_totals.h"
#include "run_graph.h"
#include "shortest_paths.h"
#include "source_reader.h"

namespace tstbib {
namespace {

std::vector<int> members(const TotalSet& s, std::uint32_t limit = 65536) {
  std::vector<int> out;
  for (auto t = s.next(0); t && *t < limit; t = *t == 65535 ? std::nullopt : s.next(*t + 1u)) out.push_back(*t);
  return out;
}

class Quiet : public kit::Console {
 public:
  void write(std::string_view) override {}
};

std::unique_ptr<library::TestStructure> built(const std::string& source) {
  const auto r = readSource(source, "t");
  EXPECT_FALSE(r.error);
  const Bytes body = compileBody(r.file->entries.at(0));
  auto test = std::make_unique<library::TestStructure>();
  library::TestImage image(body);
  library::WorkBuffer work;
  Quiet quiet;
  library::buildTestStructure(image, work, *test, quiet);
  return test;
}

TEST(TotalSet, ShiftsWrapAndLoopsCloseOverTheirStep) {
  TotalSet s;
  s.insert(1);
  s.insert(65535);
  EXPECT_EQ(members(s.shifted(2)), (std::vector<int>{1, 3}));
  EXPECT_EQ(members(s.shifted(200)), (std::vector<int>{199, 201}));
  TotalSet odd;
  odd.insert(3);
  const TotalSet closed = odd.closedUnder(128);
  EXPECT_EQ(members(closed, 400), (std::vector<int>{3, 131, 259, 387}));
  EXPECT_TRUE(closed.contains(65411));
  EXPECT_EQ(members(odd.closedUnder(4), 12), (std::vector<int>{3, 7, 11}));
}

TEST(OrderedTotals, ExactOnBranchesAndLoops) {
  // Two questions in a row: {1,2} + {2,4}.
  auto test = built("question\n answer \"x\" points 1\n answer \"y\" points 2\n"
                    "question\n answer \"x\" points 2\n answer \"y\" points 4\nend\n");
  RunGraph g(*test);
  g.weigh(1);
  EXPECT_EQ(members(orderedTotals(g).atEnd), (std::vector<int>{3, 4, 5, 6}));
  g.weigh(2);
  EXPECT_EQ(members(orderedTotals(g).atEnd), (std::vector<int>{0}));

  // A loop of 2 points back to the start: every even total, wrapping, and no odd one.
  test = built("question\n answer \"x\" points 2 next 2\n"
               "question\n answer \"back\" next 1\n answer \"stop\" next end\nend\n");
  RunGraph loop(*test);
  loop.weigh(1);
  const OrderedTotals t = orderedTotals(loop);
  EXPECT_EQ(t.growingLoops, (std::vector<std::vector<int>>{{1, 2}}));
  EXPECT_TRUE(t.atEnd.contains(2) && t.atEnd.contains(65534) && t.atEnd.contains(0));
  EXPECT_FALSE(t.atEnd.contains(1) || t.atEnd.contains(65535));
  const auto paths = shortestPaths(loop, {6, 1}).paths;
  ASSERT_EQ(paths.size(), 1u) << "no run ends with an odd total";
  EXPECT_EQ(paths.at(6).answers, (std::vector<int>{1, 1, 1, 1, 1, 2}));

  // A loop that adds nothing leaves the totals bounded.
  test = built("question\n answer \"x\" points 5\n"
               "question\n answer \"back\" next 1\n answer \"stop\" next end\nend\n");
  RunGraph still(*test);
  still.weigh(1);
  const OrderedTotals u = orderedTotals(still);
  EXPECT_EQ(u.growingLoops.size(), 1u);  // question 1 adds 5 on every round
  test = built("question\n answer \"x\" next 2\n answer \"y\" points 5 next end\n"
               "question\n answer \"back\" next 1\n answer \"stop\" next end\nend\n");
  RunGraph zero(*test);
  zero.weigh(1);
  const OrderedTotals z = orderedTotals(zero);
  EXPECT_TRUE(z.growingLoops.empty());
  EXPECT_EQ(members(z.atEnd), (std::vector<int>{0, 5}));
}

TEST(RandomTotals, NeverTheSameQuestionTwiceInARow) {
  // Question 1 gives 0 or 5, question 2 gives 1: three draws alternate.
  auto test = built("question\n answer \"x\"\n answer \"y\" points 5\nquestion\n answer \"z\" points 1\nend\n");
  const RandomTotals three(*test, 1, 3);
  EXPECT_EQ(members(three.atEnd()), (std::vector<int>{1, 2, 6, 7, 11}));
  const auto steps = three.example([](std::uint16_t v) { return v == 11; });
  ASSERT_TRUE(steps);
  ASSERT_EQ(steps->size(), 3u);
  EXPECT_EQ((*steps)[0].question, 1);
  EXPECT_EQ((*steps)[0].answer, 2);
  EXPECT_EQ((*steps)[1].question, 2);
  EXPECT_EQ((*steps)[2].question, 1);
  // A question without answers ends the run where it is drawn.
  test = built("question\n answer \"x\" points 2\nlabels\npoints\nquestion\nend\n");
  const RandomTotals ending(*test, 1, 3);
  // Question 2 first ends with 0; question 1 first, then 2 (no other), ends with 2.
  EXPECT_EQ(members(ending.atEnd()), (std::vector<int>{0, 2}));
  const auto run = ending.example([](std::uint16_t v) { return v == 0; });
  ASSERT_TRUE(run);
  EXPECT_EQ(run->size(), 1u);
  EXPECT_EQ((*run)[0].question, 2);
  EXPECT_EQ((*run)[0].answer, 0);
  // Questions alike may follow each other: two equal questions give 0..3 in three draws.
  test = built("question\n answer \"x\"\n answer \"y\" points 1\nquestion\nend\n");
  EXPECT_EQ(members(RandomTotals(*test, 1, 3).atEnd()), (std::vector<int>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace tstbib
