/*
 * Computes test statistics (means, deviations, reliability, item figures, norms) from runs fed in
 * one at a time, without holding the runs themselves. StatsBuilder::add sorts each run into a
 * group, keeps whole-number counts and sums, and writes a short record of it to the scratch log.
 * finish and normTables then take exact means from the counts, read the log once to add up
 * deviations from them, and turn the sums into figures. The figures cover only runs added before
 * the call, and a group's index ties its records to its pass.
 */
#include "item_stats.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "moments.h"
#include "report_figures.h"

namespace tstres::stats {
namespace {

using Group = StatsBuilder::Group;
using QuestionAcc = StatsBuilder::QuestionAcc;
using WholeRuns = StatsBuilder::WholeRuns;
using Counts = std::map<int, std::int64_t>;  // runs per total

// Equal times are not later, so among runs started at the same moment the one added last supplies
// the title and names.
bool later(const results::Timestamp& a, const results::Timestamp& b) { return a.unixCs > b.unixCs; }

std::int64_t countOf(const Counts& totals) {
  std::int64_t n = 0;
  for (const auto& [total, count] : totals) n += count;
  return n;
}

// The mean of whole numbers: their sum is exact, so this is the mean the
// values' own sum in any order gives.
double meanOf(std::int64_t sum, std::int64_t n) { return n == 0 ? 0 : static_cast<double>(sum) / static_cast<double>(n); }

double meanOf(const Counts& totals) {
  // Totals 10, 10 and 13 are held as {10: 2, 13: 1}: sum 33, count 3, mean 11. The total is
  // widened before multiplying so that the product cannot overflow int.
  std::int64_t sum = 0;
  for (const auto& [total, count] : totals) sum += std::int64_t{total} * count;
  return meanOf(sum, countOf(totals));
}

const Counts& totalsOf(const Group& g, int scale) {
  static const Counts none;
  const auto t = g.totals.find(scale);
  return t == g.totals.end() ? none : t->second;
}

bool shownScale(const Group& g, int scale) {
  // A scale counts as shown once a run has named it; scale 1 also does without a name when some
  // run matched one of its ranges.
  return g.scaleNames.contains(scale) || (scale == 1 && g.scale1Ranged);
}

// One run with a result as the scratch records give it back.
struct RecordedRun {
  std::size_t group = 0;
  std::map<int, int> totals;                // by scale
  std::vector<std::pair<int, int>> scored;  // (question, answer), in the order given
};

void record(std::string& out, std::size_t group, const std::map<int, int>& totals,
            const std::vector<std::pair<int, int>>& scored) {
  // readRecord takes the values back in this order and with these widths, as the record carries no
  // field tags: a change here must be made there too.
  putValue<std::uint32_t>(out, static_cast<std::uint32_t>(group));
  putValue<std::uint8_t>(out, static_cast<std::uint8_t>(totals.size()));
  for (const auto& [scale, total] : totals) {
    putValue<std::int32_t>(out, scale);
    putValue<std::int32_t>(out, total);
  }
  putValue<std::uint32_t>(out, static_cast<std::uint32_t>(scored.size()));
  for (const auto& [question, answer] : scored) {
    putValue<std::int32_t>(out, question);
    putValue<std::int32_t>(out, answer);
  }
}

void readRecord(ScratchReader& in, RecordedRun& run) {
  run.group = in.take<std::uint32_t>();
  run.totals.clear();
  for (auto n = in.take<std::uint8_t>(); n > 0; --n) {
    const int scale = in.take<std::int32_t>();
    run.totals[scale] = in.take<std::int32_t>();
  }
  run.scored.resize(in.take<std::uint32_t>());
  for (auto& [question, answer] : run.scored) {
    question = in.take<std::int32_t>();
    answer = in.take<std::int32_t>();
  }
}

// A sum of squared deviations from a mean known beforehand, added up in the
// order of the runs: the sample variance as moments.h's two passes give it.
struct Deviations {
  double mean = 0, sum = 0;
  void add(double v) { sum += (v - mean) * (v - mean); }
};

// Pearson's r as moments.h computes it, the means known beforehand.
struct Correlation {
  // Set by prepare together with mx and my; add does not count.
  std::int64_t n = 0;
  double mx = 0, my = 0, sxy = 0, sxx = 0, syy = 0;
  void add(double x, double y) {
    sxy += (x - mx) * (y - my);
    sxx += (x - mx) * (x - mx);
    syy += (y - my) * (y - my);
  }
  std::optional<double> value() const {
    if (n < 2 || sxx == 0 || syy == 0) return std::nullopt;
    return sxy / std::sqrt(sxx * syy);
  }
};

// What the second reading adds up for one shown scale of one group.
struct ScalePass {
  int scale = 0;
  std::int64_t n = 0;  // runs with a total
  double mean = 0;
  double squares = 0;                   // Σ (v - m)(v - m), the variance's
  std::array<double, 5> powers{};       // Σ pow(v - m, k), k = 2..4, the moments'
  std::map<int, Deviations> items;      // alpha: each question's points
  Deviations sums;                      // alpha: the run's sum of points
  std::map<int, Deviations> sumsWithout;  // alpha without a question
  std::map<int, Correlation> itemRest;  // by question
};

struct GroupPass {
  const Group* group = nullptr;
  const TestKey* key = nullptr;
  std::vector<ScalePass> scales;
};

// The means the second reading needs, from the counts and exact sums.
GroupPass prepare(const Group& g, const TestKey* key) {
  GroupPass pass{&g, key, {}};
  for (int scale = 1; scale <= 5; ++scale) {
    if (!shownScale(g, scale)) continue;
    ScalePass s;
    s.scale = scale;
    s.n = countOf(totalsOf(g, scale));
    s.mean = meanOf(totalsOf(g, scale));
    if (key) {
      std::map<int, std::int64_t> points;  // by question, over the whole runs
      std::int64_t all = 0;
      for (const auto& [qa, count] : g.whole.answers) {
        // Each chosen answer weighs by how often it was given: 2 points given 4 times add 8 to the
        // question's sum and to the sum of all.
        const std::int64_t p = key->points(qa.first, qa.second, scale);
        points[qa.first] += p * count;
        all += p * count;
      }
      for (const int q : g.whole.questions) {
        s.items[q].mean = meanOf(points[q], g.whole.runs);
        s.sumsWithout[q].mean = meanOf(all - points[q], g.whole.runs);
      }
      s.sums.mean = meanOf(all, g.whole.runs);
      for (const auto& [question, acc] : g.questions) {
        Correlation c;
        std::int64_t sx = 0, sy = 0;
        for (const auto& [answer, a] : acc.answers) {
          const auto t = a.onlyTotals.find(scale);
          if (t == a.onlyTotals.end()) continue;
          const std::int64_t p = key->points(question, answer, scale);
          // x is the question's points, y the run's total without them. For an answer worth 2
          // points in 3 runs whose totals sum to 30, sx grows by 6 and sy by 24.
          c.n += t->second.n;
          sx += p * t->second.n;
          sy += t->second.sum - p * t->second.n;
        }
        c.mx = meanOf(sx, c.n);
        c.my = meanOf(sy, c.n);
        // addRun looks questions up with at, which throws on a missing one. Each pair it adds was
        // counted in onlyTotals before, so every question it asks for has an entry here.
        if (c.n > 0) s.itemRest[question] = c;
      }
    }
    pass.scales.push_back(std::move(s));
  }
  return pass;
}

void addRun(GroupPass& pass, const RecordedRun& run) {
  const Group& g = *pass.group;
  std::map<int, int> scored, only;
  for (const auto& [question, answer] : run.scored) {
    // A question scored twice in a run keeps its first answer here, but its count of 2 bars it
    // from the correlations and the run from alpha.
    if (++scored[question] == 1) only[question] = answer;
  }
  // Tested against the final set of questions, so the runs taken here are those WholeRuns counted
  // and the means were formed over.
  const bool whole = pass.key && g.whole.whole(scored);
  for (ScalePass& s : pass.scales) {
    const auto total = run.totals.find(s.scale);
    if (total != run.totals.end()) {
      const double d = total->second - s.mean;
      s.squares += d * d;
      for (int k = 2; k <= 4; ++k) s.powers[static_cast<std::size_t>(k)] += std::pow(d, k);
    }
    if (!pass.key) continue;
    if (whole) {
      std::map<int, double> points;
      double sum = 0;
      for (const int q : g.whole.questions) {
        points[q] = pass.key->points(q, only.at(q), s.scale);
        sum += points[q];
      }
      s.sums.add(sum);
      // The run's sum must be complete before a question's share can be taken out of it, hence a
      // second loop.
      for (const int q : g.whole.questions) {
        s.items[q].add(points[q]);
        s.sumsWithout[q].add(sum - points[q]);
      }
    }
    if (total == run.totals.end()) continue;
    for (const auto& [question, count] : scored) {
      if (count != 1) continue;
      const double x = pass.key->points(question, only.at(question), s.scale);
      s.itemRest.at(question).add(x, total->second - x);
    }
  }
}

// Every group's pass over the runs' records, in the order the runs came.
void readRuns(const ScratchLog& log, std::vector<GroupPass>& byIndex) {
  ScratchReader in = log.reader();
  RecordedRun run;
  while (!in.atEnd()) {
    readRecord(in, run);
    // Position in byIndex is Group::index, the number add wrote into the record.
    addRun(byIndex.at(run.group), run);
  }
}

// Totals 10, 10 and 13 around mean 11 give squares 1 + 1 + 4 = 6 and variance 6 / 2 = 3; one run
// alone gives nothing.
std::optional<double> varianceOf(std::int64_t n, double squares) {
  if (n < 2) return std::nullopt;
  return squares / static_cast<double>(n - 1);
}

// Cronbach's alpha as moments.h's cronbachAlpha gives it, leaving out
// `skip` (0: none), from the sums of the second reading.
Alpha alphaOf(const WholeRuns& w, const ScalePass& s, int skip = 0) {
  // The search needs the questions in ascending order, which WholeRuns::add keeps. A question
  // outside the set removes nothing, and the result is the plain alpha.
  const bool skipped = std::binary_search(w.questions.begin(), w.questions.end(), skip);
  const std::size_t items = w.questions.size() - (skipped ? 1 : 0);
  // Three runs also guarantee that varianceOf has a value wherever it is dereferenced below.
  if (items == 0 || w.runs < 3) return {std::nullopt, "меньше трёх прохождений ответили на каждый вопрос по одному разу"};
  double itemVariances = 0;
  int varying = 0;
  for (const int q : w.questions) {
    if (q == skip) continue;
    const double v = *varianceOf(w.runs, s.items.at(q).sum);
    itemVariances += v;
    if (v > 0) ++varying;
  }
  // Two varying questions mean at least two items, so k - 1 is not zero.
  if (varying < 2) return {std::nullopt, "меньше двух вопросов дают разные баллы"};
  const double total = *varianceOf(w.runs, skipped ? s.sumsWithout.at(skip).sum : s.sums.sum);
  if (total == 0) return {std::nullopt, "суммы баллов не различаются"};
  const double k = static_cast<double>(items);
  // With 3 items whose variances sum to 2 and a total variance of 4: 3 / 2 * (1 - 2 / 4) = 0.75.
  return {k / (k - 1) * (1 - itemVariances / total), nullptr};
}

ScaleStats scaleStats(const Group& g, const ScalePass& pass, const TestKey* key, const std::string& keyWhyNot) {
  ScaleStats s;
  s.scale = pass.scale;
  const auto name = g.scaleNames.find(pass.scale);
  if (name != g.scaleNames.end()) s.name = name->second;
  const Counts& totals = totalsOf(g, pass.scale);
  s.n = static_cast<int>(pass.n);
  // The quartiles are dereferenced and begin() is read, which needs at least one total. Without
  // any, mean, median, min and max keep their initial values.
  if (!totals.empty()) {
    s.mean = pass.mean;
    s.median = report::quartiles(report::ValueCounts(totals.begin(), totals.end()))->median;
    s.min = totals.begin()->first;
    s.max = totals.rbegin()->first;
  }
  if (const auto v = varianceOf(pass.n, pass.squares)) s.sd = std::sqrt(*v);
  // G1 and G2 as moments.h defines them.
  const double n = static_cast<double>(pass.n);
  const double m2 = pass.n == 0 ? 0 : pass.powers[2] / n;
  // n - 2 divides here and n - 3 in the kurtosis, hence the minimum of 3 and 4 runs; with equal
  // totals m2 is 0 and neither is given.
  if (pass.n >= 3 && m2 != 0) s.skewness = std::sqrt(n * (n - 1)) / (n - 2) * (pass.powers[3] / n) / std::pow(m2, 1.5);
  if (pass.n >= 4 && m2 != 0) {
    const double g2 = (pass.powers[4] / n) / (m2 * m2);
    s.kurtosis = (n - 1) / ((n - 2) * (n - 3)) * ((n + 1) * g2 - 3 * (n - 1));
  }
  s.alphaN = static_cast<int>(g.whole.runs);
  if (!key) {
    s.alphaWhyNot = "баллы вопросов неизвестны: " + keyWhyNot;
  } else {
    const Alpha a = alphaOf(g.whole, pass);
    s.alpha = a.value;
    if (!a.value) {
      s.alphaWhyNot = std::string(a.whyNot) + " (по одному разу на все " + std::to_string(g.whole.questions.size()) +
                      " вопросов ответили " + std::to_string(g.whole.runs) + " из " + std::to_string(s.n) +
                      " прохождений)";
    }
  }
  // An sd of 10 with alpha 0.84 gives 10 * sqrt(0.16) = 4.
  if (s.alpha && s.sd) s.sem = *s.sd * std::sqrt(1 - *s.alpha);
  s.norms = normTable(totals, s.mean.value_or(0), s.sd);
  return s;
}

QuestionStats questionStats(const GroupPass& pass, int question, const std::vector<ScaleStats>& scales) {
  const Group& g = *pass.group;
  QuestionStats q;
  q.question = question;
  static const QuestionAcc none;
  const auto found = g.questions.find(question);
  const QuestionAcc& acc = found == g.questions.end() ? none : found->second;
  q.shown = static_cast<int>(acc.shown);
  // Rows run to the highest answer either the runs or the key knows, so unchosen answers show with
  // count 0: with 4 in the key and only 1 and 3 given, rows 2 and 4 are empty.
  int highest = acc.answers.empty() ? 0 : acc.answers.rbegin()->first;
  const KeyQuestion* kq = nullptr;
  if (pass.key) {
    const auto it = pass.key->questions.find(question);
    if (it != pass.key->questions.end()) {
      kq = &it->second;
      q.text = kq->text;
      highest = std::max(highest, static_cast<int>(kq->answers.size()));
    }
  }
  for (int a = 1; a <= highest; ++a) {
    const auto given = acc.answers.find(a);
    AnswerStats s;
    s.answer = a;
    if (given != acc.answers.end()) {
      s.label = given->second.label;
      s.count = static_cast<int>(given->second.count);
    }
    if (kq && a <= static_cast<int>(kq->answers.size())) s.label = kq->answers[static_cast<std::size_t>(a - 1)].label;
    // Taken of all answers given to the question, not of runs, so a run that answered twice weighs
    // twice.
    s.share = acc.given == 0 ? 0 : static_cast<double>(s.count) / static_cast<double>(acc.given);
    for (const ScaleStats& sc : scales) {
      std::optional<double> meanTotal;
      if (given != acc.answers.end()) {
        const auto t = given->second.chosenTotals.find(sc.scale);
        if (t != given->second.chosenTotals.end() && t->second.n > 0) meanTotal = meanOf(t->second.sum, t->second.n);
      }
      s.meanTotal[sc.scale] = meanTotal;
    }
    q.answers.push_back(std::move(s));
  }
  for (std::size_t i = 0; i < scales.size(); ++i) {
    const ScaleStats& sc = scales[i];
    // finishGroup made scales from pass.scales one for one, so the index fits both.
    const ScalePass& sp = pass.scales[i];
    std::optional<double> rest;
    if (pass.key) {
      if (const auto c = sp.itemRest.find(question); c != sp.itemRest.end()) rest = c->second.value();
    }
    q.itemRest[sc.scale] = rest;
    q.alphaIfDeleted[sc.scale] = pass.key && sc.alpha ? alphaOf(g.whole, sp, question).value : std::nullopt;
  }
  return q;
}

Flags flagsOf(const Group& g, const std::vector<QuestionStats>& questions) {
  Flags f;
  for (const QuestionStats& q : questions) {
    for (const AnswerStats& a : q.answers) {
      if (a.count == 0) f.unchosen.push_back({q.question, a.answer, 0});
      // 19 of 20 answers (0.95) is flagged, 18 of 19 is not. A question with a single answer is
      // left out, as its share would be 1 by nature.
      if (q.answers.size() >= 2 && a.share >= 0.95) f.dominant.push_back({q.question, a.answer, a.share});
    }
  }
  f.fastRuns = g.fastRuns;
  return f;
}

TestStats finishGroup(const GroupPass& pass, const std::string& keyWhyNot) {
  const Group& g = *pass.group;
  TestStats t{g.key, g.title, g.libraryPath, g.runs, {}, {}, {}, keyWhyNot};
  // Scales come first: questionStats reads their alpha to decide whether alpha without a question
  // is worked out.
  for (const ScalePass& s : pass.scales) t.scales.push_back(scaleStats(g, s, pass.key, keyWhyNot));
  std::set<int> asked;
  for (const auto& [n, q] : g.questions) asked.insert(n);
  if (pass.key) {
    for (const auto& [n, q] : pass.key->questions) asked.insert(n);
  }
  for (const int q : asked) t.questions.push_back(questionStats(pass, q, t.scales));
  t.flags = flagsOf(g, t.questions);
  return t;
}

// What the figures keep of one run's answers; the scored ones also go to
// the scratch records.
std::vector<std::pair<int, int>> addAnswers(Group& g, const results::RunRecord& run, const std::map<int, int>& totals) {
  std::map<int, int> scored, only;  // by question: scored answers, the first of them
  std::vector<std::pair<int, int>> inOrder;
  std::map<int, std::set<int>> chosen;
  for (const auto& a : run.answers) {
    QuestionAcc& q = g.questions[a.question];
    ++q.given;
    StatsBuilder::AnswerAcc& s = q.answers[a.answer];
    if (s.label.empty()) s.label = a.label;
    ++s.count;
    // A set, so an answer picked twice in one run brings the run's totals into its mean only once.
    chosen[a.question].insert(a.answer);
    if (!a.scored) continue;
    inOrder.emplace_back(a.question, a.answer);
    if (++scored[a.question] == 1) only[a.question] = a.answer;
  }
  for (const auto& [question, answers] : chosen) {
    QuestionAcc& q = g.questions[question];
    ++q.shown;
    for (const int a : answers) {
      for (const auto& [scale, total] : totals) q.answers[a].chosenTotals[scale].add(total);
    }
  }
  for (const auto& [question, count] : scored) {
    if (count != 1) continue;
    for (const auto& [scale, total] : totals) g.questions[question].answers[only[question]].onlyTotals[scale].add(total);
  }
  g.whole.add(scored, only);
  return inOrder;
}

}  // namespace

bool WholeRuns::whole(const std::map<int, int>& scored) const {
  // Comparing sizes is enough because add has put every question of a scored run into questions,
  // so an equal number means the same set.
  return scored.size() == questions.size() &&
         std::all_of(scored.begin(), scored.end(), [](const auto& c) { return c.second == 1; });
}

void WholeRuns::add(const std::map<int, int>& scored, const std::map<int, int>& only) {
  bool grew = false;
  for (const auto& [question, count] : scored) {
    const auto at = std::lower_bound(questions.begin(), questions.end(), question);
    if (at != questions.end() && *at == question) continue;
    questions.insert(at, question);
    grew = true;
  }
  if (grew) {
    // No earlier run had the new question, so none of them is whole any more and their counts are
    // dropped. After runs over {1, 2}, a run scoring 1, 2 and 3 once each leaves runs at 1:
    // itself.
    runs = 0;
    answers.clear();
  }
  if (!whole(scored)) return;
  ++runs;
  for (const auto& qa : only) ++answers[qa];
}

GroupKey groupOf(const results::RunHeader& h) {
  // Runs of one test drawn with 20 and with 30 random questions form separate groups; the count is
  // taken as 0 when the run was not randomised.
  return {h.librarySha256, h.testNumber, h.randomised ? h.randomCount : 0};
}

void StatsBuilder::add(const results::RunRecord& run) {
  const auto& h = run.header;
  auto [it, fresh] = groups_.try_emplace(groupOf(h));
  Group& g = it->second;
  // Numbered from 0 in order of first appearance; try_emplace has already made the group, hence
  // the - 1.
  if (fresh) g.index = groups_.size() - 1;
  if (fresh || !later(g.newest, h.startedAt)) {
    g.key = groupOf(h);
    g.title = h.testTitle;
    g.libraryPath = h.libraryPath;
    g.newest = h.startedAt;
  }
  ++g.runs;
  // A run without totals is counted in runs but leaves no record, so it has no part in what
  // follows.
  if (!run.end || run.end->totals.empty()) return;
  std::map<int, int> totals;  // by scale; the last, should a store repeat one
  for (const auto& t : run.end->totals) {
    totals[t.scale] = t.total;
    // Tracked per scale and apart from the title, since a newer run may come without a name for a
    // scale.
    const auto at = g.nameAt.find(t.scale);
    if (!t.name.empty() && (at == g.nameAt.end() || !later(at->second, h.startedAt))) {
      g.scaleNames[t.scale] = t.name;
      g.nameAt[t.scale] = h.startedAt;
    }
  }
  for (const auto& [scale, total] : totals) ++g.totals[scale][total];
  for (const auto& m : run.end->ranges) g.scale1Ranged = g.scale1Ranged || m.scale == 1;
  std::vector<std::pair<int, int>> scored;
  if (keepAnswers_) {
    const auto medianTime = report::median(report::answerTimes(run.answers));
    if (medianTime && *medianTime < 100) g.fastRuns.push_back(h.runId);
    scored = addAnswers(g, run, totals);
  }
  record(runs_.pending(), g.index, totals, scored);
  runs_.written();
}

std::map<GroupKey, std::map<int, std::vector<NormRow>>> StatsBuilder::normTables() const {
  std::vector<GroupPass> passes(groups_.size());
  // No key is passed: norms rest on totals alone, so the alpha and item work is left out.
  for (const auto& [key, g] : groups_) passes[g.index] = prepare(g, nullptr);
  readRuns(runs_, passes);
  std::map<GroupKey, std::map<int, std::vector<NormRow>>> tables;
  for (const GroupPass& pass : passes) {
    for (const ScalePass& s : pass.scales) {
      const auto v = varianceOf(s.n, s.squares);
      const std::optional<double> sd = v ? std::optional(std::sqrt(*v)) : std::nullopt;
      tables[pass.group->key][s.scale] = normTable(totalsOf(*pass.group, s.scale), s.mean, sd);
    }
  }
  return tables;
}

std::vector<TestStats> StatsBuilder::finish(KeySource& keys) const {
  std::vector<GroupPass> passes(groups_.size());
  std::vector<std::string> whyNot(groups_.size());
  for (const auto& [key, g] : groups_) {
    const KeyLookup& lookup = keys.find(g.libraryPath, g.key.librarySha256, g.key.testNumber);
    // The pass keeps a pointer into what find returned, so that lookup must stay in place through
    // the later finds and until finishGroup is done.
    passes[g.index] = prepare(g, lookup.key ? &*lookup.key : nullptr);
    whyNot[g.index] = lookup.whyNot;
  }
  readRuns(runs_, passes);
  std::vector<TestStats> out;
  for (std::size_t i = 0; i < passes.size(); ++i) out.push_back(finishGroup(passes[i], whyNot[i]));
  std::stable_sort(out.begin(), out.end(), [](const TestStats& a, const TestStats& b) {
    return std::tie(a.title, a.key) < std::tie(b.title, b.key);
  });
  return out;
}

}  // namespace tstres::stats
