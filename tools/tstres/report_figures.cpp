/*
 * Folds runs into per-test figures that stay small. FigureBuilder::add() files each run under its
 * library hash, test number and random count, raises counters and value counts there, and hands
 * the run's row to the run list. finish() seals that list, then derives quartiles, histograms and
 * per-question choices from the counts and sorts the tests by title. The `listed` number given to
 * a test at its first run ties its figures to its rows, whatever order the sorting leaves.
 */
#include "report_figures.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tstres::report {
namespace {

// Needs at least one value, as size() - 1 is unsigned and would wrap on an empty vector. For 10,
// 20, 30, 40 and p = 0.25 the rank is 0.75, so the result lies three quarters of the way from 10
// to 20: 17.5.
double atRank(const std::vector<double>& sorted, double p) {
  const double rank = static_cast<double>(sorted.size() - 1) * p;
  const auto below = static_cast<std::size_t>(std::floor(rank));
  const double fraction = rank - static_cast<double>(below);
  // With a single value, or p = 1, there is no upper neighbour to interpolate towards.
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (sorted[below + 1] - sorted[below]) * fraction;
}

// The value at `index` of the values in ascending order.
double valueAt(const ValueCounts& counts, std::int64_t index) {
  // `index` shrinks by each count passed, so it is always relative to the current value. With 5
  // counted twice and 9 three times, index 3 becomes 1 after the fives and lands on 9.
  for (const auto& [value, count] : counts) {
    if (index < count) return static_cast<double>(value);
    index -= count;
  }
  return static_cast<double>(counts.rbegin()->first);
}

// atRank over the counted values: the same arithmetic on the same two values.
double atRank(const ValueCounts& counts, std::int64_t size, double p) {
  const double rank = static_cast<double>(size - 1) * p;
  const auto below = static_cast<std::int64_t>(std::floor(rank));
  const double fraction = rank - static_cast<double>(below);
  if (below + 1 >= size) return static_cast<double>(counts.rbegin()->first);
  const double low = valueAt(counts, below), high = valueAt(counts, below + 1);
  return low + (high - low) * fraction;
}

// The pointers refer into `answers`, which must outlive them. Answers with an equal seq keep their
// stored order, so separate calls on the same vector agree.
std::vector<const results::AnswerRecord*> inOrderGiven(const std::vector<results::AnswerRecord>& answers) {
  std::vector<const results::AnswerRecord*> inOrder;
  for (const auto& a : answers) inOrder.push_back(&a);
  std::stable_sort(inOrder.begin(), inOrder.end(), [](auto* a, auto* b) { return a->seq < b->seq; });
  return inOrder;
}

// Compares the instant alone; the UTC offset plays no part, and equal instants are not later in
// either direction.
bool later(const results::Timestamp& a, const results::Timestamp& b) { return a.unixCs > b.unixCs; }

// The scales a run's result shows: every named one, and scale 1 always (the
// result takes its ranges even without a name), here once a range of it matched.
bool shown(int scale, const std::string& name, bool anyRange) {
  return !name.empty() || (scale == 1 && anyRange);
}

}  // namespace

std::optional<Quartiles> quartiles(std::vector<double> values) {
  if (values.empty()) return std::nullopt;
  std::sort(values.begin(), values.end());
  return Quartiles{atRank(values, 0.25), atRank(values, 0.5), atRank(values, 0.75)};
}

// Adds up the counts first, since the map's size is only the number of distinct values.
std::optional<Quartiles> quartiles(const ValueCounts& counts) {
  std::int64_t size = 0;
  for (const auto& [value, count] : counts) size += count;
  if (size == 0) return std::nullopt;
  return Quartiles{atRank(counts, size, 0.25), atRank(counts, size, 0.5), atRank(counts, size, 0.75)};
}

// With an even number of values this is the midpoint of the middle two: 10, 20, 30, 40 has rank
// 1.5 and gives 25.
std::optional<double> median(std::vector<double> values) {
  const auto q = quartiles(std::move(values));
  if (!q) return std::nullopt;
  return q->median;
}

// Elapsed times 300, 500 and 900 give 300, 200 and 400.
std::vector<double> answerTimes(const std::vector<results::AnswerRecord>& answers) {
  std::vector<double> times;
  std::int64_t previous = 0;
  for (const auto* a : inOrderGiven(answers)) {
    times.push_back(static_cast<double>(a->elapsedCs - previous));
    previous = a->elapsedCs;
  }
  return times;
}

