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

// One path per target the run can end with; targets it cannot end with are
// left out.
std::map<std::uint16_t, ExamplePath> shortestPaths(const RunGraph& weighedGraph,
                                                   const std::vector<std::uint16_t>& targets);

// The same search, keeping its working sets (up to 9 MB) for the next one:
// for a checker that searches scale after scale, test after test.
class PathSearch {
 public:
  PathSearch();
  ~PathSearch();
  PathSearch(PathSearch&&) noexcept;
  PathSearch& operator=(PathSearch&&) noexcept;

  std::map<std::uint16_t, ExamplePath> find(const RunGraph& weighedGraph, const std::vector<std::uint16_t>& targets);

 private:
  struct Space;
  std::unique_ptr<Space> space_;
};

}  // namespace tstbib
