// Shortest example runs: for each wanted end total of the weighed scale, the
// answers of an ordered run from question 1 that ends with it, as short as
// any such run. An exact breadth-first search over (question, total) states.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "run_graph.h"

namespace tstbib {

struct ExamplePath {
  std::vector<int> answers;
  std::uint16_t total = 0;
  bool wraps = false;  // the true sum passed 65535 on the way
};

// The most a search may do: word operations on its sets of totals (with the
// rows looked at each step), and words of states kept for the walk back
// (12 bytes each, up to 64 states). Past either it stops; what it found is exact, the rest is unknown
// rather than waited for.
struct SearchBound {
  std::uint64_t work = 8'000'000;
  std::size_t words = 1'000'000;
};

struct FoundPaths {
  std::map<std::uint16_t, ExamplePath> paths;  // one per target reached
  bool bounded = false;  // the search stopped at its bound before it ended
};

// One path per target the run can end with; targets it cannot end with are
// left out.
FoundPaths shortestPaths(const RunGraph& weighedGraph, const std::vector<std::uint16_t>& targets,
                         SearchBound bound = {});

// The same search, keeping its working sets (up to 9 MB) for the next one:
// for a checker that searches scale after scale, test after test.
class PathSearch {
 public:
  PathSearch();
  ~PathSearch();
  PathSearch(PathSearch&&) noexcept;
  PathSearch& operator=(PathSearch&&) noexcept;

  FoundPaths find(const RunGraph& weighedGraph, const std::vector<std::uint16_t>& targets,
                  SearchBound bound = {});

 private:
  struct Space;
  std::unique_ptr<Space> space_;
};

}  // namespace tstbib