void FigureBuilder::add(const results::RunRecord& run) {
  const auto& h = run.header;
  // The header's count is used only for a randomised run; 0 puts the others into the whole-test
  // group.
  const int randomCount = h.randomised ? h.randomCount : 0;
  auto [it, fresh] = tests_.try_emplace({h.librarySha256, h.testNumber, randomCount});
  TestAcc& acc = it->second;
  TestFigures& f = acc.head;
  if (fresh) {
    // The new entry is already in the map, so the first test gets 0, the second 1, in order of
    // first appearance.
    f.listed = tests_.size() - 1;
    f.librarySha256 = h.librarySha256;
    f.testNumber = h.testNumber;
    f.randomCount = randomCount;
    f.firstStart = f.lastStart = h.startedAt;
  }
  // The newest run gives title and path. On equal start times the run added last wins.
  if (fresh || !later(acc.titleAt, h.startedAt)) {
    f.title = h.testTitle;
    f.libraryPath = h.libraryPath;
    acc.titleAt = h.startedAt;
  }
  ++f.runs;
  if (later(f.firstStart, h.startedAt)) f.firstStart = h.startedAt;
  if (later(h.startedAt, f.lastStart)) f.lastStart = h.startedAt;

  const auto times = answerTimes(run.answers);
  const auto inOrder = inOrderGiven(run.answers);
  // times[i] belongs to inOrder[i] because both come from the same ordering of the same answers.
  for (std::size_t i = 0; i < inOrder.size(); ++i) {
    QuestionAcc& q = acc.questions[inOrder[i]->question];
    ChoiceCount& c = q.choices[inOrder[i]->answer];
    if (c.label.empty()) c.label = inOrder[i]->label;
    ++c.count;
    ++q.times[static_cast<std::int64_t>(times[i])];
  }

  RunRow row{h.runId, h.startedAt, std::nullopt, h.respondent, h.login, randomCount, h.timeLimitS, std::nullopt, {}};
  row.recordedBy = h.recordedBy;
  f.recorders = f.recorders || !row.recordedBy.empty();
  TotalsByScale totals;
  if (!run.end) {
    ++f.unfinished;
  } else {
    row.ending = run.end->ending;
    addEnd(acc, run);
    // An interrupted run keeps its row but gets no duration, so it cannot pull the quartiles down.
    if (run.end->ending != results::Ending::Interrupted) {
      const std::int64_t duration = run.end->endedAt.unixCs - h.startedAt.unixCs;
      row.durationCs = static_cast<double>(duration);
      ++acc.durations[duration];
    }
    // The last total of a scale, should a store written elsewhere repeat one.
    for (const auto& t : run.end->totals) {
      if (t.scale >= 1 && t.scale <= 5) totals[static_cast<std::size_t>(t.scale - 1)] = t.total;
    }
  }
  runs_.add(f.listed, std::move(row), totals);
}

// Dereferences run.end, so the caller must have checked it, as add() does.
void FigureBuilder::addEnd(TestAcc& acc, const results::RunRecord& run) {
  const results::RunEnd& end = *run.end;
  TestFigures& f = acc.head;
  switch (end.ending) {
    case results::Ending::End: ++f.completed; break;
    case results::Ending::TimeLimit: ++f.timeLimit; break;
    case results::Ending::Interrupted: ++f.interrupted; break;
  }
  if (end.totals.empty()) return;
  ++f.timedRuns;
  for (const results::ScaleTotal& t : end.totals) {
    ScaleAcc& s = acc.scales[t.scale];
    // The newest non-empty name wins; a run without a name never erases one already known.
    if (!t.name.empty() && (s.name.empty() || !later(s.nameAt, run.header.startedAt))) {
      s.name = t.name;
      s.nameAt = run.header.startedAt;
    }
    ++s.totals[t.total];
    bool matched = false;
    for (const results::MatchedRange& m : end.ranges) {
      if (m.scale != t.scale) continue;
      matched = true;
      // The first run to match a range fixes its bounds and text; later ones only raise the count.
      auto [b, fresh] = s.bands.try_emplace(m.range, Band{m.range, m.low, m.high, m.text, 0});
      ++b->second.runs;
    }
    if (!matched) ++s.inNoRange;
  }
}

