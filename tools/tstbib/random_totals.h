// The totals of one scale after a random run of N questions: each question
// drawn from all of them, never the one just asked, any of its answers given.
// A question without answers ends the run where it is drawn (Enter, answer 0).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "library/test_structure.h"
#include "total_set.h"

namespace tstbib {

struct RandomStep {
  int question = 0;
  int answer = 0;
};

class RandomTotals {
 public:
  // Needs at least one question; a test of one question asks it N times.
  RandomTotals(const library::TestStructure& test, int scale, int runLength);

  const TotalSet& atEnd() const { return atEnd_; }
  // A run ending on a total for which `wanted` holds; nullopt when none is
  // wanted or the run is too long to keep every step for.
  std::optional<std::vector<RandomStep>> example(const std::function<bool(std::uint16_t)>& wanted) const;

 private:
  // Questions that score alike on this scale are one kind: which of them
  // is asked only matters for not asking the same one twice in a row.
  struct Kind {
    std::vector<int> questions;
    std::vector<std::uint16_t> points;  // the amounts its answers give
    bool ends = false;  // no answers: Enter there ends the run
  };
  bool alone_;  // one question: it follows itself
  std::vector<Kind> kinds_;
  std::vector<std::map<std::uint16_t, int>> answerFor_;  // [question]: amount -> an answer
  std::vector<std::vector<TotalSet>> layers_;  // [step][kind], when kept
  TotalSet atEnd_;
};

}  // namespace tstbib
