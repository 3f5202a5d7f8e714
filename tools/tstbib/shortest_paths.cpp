#include "shortest_paths.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <new>
#include <set>

#include "total_set.h"

namespace tstbib {
namespace {

constexpr std::uint32_t Words = TotalSet::Words;
// Rows a cache line apart more than their 8 KB: with a stride of a power of
// two, the same word of every row falls in the same cache sets, and a step,
// which touches much the same words of every row, misses all the time.
constexpr std::size_t Stride = Words + 8;

// A state as one number: question and total.
using State = std::uint32_t;
State state(int q, std::uint16_t t) { return static_cast<State>(q) << 16 | t; }

struct Into {
  int from, answer;
  std::uint16_t points;
};

// One bitset of totals per row (row 0 the end, rows 1..n the questions), each
// with the span of words that may be non-zero, so a step touches only those.
class Rows {
 public:
  // calloc: the pages of a large block come zeroed from the system and only
  // those a search touches are ever written.
  explicit Rows(int rows)
      : words_(static_cast<std::uint64_t*>(std::calloc(static_cast<std::size_t>(rows) * Stride, sizeof(std::uint64_t)))),
        lo_(rows, Words),
        hi_(rows, -1) {
    if (!words_) throw std::bad_alloc();
  }
  bool empty(int r) const { return hi_[r] < static_cast<int>(lo_[r]); }
  std::uint64_t* row(int r) { return words_.get() + static_cast<std::size_t>(r) * Stride; }
  const std::uint64_t* row(int r) const { return words_.get() + static_cast<std::size_t>(r) * Stride; }
  std::uint32_t lo(int r) const { return lo_[r]; }
  int hi(int r) const { return hi_[r]; }

  void set(int r, std::uint16_t t) {
    row(r)[t / 64] |= std::uint64_t{1} << (t % 64);
    touch(r, t / 64);
  }
  // Row `to` gains row `from` of `src` moved up by `amount`, modulo 65536;
  // the work done.
  std::uint32_t uniteShifted(int to, const Rows& src, int from, std::uint16_t amount) {
    const std::uint32_t wordShift = amount / 64, bitShift = amount % 64;
    const std::uint64_t* in = src.row(from);
    std::uint64_t* out = row(to);
    const auto first = src.lo(from);
    const auto last = static_cast<std::uint32_t>(src.hi(from));
    // The span written, once: moved up, or all of it where it wraps.
    if (last + wordShift + 1 < Words) widen(to, first + wordShift, last + wordShift + 1);
    else widen(to, 0, Words - 1);
    // Without branches: points of 0 (no carry) are as common as any other,
    // and a branch on them is mispredicted a quarter of the time.
    for (std::uint32_t i = first; i <= last; ++i) {
      const std::uint64_t w = in[i];
      const std::uint32_t at = (i + wordShift) % Words;
      out[at] |= w << bitShift;
      out[(at + 1) % Words] |= (w >> 1) >> (63 - bitShift);
    }
    // A word costs twice a call's own overhead: rows that span all 65536
    // totals do not stay in the cache.
    return 2 * (last - first + 1) + 1;
  }
  // The span cut down to the words that are not zero.
  void tighten(int r) {
    const std::uint64_t* w = row(r);
    while (!empty(r) && w[lo_[r]] == 0) ++lo_[r];
    while (!empty(r) && w[hi_[r]] == 0) --hi_[r];
    if (empty(r)) {
      lo_[r] = Words;
      hi_[r] = -1;
    }
  }
  int rows() const { return static_cast<int>(lo_.size()); }
  // Words first..last of row r may have been written to directly.
  void cover(int r, std::uint32_t first, std::uint32_t last) { widen(r, first, last); }
  void clear(int r) {
    if (!empty(r)) std::fill(row(r) + lo_[r], row(r) + hi_[r] + 1, 0);
    lo_[r] = Words;
    hi_[r] = -1;
  }

 private:
  void touch(int r, std::uint32_t word) { widen(r, word, word); }
  void widen(int r, std::uint32_t first, std::uint32_t last) {
    lo_[r] = std::min(lo_[r], first);
    hi_[r] = std::max(hi_[r], static_cast<int>(last));
  }
  struct Free {
    void operator()(std::uint64_t* p) const { std::free(p); }
  };
  std::unique_ptr<std::uint64_t[], Free> words_;
  std::vector<std::uint32_t> lo_;
  std::vector<int> hi_;
};

// The states first reached at each step, a word of totals at a time (a
// wrapping search reaches whole words at once), sorted by row and word, so
// that a walk back from a target finds a state one step nearer the start at
// every step.
class Layers {
 public:
  // Marks the start of a step's words.
  void beginStep() { starts_.push_back(keys_.size()); }
  void add(int row, std::uint32_t word, std::uint64_t bits) {
    keys_.push_back(static_cast<std::uint32_t>(row) * Words + word);
    bits_.push_back(bits);
  }
  std::size_t size() const { return starts_.size(); }
  std::size_t words() const { return keys_.size(); }
  bool holds(std::size_t step, State s) const {
    const int row = static_cast<int>(s >> 16);
    const auto t = static_cast<std::uint16_t>(s);
    const std::uint32_t key = static_cast<std::uint32_t>(row) * Words + t / 64;
    const auto first = keys_.begin() + static_cast<std::ptrdiff_t>(starts_[step]);
    const auto last = step + 1 < starts_.size() ? keys_.begin() + static_cast<std::ptrdiff_t>(starts_[step + 1]) : keys_.end();
    const auto it = std::lower_bound(first, last, key);
    return it != last && *it == key && (bits_[static_cast<std::size_t>(it - keys_.begin())] >> (t % 64) & 1) != 0;
  }

