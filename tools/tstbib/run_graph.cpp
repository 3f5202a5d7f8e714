/*
 * Models a test as a graph with questions as nodes and answers as branches, and works out which
 * totals of one scale are possible at each question and at the end. The constructor sets the
 * branches with 0 points; weigh must then be called for a scale before orderedTotals gives totals
 * for it. orderedTotals takes the strongly connected parts from components, in an order where
 * branches between parts lead only forward, so one pass is enough even when the test has loops.
 */
#include "run_graph.h"

#include <algorithm>
#include <deque>
#include <numeric>

namespace tstbib {
namespace {

constexpr std::uint32_t Modulus = TotalSet::Size;

}  // namespace

RunGraph::RunGraph(const library::TestStructure& test)
    : test_(test), count_(test.questionCount), branches_(count_ + 1) {
  // Questions count from 1 throughout, so the vectors have count_ + 1 slots and slot 0 stays
  // unused.
  for (int q = 1; q <= count_; ++q) {
    const library::QuestionRecord& rec = test.question(q);
    const int answers = std::min<int>(rec.answerCount, library::MaxAnswers);
    // A question without answers still gets one branch, answer 0 to the end, so a path through it
    // is not lost.
    if (answers == 0) branches_[q].push_back(Branch{0, EndNode, 0});
    for (int a = 1; a <= answers; ++a) {
      const int next = rec.next[a - 1];
      // A next number outside the test ends it: with 5 questions, both 0 and 6 lead to EndNode.
      branches_[q].push_back(Branch{a, next >= 1 && next <= count_ ? next : EndNode, 0});
    }
  }
}

void RunGraph::weigh(int scale) {
  for (int q = 1; q <= count_; ++q) {
    const library::QuestionRecord& rec = test_.question(q);
    for (Branch& b : branches_[q]) {
      // An answer that scores on another scale counts 0 here. Testing b.answer first keeps answer
      // 0 from indexing at -1. Old weights are overwritten, so one graph can serve the scales in
      // turn.
      b.points = b.answer > 0 && rec.scaleOf[b.answer - 1] == scale ? rec.points[b.answer - 1] : 0;
    }
  }
}

std::vector<bool> RunGraph::reachable() const {
  std::vector<bool> seen(count_ + 1, false);
  // Without questions there is no slot 1 to start from.
  if (count_ == 0) return seen;
  std::vector<int> stack{1};
  seen[1] = true;
  while (!stack.empty()) {
    const int q = stack.back();
    stack.pop_back();
    for (const Branch& b : branches_[q]) {
      if (b.to > 0 && !seen[b.to]) {
        seen[b.to] = true;
        stack.push_back(b.to);
      }
    }
  }
  return seen;
}

// Searches backwards from the questions that have a branch to the end. One that stays false can
// only lead round in loops, whether or not question 1 reaches it.
std::vector<bool> RunGraph::reachesEnd() const {
  std::vector<std::vector<int>> into(count_ + 1);
  std::vector<bool> ends(count_ + 1, false);
  std::vector<int> stack;
  for (int q = 1; q <= count_; ++q) {
    for (const Branch& b : branches_[q]) {
      if (b.to > 0) into[b.to].push_back(q);
      if (b.to == EndNode && !ends[q]) {
        ends[q] = true;
        stack.push_back(q);
      }
    }
  }
  while (!stack.empty()) {
    const int q = stack.back();
    stack.pop_back();
    for (int p : into[q]) {
      if (!ends[p]) {
        ends[p] = true;
        stack.push_back(p);
      }
    }
  }
  return ends;
}

// Tarjan's algorithm without recursion (350 questions deep is fine either
// way, but a loop is plainer to bound).
std::vector<std::vector<int>> RunGraph::components() const {
  std::vector<std::vector<int>> parts;
  if (count_ == 0) return parts;
  std::vector<int> index(count_ + 1, -1), low(count_ + 1, 0);
  std::vector<bool> onStack(count_ + 1, false);
  std::vector<int> stack;
  struct Frame {
    int q;
    std::size_t branch;
  };
  // The search starts at question 1 alone, so questions that cannot be reached from it appear in
  // no part.
  std::vector<Frame> calls{{1, 0}};
  int counter = 0;
  index[1] = low[1] = counter++;
  stack.push_back(1);
  onStack[1] = true;
  while (!calls.empty()) {
    Frame& f = calls.back();
    if (f.branch < branches_[f.q].size()) {
      // The position moves on before the descent, so the frame resumes at its next branch.
      const int to = branches_[f.q][f.branch++].to;
      if (to <= 0) continue;
      if (index[to] < 0) {
        index[to] = low[to] = counter++;
        stack.push_back(to);
        onStack[to] = true;
        // This may move the frames in memory, so f must not be used after it.
        calls.push_back({to, 0});
      } else if (onStack[to]) {
        // A question already off the stack belongs to a finished part and must not lower this one.
        low[f.q] = std::min(low[f.q], index[to]);
      }
      continue;
    }
    // Copied because pop_back ends the life of f.
    const int q = f.q;
    calls.pop_back();
    // Does what the return from a recursive call would do: hands the child's low value to its
    // parent.
    if (!calls.empty()) low[calls.back().q] = std::min(low[calls.back().q], low[q]);
    // Nothing below q on the stack was reached, so q and what lies above it form one part.
    if (low[q] == index[q]) {
      std::vector<int> part;
      int member = 0;
      do {
        member = stack.back();
        stack.pop_back();
        onStack[member] = false;
        part.push_back(member);
      } while (member != q);
      std::sort(part.begin(), part.end());
      parts.push_back(std::move(part));
    }
  }
  std::reverse(parts.begin(), parts.end());  // Tarjan finds them last first
  return parts;
}

OrderedTotals orderedTotals(const RunGraph& g, bool wrap) {
  OrderedTotals result;
  const int n = g.questionCount();
  if (n == 0) return result;
  std::vector<TotalSet> arriving(n + 1);
  arriving[1].insert(0);
  result.at.resize(n + 1);
  result.order.assign(n + 1, -1);
  // Another name for result.order, so filling it also gives the caller the part numbers; unreached
  // questions keep -1.
  std::vector<int>& partOf = result.order;
  const auto parts = g.components();
  for (std::size_t p = 0; p < parts.size(); ++p)
    for (int q : parts[p]) partOf[q] = static_cast<int>(p);

  std::vector<std::uint16_t> potential(n + 1, 0);
  std::vector<bool> placed(n + 1, false);
  // When a part's turn comes, the parts leading to it are done and its arriving sets are complete.
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const std::vector<int>& part = parts[p];
    // Potentials along a spanning tree of the part; every branch inside it
    // then closes a loop whose points are potential(from) + points - potential(to).
    std::deque<int> queue{part[0]};
    placed[part[0]] = true;
    std::uint32_t step = Modulus;
    bool grows = false;
    while (!queue.empty()) {
      const int q = queue.front();
      queue.pop_front();
      for (const Branch& b : g.branches(q)) {
        if (b.to <= 0 || partOf[b.to] != static_cast<int>(p)) continue;
        const auto reached = static_cast<std::uint16_t>(potential[q] + b.points);
        // Each branch inside a part lies on some loop, so one with points is enough for a loop
        // that raises the total.
        grows = grows || b.points > 0;
        if (!placed[b.to]) {
          placed[b.to] = true;
          potential[b.to] = reached;
          queue.push_back(b.to);
        } else {
          // If 1 to 2 gives 3 points and 2 to 1 gives 2, question 2 has potential 3 and coming
          // back reaches 5 against 0, so the loop adds 5. Loops of 4 and 6 leave a step that
          // divides 2.
          step = std::gcd(step, static_cast<std::uint32_t>(static_cast<std::uint16_t>(reached - potential[b.to])));
        }
      }
    }
    if (grows) result.growingLoops.push_back(part);
    // All arrivals brought to the part's root, closed under its loops, and
    // carried to each member.
    TotalSet atRoot;
    // Inside a part that adds no points every potential is 0.
    for (int q : part) atRoot.unite(arriving[q].shifted(static_cast<std::uint16_t>(-potential[q]), wrap));
    atRoot = atRoot.closedUnder(step);
    for (int q : part) {
      result.at[q] = atRoot.shifted(potential[q], wrap);
      std::vector<std::uint32_t> done;  // (target, points) already carried
      for (const Branch& b : g.branches(q)) {
        // Branches within the part are already covered by closing under step.
        if (b.to < 0 || (b.to > 0 && partOf[b.to] == static_cast<int>(p))) continue;
        // Answers with the same target and points would add the same set again. Target 3 with 2
        // points has key 3 * 65536 + 2 = 196610.
        const std::uint32_t key = static_cast<std::uint32_t>(b.to) << 16 | b.points;
        if (std::find(done.begin(), done.end(), key) != done.end()) continue;
        done.push_back(key);
        TotalSet& target = b.to == EndNode ? result.atEnd : arriving[b.to];
        target.unite(result.at[q].shifted(b.points, wrap));
      }
    }
  }
  return result;
}

}  // namespace tstbib
