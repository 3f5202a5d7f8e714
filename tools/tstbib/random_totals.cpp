#include "random_totals.h"

#include <algorithm>
#include <map>

namespace tstbib {
namespace {

constexpr std::size_t MaxKeptSets = 4000;  // steps x kinds kept for the examples

}  // namespace

RandomTotals::RandomTotals(const library::TestStructure& test, int scale, int runLength)
    : alone_(test.questionCount == 1) {
  std::map<std::pair<std::vector<std::uint16_t>, bool>, std::size_t> kindOf;
  answerFor_.resize(test.questionCount + 1);
  for (int q = 1; q <= test.questionCount; ++q) {
    const library::QuestionRecord& rec = test.question(q);
    std::map<std::uint16_t, int> points;  // each amount once, with its first answer
    const int answers = std::min<int>(rec.answerCount, library::MaxAnswers);
    for (int a = answers; a >= 1; --a)
      points[rec.scaleOf[a - 1] == scale ? rec.points[a - 1] : 0] = a;
    if (points.empty()) points[0] = 0;
    std::vector<std::uint16_t> amounts;
    for (const auto& [p, a] : points) amounts.push_back(p);
    const bool ends = answers == 0;
    auto [it, added] = kindOf.try_emplace(std::pair{amounts, ends}, kinds_.size());
    if (added) kinds_.push_back(Kind{{}, amounts, ends});
    kinds_[it->second].questions.push_back(q);
    answerFor_[q] = std::move(points);
  }
  const std::size_t k = kinds_.size();
  const bool keep = static_cast<std::size_t>(runLength) * k <= MaxKeptSets;
  std::vector<TotalSet> layer(k);
  TotalSet start;
  start.insert(0);
  for (std::size_t c = 0; c < k; ++c)
    for (const std::uint16_t p : kinds_[c].points) layer[c].unite(start.shifted(p));
  if (keep) layers_.push_back(layer);
  for (int step = 2; step <= runLength; ++step) {
    // Runs that drew a question without answers ended at the step before.
    std::vector<TotalSet> going(k);
    for (std::size_t c = 0; c < k; ++c) {
      if (kinds_[c].ends) atEnd_.unite(layer[c]);
      else going[c] = layer[c];
    }
    // Unions of all kinds but one, from both sides.
    std::vector<TotalSet> before(k + 1), after(k + 1);
    for (std::size_t c = 0; c < k; ++c) { before[c + 1] = before[c]; before[c + 1].unite(going[c]); }
    for (std::size_t c = k; c-- > 0;) { after[c] = after[c + 1]; after[c].unite(going[c]); }
    std::vector<TotalSet> nextLayer(k);
    for (std::size_t c = 0; c < k; ++c) {
      TotalSet from = before[c];
      from.unite(after[c + 1]);
      // A test of one question asks it again.
      if (kinds_[c].questions.size() > 1 || alone_) from.unite(going[c]);
      for (const std::uint16_t p : kinds_[c].points) nextLayer[c].unite(from.shifted(p));
    }
    layer = std::move(nextLayer);
    if (keep) layers_.push_back(layer);
  }
  for (const TotalSet& s : layer) atEnd_.unite(s);
}

std::optional<std::vector<RandomStep>> RandomTotals::example(
    const std::function<bool(std::uint16_t)>& wanted) const {
  if (layers_.empty()) return std::nullopt;
  // Where a run ends with a wanted total: at the last step, or earlier on a
  // question without answers. Then back step by step.
  std::vector<std::pair<std::size_t, std::uint16_t>> kinds;  // kind and amount, last step first
  std::optional<std::uint16_t> total;
  std::size_t kind = 0, lastStep = 0;
  for (std::size_t step = layers_.size(); step-- > 0 && !total;) {
    for (std::size_t c = 0; c < layers_[step].size() && !total; ++c) {
      if (step + 1 < layers_.size() && !kinds_[c].ends) continue;
      layers_[step][c].forEach([&](std::uint16_t t) {
        if (!total && wanted(t)) {
          total = t;
          kind = c;
          lastStep = step;
        }
      });
    }
  }
  if (!total) return std::nullopt;
  std::uint16_t t = *total;
  for (std::size_t step = lastStep + 1; step-- > 0;) {
    const Kind& here = kinds_[kind];
    bool found = false;
    for (const std::uint16_t p : here.points) {
      const auto before = static_cast<std::uint16_t>(t - p);
      if (step == 0) {
        if (before != 0) continue;
        kinds.emplace_back(kind, p);
        found = true;
        break;
      }
      const auto& prev = layers_[step - 1];
      for (std::size_t c = 0; c < prev.size(); ++c) {
        if ((c == kind && here.questions.size() == 1 && !alone_) || kinds_[c].ends || !prev[c].contains(before)) continue;
        kinds.emplace_back(kind, p);
        kind = c;
        t = before;
        found = true;
        break;
      }
      if (found) break;
    }
    if (!found) return std::nullopt;  // cannot happen: every member came from a step before
  }
  std::reverse(kinds.begin(), kinds.end());
  std::vector<RandomStep> steps;
  for (const auto& [c, p] : kinds) {
    const auto& members = kinds_[c].questions;
    int q = members[0];
    if (!steps.empty() && q == steps.back().question && members.size() > 1) q = members[1];
    steps.push_back({q, answerFor_[q].at(p)});
  }
  return steps;
}

}  // namespace tstbib
