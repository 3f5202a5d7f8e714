#include "report_figures.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tstres::report {
namespace {

double atRank(const std::vector<double>& sorted, double p) {
  const double rank = static_cast<double>(sorted.size() - 1) * p;
  const auto below = static_cast<std::size_t>(std::floor(rank));
  const double fraction = rank - static_cast<double>(below);
  if (below + 1 >= sorted.size()) return sorted.back();
  return sorted[below] + (sorted[below + 1] - sorted[below]) * fraction;
}

std::vector<const results::AnswerRecord*> inOrderGiven(const std::vector<results::AnswerRecord>& answers) {
  std::vector<const results::AnswerRecord*> inOrder;
  for (const auto& a : answers) inOrder.push_back(&a);
  std::stable_sort(inOrder.begin(), inOrder.end(), [](auto* a, auto* b) { return a->seq < b->seq; });
  return inOrder;
}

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

std::optional<double> median(std::vector<double> values) {
  const auto q = quartiles(std::move(values));
  if (!q) return std::nullopt;
  return q->median;
}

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
  const int randomCount = h.randomised ? h.randomCount : 0;
  auto [it, fresh] = tests_.try_emplace({h.librarySha256, h.testNumber, randomCount});
  TestAcc& acc = it->second;
  TestFigures& f = acc.head;
  if (fresh) {
    f.librarySha256 = h.librarySha256;
    f.testNumber = h.testNumber;
    f.randomCount = randomCount;
    f.firstStart = f.lastStart = h.startedAt;
  }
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
  for (std::size_t i = 0; i < inOrder.size(); ++i) {
    QuestionAcc& q = acc.questions[inOrder[i]->question];
    ChoiceCount& c = q.choices[inOrder[i]->answer];
    if (c.label.empty()) c.label = inOrder[i]->label;
    ++c.count;
    q.times.push_back(times[i]);
  }

  RunRow row{h.runId, h.startedAt, std::nullopt, h.respondent, h.login, randomCount, h.timeLimitS, std::nullopt, {}};
  row.recordedBy = h.recordedBy;
  if (!run.end) {
    ++f.unfinished;
    acc.rowTotals.emplace_back();
  } else {
    row.end = *run.end;
    row.end->resultLines.clear();
    row.end->ranges.clear();
    addEnd(acc, run);
    if (run.end->ending != results::Ending::Interrupted) {
      row.durationCs = static_cast<double>(run.end->endedAt.unixCs - h.startedAt.unixCs);
      acc.durations.push_back(*row.durationCs);
    }
    acc.rowTotals.push_back(run.end->totals);
  }
  acc.rows.push_back(std::move(row));
}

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
    if (!t.name.empty() && (s.name.empty() || !later(s.nameAt, run.header.startedAt))) {
      s.name = t.name;
      s.nameAt = run.header.startedAt;
    }
    s.totals.push_back(t.total);
    bool matched = false;
    for (const results::MatchedRange& m : end.ranges) {
      if (m.scale != t.scale) continue;
      matched = true;
      auto [b, fresh] = s.bands.try_emplace(m.range, Band{m.range, m.low, m.high, m.text, 0});
      ++b->second.runs;
    }
    if (!matched) ++s.inNoRange;
  }
}

TestFigures FigureBuilder::finishTest(const TestAcc& acc) {
  TestFigures f = acc.head;
  f.durationCs = quartiles(acc.durations);
  std::vector<int> shownScales;
  for (const auto& [number, s] : acc.scales) {
    if (!shown(number, s.name, !s.bands.empty())) continue;
    std::vector<Band> bands;
    for (const auto& [r, b] : s.bands) bands.push_back(b);
    f.scales.push_back(scaleFigures(number, s.name, s.totals, std::move(bands), s.inNoRange));
    shownScales.push_back(number);
  }
  for (const auto& [number, q] : acc.questions) {
    QuestionFigures out{number, 0, {}, median(q.times)};
    const int highest = q.choices.rbegin()->first;
    for (int a = 1; a <= highest; ++a) {
      const auto c = q.choices.find(a);
      out.choices.push_back(c == q.choices.end() ? AnswerChoice{a, "", 0}
                                                 : AnswerChoice{a, c->second.label, c->second.count});
    }
    // Answer 0 (Enter on a question without answers) counts, without a bar.
    for (const auto& [a, c] : q.choices) out.answers += c.count;
    f.questions.push_back(std::move(out));
  }
  f.runList = acc.rows;
  for (std::size_t i = 0; i < f.runList.size(); ++i) {
    for (const int s : shownScales) {
      std::optional<int> total;
      for (const auto& t : acc.rowTotals[i]) {
        if (t.scale == s) total = t.total;
      }
      f.runList[i].totals.push_back(total);
    }
  }
  std::stable_sort(f.runList.begin(), f.runList.end(), [](const RunRow& a, const RunRow& b) {
    if (a.startedAt.unixCs != b.startedAt.unixCs) return a.startedAt.unixCs > b.startedAt.unixCs;
    return a.runId > b.runId;
  });
  return f;
}

std::vector<TestFigures> FigureBuilder::finish() const {
  std::vector<TestFigures> out;
  for (const auto& [key, acc] : tests_) out.push_back(finishTest(acc));
  std::stable_sort(out.begin(), out.end(), [](const TestFigures& a, const TestFigures& b) {
    return std::tie(a.title, a.librarySha256, a.testNumber, a.randomCount) <
           std::tie(b.title, b.librarySha256, b.testNumber, b.randomCount);
  });
  return out;
}

ScaleFigures scaleFigures(int scale, const std::string& name, const std::vector<int>& totals,
                          std::vector<Band> bands, int inNoRange, int maxBins) {
  ScaleFigures s{scale, name, static_cast<int>(totals.size()), 0, 0, {}, std::move(bands), inNoRange};
  if (totals.empty()) return s;
  const auto [lo, hi] = std::minmax_element(totals.begin(), totals.end());
  const int reach = std::max(5, *hi - *lo);
  s.axisLow = *lo;
  s.axisHigh = *hi;
  for (const Band& b : s.bands) {
    s.axisLow = std::min(s.axisLow, std::max(b.low, *lo - reach));
    s.axisHigh = std::max(s.axisHigh, std::min(b.high, *hi + reach));
  }
  const int span = s.axisHigh - s.axisLow + 1;
  const int width = (span + maxBins - 1) / maxBins;
  // Every bin as wide as the rest: the axis runs on to the end of the last
  // one, as a narrower last bin would look like a dip at the top.
  const int count = (span + width - 1) / width;
  s.axisHigh = s.axisLow + count * width - 1;
  for (int low = s.axisLow; low <= s.axisHigh; low += width) s.bins.push_back({low, low + width - 1, 0});
  for (const int t : totals) ++s.bins[static_cast<std::size_t>((t - s.axisLow) / width)].runs;
  return s;
}

}  // namespace tstres::report