 private:
  std::vector<std::size_t> starts_;
  std::vector<std::uint32_t> keys_;
  std::vector<std::uint64_t> bits_;
};

ExamplePath walkBack(const std::vector<std::vector<Into>>& into, const Layers& layers, std::size_t steps,
                     std::uint16_t target) {
  ExamplePath path;
  path.total = target;
  int q = EndNode;
  std::uint16_t t = target;
  std::uint32_t sum = 0;
  for (std::size_t step = steps; step-- > 0;) {
    for (const Into& e : into[q]) {
      const auto before = static_cast<std::uint16_t>(t - e.points);
      if (!layers.holds(step, state(e.from, before))) continue;
      path.answers.push_back(e.answer);
      sum += e.points;
      q = e.from;
      t = before;
      break;
    }
  }
  std::reverse(path.answers.begin(), path.answers.end());
  path.wraps = sum > 65535;
  return path;
}

}  // namespace

// The three sets of rows of a search, kept from one search to the next: a
// fresh 3 x 2.9 MB for each scale of each test cost more in page faults
// than the search itself.
struct PathSearch::Space {
  explicit Space(int rows) : seen(rows), frontier(rows), next(rows) {}
  void clear() {
    for (Rows* r : {&seen, &frontier, &next})
      for (int i = 0; i < r->rows(); ++i) r->clear(i);
  }
  Rows seen, frontier, next;
};

PathSearch::PathSearch() = default;
PathSearch::~PathSearch() = default;
PathSearch::PathSearch(PathSearch&&) noexcept = default;
PathSearch& PathSearch::operator=(PathSearch&&) noexcept = default;

FoundPaths shortestPaths(const RunGraph& g, const std::vector<std::uint16_t>& targets, SearchBound bound) {
  return PathSearch().find(g, targets, bound);
}

FoundPaths PathSearch::find(const RunGraph& g, const std::vector<std::uint16_t>& targets, SearchBound bound) {
  FoundPaths result;
  std::map<std::uint16_t, ExamplePath>& found = result.paths;
  const int n = g.questionCount();
  if (n == 0 || targets.empty()) return result;
  // Grown to the largest test so far: a library of small tests (or a single
  // one) does not pay for 351 rows.
  if (!space_ || space_->seen.rows() < n + 1) space_ = std::make_unique<Space>(n + 1);
  space_->clear();
  Rows& seen = space_->seen;
  Rows& frontier = space_->frontier;
  Rows& next = space_->next;
  std::vector<std::vector<Into>> into(n + 1);
  std::vector<std::vector<std::pair<int, std::uint16_t>>> moves(n + 1);  // distinct (to, points)
  for (int q = 1; q <= n; ++q) {
    for (const Branch& b : g.branches(q)) {
      into[b.to].push_back({q, b.answer, b.points});
      const std::pair<int, std::uint16_t> move{b.to, b.points};
      if (std::find(moves[q].begin(), moves[q].end(), move) == moves[q].end()) moves[q].push_back(move);
    }
  }
  std::set<std::uint16_t> wanted(targets.begin(), targets.end());
  frontier.set(1, 0);
  seen.set(1, 0);
  Layers layers;
  layers.beginStep();
  layers.add(1, 0, 1);
  std::uint64_t work = 0;
  // Step by step: the totals first reached at each question, moved along
  // every distinct branch at once.
  for (bool any = true; any && !wanted.empty();) {
    if (work > bound.work || layers.words() > bound.words) {
      result.bounded = true;
      break;
    }
    for (int q = 1; q <= n; ++q) {
      if (frontier.empty(q)) continue;
      for (const auto& [to, points] : moves[q]) work += next.uniteShifted(to, frontier, q, points);
    }
    any = false;
    work += static_cast<std::uint64_t>(n + 1) * 2;  // every row looked at twice a step
    const std::size_t steps = layers.size();
    layers.beginStep();
    for (int r = 0; r <= n; ++r) {
      if (next.empty(r)) continue;
      std::uint64_t* fresh = next.row(r);
      std::uint64_t* old = seen.row(r);
      seen.cover(r, next.lo(r), static_cast<std::uint32_t>(next.hi(r)));
      work += 2 * static_cast<std::uint64_t>(next.hi(r) - static_cast<int>(next.lo(r)) + 1);
      for (int i = static_cast<int>(next.lo(r)); i <= next.hi(r); ++i) {
        fresh[i] &= ~old[i];
        old[i] |= fresh[i];
        if (fresh[i] == 0) continue;
        if (r > 0) {
          layers.add(r, static_cast<std::uint32_t>(i), fresh[i]);
          any = true;
          continue;
        }
        for (std::uint64_t w = fresh[i]; w != 0; w &= w - 1) {
          const auto t = static_cast<std::uint16_t>(i * 64 + std::countr_zero(w));
          if (wanted.erase(t) > 0) found[t] = walkBack(into, layers, steps, t);
        }
      }
      next.tighten(r);
    }
    // The seen marks stand for the new end totals too.
    std::swap(frontier, next);
    for (int r = 0; r <= n; ++r) next.clear(r);
  }
  return result;
}

}  // namespace tstbib