TestFigures FigureBuilder::finishTest(const TestAcc& acc) {
  TestFigures f = acc.head;
  f.durationCs = quartiles(acc.durations);
  for (const auto& [number, s] : acc.scales) {
    if (!shown(number, s.name, !s.bands.empty())) continue;
    std::vector<Band> bands;
    for (const auto& [r, b] : s.bands) bands.push_back(b);
    f.scales.push_back(scaleFigures(number, s.name, s.totals, std::move(bands), s.inNoRange));
  }
  for (const auto& [number, q] : acc.questions) {
    const auto times = quartiles(q.times);
    QuestionFigures out{number, 0, {}, times ? std::optional(times->median) : std::nullopt};
    // Safe to dereference: add() creates a question together with its first choice.
    const int highest = q.choices.rbegin()->first;
    // Gaps are filled with zero counts: if only 1 and 4 were chosen, 2 and 3 still get an entry.
    for (int a = 1; a <= highest; ++a) {
      const auto c = q.choices.find(a);
      out.choices.push_back(c == q.choices.end() ? AnswerChoice{a, "", 0}
                                                 : AnswerChoice{a, c->second.label, c->second.count});
    }
    // Answer 0 (Enter on a question without answers) counts, without a bar.
    for (const auto& [a, c] : q.choices) out.answers += c.count;
    f.questions.push_back(std::move(out));
  }
  return f;
}

std::vector<TestFigures> FigureBuilder::finish() {
  // Sealing comes before any reading of the rows and ends the adding of runs.
  runs_.seal();
  std::vector<TestFigures> out;
  for (const auto& [key, acc] : tests_) out.push_back(finishTest(acc));
  std::stable_sort(out.begin(), out.end(), [](const TestFigures& a, const TestFigures& b) {
    return std::tie(a.title, a.librarySha256, a.testNumber, a.randomCount) <
           std::tie(b.title, b.librarySha256, b.testNumber, b.randomCount);
  });
  return out;
}

std::vector<RunRow> FigureBuilder::rowsOf(const TestFigures& test) const {
  std::vector<int> scales;
  for (const auto& s : test.scales) scales.push_back(s.scale);
  std::vector<RunRow> rows;
  runs_.forEach(test.listed, scales, [&rows](const RunRow& r) { rows.push_back(r); });
  return rows;
}

ScaleFigures scaleFigures(int scale, const std::string& name, const std::vector<int>& totals,
                          std::vector<Band> bands, int inNoRange, int maxBins) {
  std::map<int, std::int64_t> counts;
  for (const int t : totals) ++counts[t];
  return scaleFigures(scale, name, counts, std::move(bands), inNoRange, maxBins);
}

ScaleFigures scaleFigures(int scale, const std::string& name, const std::map<int, std::int64_t>& totals,
                          std::vector<Band> bands, int inNoRange, int maxBins) {
  std::int64_t runs = 0;
  for (const auto& [total, count] : totals) runs += count;
  ScaleFigures s{scale, name, static_cast<int>(runs), 0, 0, {}, std::move(bands), inNoRange};
  if (totals.empty()) return s;
  const int lo = totals.begin()->first, hi = totals.rbegin()->first;
  // Totals 10 to 14 give a reach of 5, so a band 12..65535 stretches the axis only to 19.
  const int reach = std::max(5, hi - lo);
  s.axisLow = lo;
  s.axisHigh = hi;
  for (const Band& b : s.bands) {
    s.axisLow = std::min(s.axisLow, std::max(b.low, lo - reach));
    s.axisHigh = std::max(s.axisHigh, std::min(b.high, hi + reach));
  }
  const int span = s.axisHigh - s.axisLow + 1;
  // Rounded up to keep within maxBins, which must be at least 1. A span of 95 with 40 bins gives
  // width 3, then 32 bins, and the axis grows to 96 totals.
  const int width = (span + maxBins - 1) / maxBins;
  // Every bin as wide as the rest: the axis runs on to the end of the last
  // one, as a narrower last bin would look like a dip at the top.
  const int count = (span + width - 1) / width;
  s.axisHigh = s.axisLow + count * width - 1;
  for (int low = s.axisLow; low <= s.axisHigh; low += width) s.bins.push_back({low, low + width - 1, 0});
  // The axis covers every total from lo to hi, so the index stays within the bins.
  for (const auto& [t, n] : totals) s.bins[static_cast<std::size_t>((t - s.axisLow) / width)].runs += static_cast<int>(n);
  return s;
}

}  // namespace tstres::report
