// The branches of a built test as a graph: question to question (or to the
// end) along every answer's Next, and what a run can reach along them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "library/test_structure.h"
#include "total_set.h"

namespace tstbib {

constexpr int EndNode = 0;  // questions are nodes 1..count

// As the program's run goes: a Next of 351 or of any number that names no
// question ends the test, and so does Enter on a question without answers
// (answer 0 here).
struct Branch {
  int answer = 0;  // 1-based; 0 for Enter on a question without answers
  int to = EndNode;  // a question, or EndNode
  std::uint16_t points = 0;  // on the scale looked at
};

class RunGraph {
 public:
  explicit RunGraph(const library::TestStructure& test);

  int questionCount() const { return count_; }
  const std::vector<Branch>& branches(int question) const { return branches_[question]; }
  // The points of each branch on scale s (1..5); 0 for the others.
  void weigh(int scale);

  std::vector<bool> reachable() const;       // from question 1; index 0 unused
  std::vector<bool> reachesEnd() const;      // some path leads to the end

  // Strongly connected parts among the reachable questions, the first part
  // the one nothing else leads into (in the order a run meets them).
  std::vector<std::vector<int>> components() const;

 private:
  const library::TestStructure& test_;
  int count_;
  std::vector<std::vector<Branch>> branches_;
};

// The totals of one scale at the end of every path of an ordered run.
struct OrderedTotals {
  TotalSet atEnd;
  std::vector<TotalSet> at;                    // [question]: the totals a run arrives with
  std::vector<int> order;                      // [question]: its part, in the order a run meets them
  std::vector<std::vector<int>> growingLoops;  // parts whose loops add points
};

// Without `wrap`, sums that would pass 65535 are left out: with no loop that
// adds points, the totals a run reaches before its sum wraps.
OrderedTotals orderedTotals(const RunGraph& weighedGraph, bool wrap = true);

}  // namespace tstbib
