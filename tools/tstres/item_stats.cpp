#include "item_stats.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "moments.h"
#include "report_figures.h"

namespace tstres::stats {
namespace {

using Run = StatsBuilder::Run;
using Group = StatsBuilder::Group;

bool later(const results::Timestamp& a, const results::Timestamp& b) { return a.unixCs > b.unixCs; }

// How often each question was answered with a scored answer in the run.
std::map<int, int> scoredCounts(const Run& run) {
  std::map<int, int> counts;
  for (const auto& a : run.answers) {
    if (a.scored) ++counts[a.question];
  }
  return counts;
}

// The answer a run gave to a question it answered once, scored.
int onlyAnswer(const Run& run, int question) {
  for (const auto& a : run.answers) {
    if (a.scored && a.question == question) return a.answer;
  }
  return 0;
}

std::vector<double> asDoubles(const std::vector<int>& v) { return {v.begin(), v.end()}; }

// The questions every run's scored answers touched, and the runs that
// answered each of them exactly once.
struct AlphaRuns {
  std::vector<int> questions;
  std::vector<const Run*> runs;
};

AlphaRuns alphaRuns(const Group& g) {
  std::set<int> all;
  for (const Run& r : g.withResult) {
    for (const auto& a : r.answers) {
      if (a.scored) all.insert(a.question);
    }
  }
  AlphaRuns out{{all.begin(), all.end()}, {}};
  for (const Run& r : g.withResult) {
    const auto counts = scoredCounts(r);
    const bool whole = counts.size() == all.size() &&
                       std::all_of(counts.begin(), counts.end(), [](const auto& c) { return c.second == 1; });
    if (whole) out.runs.push_back(&r);
  }
  return out;
}

// items[i][r]: question i's points on the scale in alpha run r, leaving out `skip`.
std::vector<std::vector<double>> itemScores(const AlphaRuns& ar, const TestKey& key, int scale, int skip = 0) {
  std::vector<std::vector<double>> items;
  for (const int q : ar.questions) {
    if (q == skip) continue;
    std::vector<double> scores;
    for (const Run* r : ar.runs) scores.push_back(key.points(q, onlyAnswer(*r, q), scale));
    items.push_back(std::move(scores));
  }
  return items;
}

std::vector<int> totalsOf(const Group& g, int scale) {
  std::vector<int> totals;
  for (const Run& r : g.withResult) {
    const auto t = r.totals.find(scale);
    if (t != r.totals.end()) totals.push_back(t->second);
  }
  return totals;
}

ScaleStats scaleStats(const Group& g, int scale, const TestKey* key, const std::string& keyWhyNot,
                      const AlphaRuns& ar) {
  ScaleStats s;
  s.scale = scale;
  const auto name = g.scaleNames.find(scale);
  if (name != g.scaleNames.end()) s.name = name->second;
  const auto totals = totalsOf(g, scale);
  const auto x = asDoubles(totals);
  s.n = static_cast<int>(x.size());
  if (!x.empty()) {
    s.mean = mean(x);
    s.median = report::median(x);
    s.min = *std::min_element(x.begin(), x.end());
    s.max = *std::max_element(x.begin(), x.end());
  }
  s.sd = standardDeviation(x);
  s.skewness = skewness(x);
  s.kurtosis = kurtosis(x);
  s.alphaN = static_cast<int>(ar.runs.size());
  if (!key) {
    s.alphaWhyNot = "баллы вопросов неизвестны: " + keyWhyNot;
  } else {
    const Alpha a = cronbachAlpha(itemScores(ar, *key, scale));
    s.alpha = a.value;
    if (!a.value) {
      s.alphaWhyNot = std::string(a.whyNot) + " (по одному разу на все " + std::to_string(ar.questions.size()) +
                      " вопросов ответили " + std::to_string(ar.runs.size()) + " из " + std::to_string(s.n) +
                      " прохождений)";
    }
  }
  if (s.alpha && s.sd) s.sem = *s.sd * std::sqrt(1 - *s.alpha);
  s.norms = normTable(totals, s.mean.value_or(0), s.sd);
  return s;
}

// The item score and the rest of the total, over the runs that answered the question once.
std::optional<double> itemRest(const Group& g, int question, int scale, const TestKey& key) {
  std::vector<double> item, rest;
  for (const Run& r : g.withResult) {
    const auto counts = scoredCounts(r);
    const auto c = counts.find(question);
    const auto t = r.totals.find(scale);
    if (c == counts.end() || c->second != 1 || t == r.totals.end()) continue;
    const double score = key.points(question, onlyAnswer(r, question), scale);
    item.push_back(score);
    rest.push_back(t->second - score);
  }
  return correlation(item, rest);
}

QuestionStats questionStats(const Group& g, int question, const std::vector<ScaleStats>& scales,
                            const TestKey* key, const AlphaRuns& ar) {
  QuestionStats q;
  q.question = question;
  std::map<int, AnswerStats> byAnswer;
  std::map<int, std::map<int, std::vector<double>>> chosenTotals;  // answer, scale
  int given = 0;
  for (const Run& r : g.withResult) {
    std::set<int> chosen;
    for (const auto& a : r.answers) {
      if (a.question != question) continue;
      ++given;
      AnswerStats& s = byAnswer[a.answer];
      if (s.label.empty()) s.label = a.label;
      ++s.count;
      chosen.insert(a.answer);
    }
    if (!chosen.empty()) ++q.shown;
    for (const int a : chosen) {
      for (const auto& [scale, total] : r.totals) chosenTotals[a][scale].push_back(total);
    }
  }
  int highest = byAnswer.empty() ? 0 : byAnswer.rbegin()->first;
  const KeyQuestion* kq = nullptr;
  if (key) {
    const auto it = key->questions.find(question);
    if (it != key->questions.end()) {
      kq = &it->second;
      q.text = kq->text;
      highest = std::max(highest, static_cast<int>(kq->answers.size()));
    }
  }
  for (int a = 1; a <= highest; ++a) {
    AnswerStats s = byAnswer.contains(a) ? byAnswer[a] : AnswerStats{};
    s.answer = a;
    if (kq && a <= static_cast<int>(kq->answers.size())) s.label = kq->answers[static_cast<std::size_t>(a - 1)].label;
    s.share = given == 0 ? 0 : static_cast<double>(s.count) / given;
    for (const ScaleStats& sc : scales) {
      const auto& totals = chosenTotals[a][sc.scale];
      s.meanTotal[sc.scale] = totals.empty() ? std::nullopt : std::optional<double>(mean(totals));
    }
    q.answers.push_back(std::move(s));
  }
  for (const ScaleStats& sc : scales) {
    q.itemRest[sc.scale] = key ? itemRest(g, question, sc.scale, *key) : std::nullopt;
    q.alphaIfDeleted[sc.scale] =
        key && sc.alpha ? cronbachAlpha(itemScores(ar, *key, sc.scale, question)).value : std::nullopt;
  }
  return q;
}

Flags flagsOf(const Group& g, const std::vector<QuestionStats>& questions) {
  Flags f;
  for (const QuestionStats& q : questions) {
    for (const AnswerStats& a : q.answers) {
      if (a.count == 0) f.unchosen.push_back({q.question, a.answer, 0});
      if (q.answers.size() >= 2 && a.share >= 0.95) f.dominant.push_back({q.question, a.answer, a.share});
    }
  }
  for (const Run& r : g.withResult) {
    if (r.medianTimeCs && *r.medianTimeCs < 100) f.fastRuns.push_back(r.runId);
  }
  return f;
}

bool shownScale(const Group& g, int scale) {
  return g.scaleNames.contains(scale) || (scale == 1 && g.scale1Ranged);
}

TestStats finishGroup(const Group& g, KeySource& keys) {
  TestStats t{g.key, g.title, g.libraryPath, g.runs, {}, {}, {}, ""};
  const KeyLookup& lookup = keys.find(g.libraryPath, g.key.librarySha256, g.key.testNumber);
  const TestKey* key = lookup.key ? &*lookup.key : nullptr;
  t.keyWhyNot = lookup.whyNot;
  const AlphaRuns ar = alphaRuns(g);
  for (int scale = 1; scale <= 5; ++scale) {
    if (shownScale(g, scale)) t.scales.push_back(scaleStats(g, scale, key, lookup.whyNot, ar));
  }
  std::set<int> asked;
  for (const Run& r : g.withResult) {
    for (const auto& a : r.answers) asked.insert(a.question);
  }
  if (key) {
    for (const auto& [n, q] : key->questions) asked.insert(n);
  }
  for (const int q : asked) t.questions.push_back(questionStats(g, q, t.scales, key, ar));
  t.flags = flagsOf(g, t.questions);
  return t;
}

}  // namespace

GroupKey groupOf(const results::RunHeader& h) {
  return {h.librarySha256, h.testNumber, h.randomised ? h.randomCount : 0};
}

void StatsBuilder::add(const results::RunRecord& run) {
  const auto& h = run.header;
  auto [it, fresh] = groups_.try_emplace(groupOf(h));
  Group& g = it->second;
  if (fresh || !later(g.newest, h.startedAt)) {
    g.key = groupOf(h);
    g.title = h.testTitle;
    g.libraryPath = h.libraryPath;
    g.newest = h.startedAt;
  }
  ++g.runs;
  if (!run.end || run.end->totals.empty()) return;
  Run r{h.runId, {}, {}, keepAnswers_ ? report::median(report::answerTimes(run.answers)) : std::nullopt};
  for (const auto& t : run.end->totals) {
    r.totals[t.scale] = t.total;
    const auto at = g.nameAt.find(t.scale);
    if (!t.name.empty() && (at == g.nameAt.end() || !later(at->second, h.startedAt))) {
      g.scaleNames[t.scale] = t.name;
      g.nameAt[t.scale] = h.startedAt;
    }
  }
  for (const auto& m : run.end->ranges) g.scale1Ranged = g.scale1Ranged || m.scale == 1;
  if (keepAnswers_) {
    for (const auto& a : run.answers) r.answers.push_back({a.question, a.answer, a.scored, a.label});
  }
  g.withResult.push_back(std::move(r));
}

std::map<GroupKey, std::map<int, std::vector<NormRow>>> StatsBuilder::normTables() const {
  std::map<GroupKey, std::map<int, std::vector<NormRow>>> tables;
  for (const auto& [key, g] : groups_) {
    for (int scale = 1; scale <= 5; ++scale) {
      if (!shownScale(g, scale)) continue;
      const auto totals = totalsOf(g, scale);
      const auto x = asDoubles(totals);
      tables[key][scale] = normTable(totals, mean(x), standardDeviation(x));
    }
  }
  return tables;
}

std::vector<TestStats> StatsBuilder::finish(KeySource& keys) const {
  std::vector<TestStats> out;
  for (const auto& [key, g] : groups_) out.push_back(finishGroup(g, keys));
  std::stable_sort(out.begin(), out.end(), [](const TestStats& a, const TestStats& b) {
    return std::tie(a.title, a.key) < std::tie(b.title, b.key);
  });
  return out;
}

}  // namespace tstres::stats
