/*
 * Looks for what is wrong or odd in the tests of a library. The library is scanned as the program
 * would load it and split into entries, and each listed, complete body is checked by one of two
 * workers. A body has its records checked first and is then built into a TestStructure, on which
 * Checker examines questions, paths and the totals of each scale, the scales in parallel. Findings
 * carry a question, answer, scale or body offset, and checkLibrary gathers them in entry order, so
 * the report does not depend on which thread ends first.
 */
#include "checker.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <functional>
#include <future>
#include <map>

#include "answer_list.h"
#include "body_records.h"
#include "kit/cp866.h"
#include "library/test_builder.h"
#include "library/test_image.h"
#include "library/work_buffer.h"
#include "library_entries.h"
#include "listing.h"
#include "random_totals.h"
#include "record_checks.h"
#include "run_graph.h"
#include "shortest_paths.h"

namespace tstbib {
namespace {

using library::TestStructure;

// One search per scale, kept across the tests of a library.
using Searches = std::array<PathSearch, library::ScaleCount>;

constexpr std::size_t ShownIntervals = 6;  // intervals of totals written out

// An example search may cost a fixed multiple of reading its test, so that
// the check stays a multiple of the scan and build whatever the branches;
// a test of a few questions may go on until a loop of one point has wrapped
// (65,536 steps), which costs little there.
SearchBound searchBound(std::size_t bodyBytes, int questions) {
  // With 5 questions there are 6 rows, and the wrap allowance is 65536 * 24 * 6 = 9,437,184, far
  // above the 120,000 that a body of 1,000 bytes earns.
  constexpr std::uint64_t WorkPerByte = 120, FewQuestions = 8, WorkPerStepAndRow = 24;
  const auto rows = static_cast<std::uint64_t>(questions) + 1;
  // Eight questions give 9 rows and still get the allowance; from nine questions on it is 0 and
  // the body's size alone decides.
  const std::uint64_t wrap = rows <= FewQuestions + 1 ? 65536 * WorkPerStepAndRow * rows : 0;
  return {std::max(WorkPerByte * bodyBytes, wrap), 1'000'000};
}

using Intervals = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// Per scale, where each range the structure keeps was written, as the
// builder files them: a scale record starts its list again.
using RangeOffsets = std::array<std::vector<std::size_t>, library::ScaleCount>;

// An index into one of these lists has to mean the same range as in the built structure, so the
// scale switching, the clearing and the MaxRanges limit here must follow the builder.
RangeOffsets rangeOffsets(std::span<const kit::Byte> body) {
  RangeOffsets at;
  // Ranges written before any scale record belong to scale 1.
  int scale = 1;
  for (const BodyRecord& r : splitBody(body)) {
    if (r.cut) break;
    const bool known = scale >= 1 && scale <= static_cast<int>(library::ScaleCount);
    if (r.code == library::record::Scale) {
      scale = r.count;
      // A second record for the same scale drops the offsets gathered so far, or later ranges
      // would be matched to the wrong statements.
      if (scale >= 1 && scale <= static_cast<int>(library::ScaleCount)) at[scale - 1].clear();
    } else if (r.code == library::record::Range && known && at[scale - 1].size() < library::MaxRanges) {
      at[scale - 1].push_back(r.offset);
    }
  }
  return at;
}

// What the answer bar shows of a label: its first characters.
constexpr std::size_t ShownLabel = 9;

// Totals against the ranges of one scale: those in no range, those in several.
struct Coverage {
  // Ascending intervals with both ends included, holding just totals that a run can end with.
  Intervals gaps, overlaps;
  std::vector<std::uint8_t> cover;  // [total]: ranges it falls in, 2 for two or more
};

std::string plural(std::size_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string joined(const std::vector<int>& v, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + std::to_string(v[i]);
  return out;
}

// Scale 1 counts even without a name; the others need one.
bool takesPart(const TestStructure& t, int s) { return s == 1 || !t.scale(s).name.empty(); }

std::string scaleName(const TestStructure& t, int s) {
  const kit::Text& name = t.scale(s).name;
  return "scale " + std::to_string(s) + (name.empty() ? "" : " \"" + kit::cp866::toUtf8(name) + "\"");
}

// Checks one built test and appends to the caller's list. It keeps references to the test,
// options, searches and list, which must all outlive it. Work on the calling thread writes to
// out_, while the scale tasks each fill a list of their own.
class Checker {
 public:
  Checker(const TestStructure& test, std::span<const kit::Byte> body, const CheckOptions& options,
          Searches& searches, std::vector<Finding>& out)
      : test_(test),
        bodyBytes_(body.size()),
        rangesAt_(rangeOffsets(body)),
        options_(options),
        searches_(searches),
        out_(out),
        graph_(test) {}

  void run(bool endMarkMissing) {
    // Without questions there are no paths or totals to examine, so this one finding stands alone.
    if (test_.questionCount == 0) {
      add("the test has no questions");
      return;
    }
    questions(endMarkMissing);
    scalesLeftOut();
    paths();
    // The scales apart from one another, each on its own copy of the graph
    // and its own search, and at once: the example searches take most of a
    // check.
    std::vector<std::future<std::vector<Finding>>> scales;
    for (int s = 1; s <= static_cast<int>(library::ScaleCount); ++s) {
      if (takesPart(test_, s)) scales.push_back(std::async(std::launch::async, [this, s] { return scale(s); }));
    }
    // Collected in the order of launch, so findings come out by scale number whichever task ends
    // first. An exception thrown in a task comes out of get().
    for (auto& found : scales) {
      for (Finding& f : found.get()) out_.push_back(std::move(f));
    }
  }

 private:
  // Runs on several threads at once. The one shared thing it changes is searches_[s - 1], which no
  // other scale of this test touches, so no lock is needed.
  std::vector<Finding> scale(int s) const {
    std::vector<Finding> out;
    RunGraph graph = graph_;
    // The copy gets the points of this scale, and the totals and the path search below both work
    // on these weights. Weighing graph_ itself would mix up the scales.
    graph.weigh(s);
    const OrderedTotals totals = orderedTotals(graph);
    for (const auto& part : totals.growingLoops) {
      addTo(out, scaleName(test_, s) + ": the loop through " + questionsPhrase(part) +
                     " can add points without bound; totals wrap at 65536", s);
    }
    // Without ranges every total would count as a gap. The growing loops above are reported all
    // the same.
    if (test_.scale(s).rangeCount == 0) return out;
    const Coverage c = coverage(s, totals.atEnd);
    unshownRanges(out, s, totals.atEnd);
    // At most two totals are searched for, the smallest gap and the smallest overlap: with gaps
    // 3-5 and 9 and overlap 12, these are 3 and 12. They are the same totals that report asks an
    // example for.
    std::vector<std::uint16_t> targets;
    for (const Intervals* list : {&c.gaps, &c.overlaps})
      if (!list->empty()) targets.push_back(list->front().first);
    const FoundPaths found = searches_[s - 1].find(graph, targets, searchBound(bodyBytes_, test_.questionCount));
    const auto& paths = found.paths;
    // With no loop that adds points, which totals need the sum to wrap.
    std::optional<TotalSet> beforeWrap;
    // Left empty when a loop adds points; report then gets a null pointer and says nothing of
    // wrapping.
    if (totals.growingLoops.empty()) beforeWrap = orderedTotals(graph, false).atEnd;
    report(out, s, c, "", beforeWrap ? &*beforeWrap : nullptr, [&](std::uint16_t smallest) -> std::string {
      // A missing path has two meanings: if the search hit its bound, an example may still exist,
      // and if it did not, no run ends with this total.
      const auto it = paths.find(smallest);
      if (it == paths.end() && found.bounded) return std::string("; no example within the bound");
      if (it == paths.end()) return "; no run ends with " + std::to_string(smallest);
      return "; e.g. --answers " + formatAnswers(it->second.answers) + " ends with " + std::to_string(smallest) +
             (it->second.wraps ? " (its sum passes 65535 and wraps)" : "");
    });
    if (options_.randomRun) randomRun(out, s, *options_.randomRun);
    return out;
  }

  // Ranges no run ends in: their text is never shown. One line a scale, at
  // the range's own statement when it is one.
  void unshownRanges(std::vector<Finding>& out, int s, const TotalSet& atEnd) const {
    const library::ScaleRecord& scale = test_.scale(s);
    std::vector<int> never;
    for (int r = 0; r < scale.rangeCount; ++r) {
      const library::ScaleRange& range = scale.ranges[r];
      if (range.low > range.high) continue;  // an empty range has its own warning
      // With end totals 0, 4 and 8, the range 5-7 finds 8 as the next one, which lies above 7, so
      // no run ends in it.
      const auto first = atEnd.next(range.low);
      if (!first || *first > range.high) never.push_back(r + 1);
    }
    if (never.empty()) return;
    std::optional<std::uint16_t> highest;
    // The totals come in ascending order, so the last one kept is the highest.
    atEnd.forEach([&](std::uint16_t t) { highest = t; });
    const bool one = never.size() == 1;
    std::string text = scaleName(test_, s) + ": ";
    if (one) {
      const library::ScaleRange& range = scale.ranges[never[0] - 1];
      text += "range " + std::to_string(never[0]) + " (" + std::to_string(range.low) + "-" + std::to_string(range.high) +
              ") is never shown: no run ends with a total in it";
    } else {
      // Cuts off "questions ", ten characters. At least two numbers are left here, so the phrase
      // is in the plural: 2, 3 and 5 give "2-3 and 5".
      text += "ranges " + questionsPhrase(never).substr(10) + " are never shown: no run ends with a total in them";
    }
    if (highest) text += " (the highest total a run ends with is " + std::to_string(*highest) + ")";
    Finding f{std::move(text), 0, 0, s, std::nullopt};
    // Several ranges share one line and so get no offset; the finding is then placed by its scale
    // number.
    if (one && static_cast<std::size_t>(never[0]) <= rangesAt_[s - 1].size()) f.offset = rangesAt_[s - 1][never[0] - 1];
    out.push_back(std::move(f));
  }

  // For the scale tasks, which must not touch the shared out_.
  static void addTo(std::vector<Finding>& out, std::string text, int scale) {
    out.push_back(Finding{std::move(text), 0, 0, scale, std::nullopt});
  }

  // Appends to out_ directly, so it is used just on the calling thread, before the scale tasks are
  // started. A 0 means that the finding has no such number.
  void add(std::string text, int question = 0, int answer = 0, int scale = 0) {
    out_.push_back(Finding{std::move(text), question, answer, scale, std::nullopt});
  }
  void warn(int question, int answer, const std::string& text) {
    add("question " + std::to_string(question) + ", answer " + std::to_string(answer) + text, question, answer);
  }

  void questions(bool endMarkMissing) {
    const int n = test_.questionCount;
    for (int q = 1; q <= n; ++q) {
      const library::QuestionRecord& rec = test_.question(q);
      if (rec.answerCount == 0)
        add("question " + std::to_string(q) + " has no answers; Enter there ends the run (answer 0 in --answers)", q);
      // Spaces and carriage returns alone count as no text.
      if (rec.text.find_first_not_of(" \r") == kit::Text::npos)
        add("question " + std::to_string(q) + " has no text; the respondent sees only its answers", q);
      labelsAlike(q, rec);
      std::map<kit::Byte, int> keys;
      for (int a = 1; a <= rec.answerCount; ++a) {
        const int s = rec.scaleOf[a - 1];
        if (s > static_cast<int>(library::ScaleCount))
          warn(q, a, " scores on scale " + std::to_string(s) + "; there are scales 1..5");
        else if (s > 1 && rec.points[a - 1] > 0 && !takesPart(test_, s))
          warn(q, a, " scores on scale " + std::to_string(s) + ", which has no name; the result leaves it out");
        const int next = rec.next[a - 1];
        // When the end mark is missing, the last question's answers may lead one past the end
        // without a warning of their own: with 10 questions, 11 passes here and 12 is reported.
        const bool lastWithoutEnd = endMarkMissing && q == n && next == n + 1;
        if (next != library::EndOfTest && (next < 1 || next > n) && !lastWithoutEnd)
          warn(q, a, " leads to question " + std::to_string(next) + ", which does not exist; the run ends there");
        // The first answer with a key stays in the map, so if answers 1, 3 and 4 share one, both 3
        // and 4 are reported against 1.
        const auto [it, fresh] = keys.try_emplace(rec.answers[a - 1].key, a);
        if (!fresh) {
          warn(q, a, " has the key of answer " + std::to_string(it->second) + " (\"" +
                      kit::cp866::toUtf8(kit::Text(1, static_cast<char>(rec.answers[a - 1].key))) +
                      "\"); that key chooses answer " + std::to_string(it->second));
        }
      }
    }
  }

  // Answers the bar shows alike once their labels are cut to its width.
  void labelsAlike(int q, const library::QuestionRecord& rec) {
    // Grouped by the cut label, so the findings come in the order of the label bytes and not of
    // the answers.
    std::map<kit::Text, std::vector<int>> shown;
    // Labels are still CP866 here, one byte a character, so substr cuts by characters. Converting
    // to UTF-8 first would cut Cyrillic labels too short.
    for (int a = 1; a <= rec.answerCount; ++a) shown[rec.answers[a - 1].label.substr(0, ShownLabel)].push_back(a);
    for (const auto& [label, answers] : shown) {
      if (answers.size() < 2) continue;
      add("question " + std::to_string(q) + ": the answer bar shows answers " + questionsPhrase(answers).substr(10) +
              " alike, as \"" + kit::cp866::toUtf8(label) + "\" (it shows " + std::to_string(ShownLabel) +
              " characters of a label)",
          q);
    }
  }

  void scalesLeftOut() {
    // Starts at 2 because scale 1 takes part with or without a name.
    for (int s = 2; s <= static_cast<int>(library::ScaleCount); ++s) {
      if (!takesPart(test_, s) && test_.scale(s).rangeCount > 0)
        add("scale " + std::to_string(s) + " has ranges but no name; the result leaves it out", 0, 0, s);
    }
  }

  void paths() {
    const auto reached = graph_.reachable();
    const auto ends = graph_.reachesEnd();
    std::vector<int> never, stuck;
    for (int q = 1; q <= test_.questionCount; ++q) {
      // A question that is not reached is left out of the stuck list, so it is named in one
      // finding and not in two.
      if (!reached[q]) never.push_back(q);
      else if (!ends[q]) stuck.push_back(q);
    }
    // A single question gives the finding a place to point at; several leave it at 0.
    if (!never.empty()) add("no path reaches " + questionsPhrase(never), never.size() == 1 ? never[0] : 0);
    if (!stuck.empty()) add("from " + questionsPhrase(stuck) + " no path reaches the end", stuck.size() == 1 ? stuck[0] : 0);
  }

  // Counts the ranges over every possible total first, then sorts just the reachable totals into
  // gaps and overlaps. A hole between ranges that no run ends in is therefore not reported.
  Coverage coverage(int s, const TotalSet& reachable) const {
    const library::ScaleRecord& scale = test_.scale(s);
    Coverage c;
    c.cover.assign(TotalSet::Size, 0);
    for (int r = 0; r < scale.rangeCount; ++r) {
      const auto& range = scale.ranges[r];
      // The counter is wider than the totals because high may be 65535, where a 16-bit one would
      // wrap and loop forever. Stopping at 2 keeps the count within its byte however many ranges
      // overlap. A range with low above high marks nothing.
      for (std::uint32_t t = range.low; t <= range.high; ++t) c.cover[t] = static_cast<std::uint8_t>(std::min(c.cover[t] + 1, 2));
    }
    reachable.forEach([&](std::uint16_t t) {
      if (c.cover[t] == 1) return;
      auto& list = c.cover[t] == 0 ? c.gaps : c.overlaps;
      // Relies on ascending totals. Uncovered totals 2, 3 and 6 become 2-3 and 6; a reachable
      // total in exactly one range breaks an interval too, as it is not added.
      if (!list.empty() && list.back().second + 1 == t) list.back().second = t;
      else list.emplace_back(t, t);
    });
    return c;
  }

  // The gap and overlap lines of scale s, each with the example for the
  // smallest total of the line.
  template <typename Example>
  void report(std::vector<Finding>& out, int s, const Coverage& c, const std::string& run,
              const TotalSet* beforeWrap, Example example) const {
    const library::ScaleRecord& scale = test_.scale(s);
    // Range numbers start at 1, as in the messages.
    const auto inRanges = [&](std::uint16_t t) {
      std::vector<int> in;
      for (int r = 0; r < scale.rangeCount; ++r)
        if (scale.ranges[r].contains(t)) in.push_back(r + 1);
      return in;
    };
    if (!c.gaps.empty()) {
      addTo(out, scaleName(test_, s) + ": " + intervals(c.gaps) + run +
                     (single(c.gaps) ? " matches no range" : " match no range") + wrapped(c.gaps, beforeWrap) +
                     example(c.gaps[0].first), s);
    }
    if (!c.overlaps.empty()) {
      // The ranges are named for the smallest total alone; other totals of the line may fall in
      // different ones.
      const std::uint16_t first = c.overlaps[0].first;
      addTo(out, scaleName(test_, s) + ": " + intervals(c.overlaps) + run +
                     (single(c.overlaps) ? " falls in several ranges (" : " fall in several ranges (") +
                     std::to_string(first) + " in ranges " + joined(inRanges(first), ", ") + ")" +
                     wrapped(c.overlaps, beforeWrap) + example(first), s);
    }
  }

  // "; 70000-... only after ...": the totals of a line that no run reaches
  // before its sum passes 65535.
  static std::string wrapped(const Intervals& list, const TotalSet* beforeWrap) {
    // Null where wrapping is not told apart: for a scale with a growing loop and for random runs.
    if (beforeWrap == nullptr) return "";
    Intervals only;
    for (const auto& [a, b] : list) {
      // Wider than the interval ends, since b may be 65535.
      for (std::uint32_t t = a; t <= b; ++t) {
        // For the interval 10-20 with 10-17 reachable before wrapping, 18-20 is left to be named.
        if (beforeWrap->contains(static_cast<std::uint16_t>(t))) continue;
        if (!only.empty() && only.back().second + 1u == t) only.back().second = static_cast<std::uint16_t>(t);
        else only.emplace_back(static_cast<std::uint16_t>(t), static_cast<std::uint16_t>(t));
      }
    }
    if (only.empty()) return "";
    return "; " + intervals(only) + " only after the sum passes 65535 and wraps";
  }

  // Decides between singular and plural wording: one interval such as 7-9 is still several totals.
  static bool single(const Intervals& list) { return list.size() == 1 && list[0].first == list[0].second; }

  // "total 3", "totals 3, 7-9 and 4 more intervals of totals".
  static std::string intervals(const Intervals& list) {
    std::string out = single(list) ? "total " : "totals ";
    for (std::size_t i = 0; i < list.size() && i < ShownIntervals; ++i) {
      const auto [a, b] = list[i];
      out += (i ? ", " : "") + std::to_string(a) + (a == b ? "" : "-" + std::to_string(b));
    }
    // Eight intervals are written as the first six "and 2 more intervals".
    if (list.size() > ShownIntervals)
      out += " and " + plural(list.size() - ShownIntervals, "more interval", "more intervals");
    return out;
  }

  // Repeats the gap and overlap check for runs of a fixed number of questions, with totals from
  // RandomTotals in place of the graph.
  void randomRun(std::vector<Finding>& out, int s, int length) const {
    const RandomTotals totals(test_, s, length);
    const Coverage c = coverage(s, totals.atEnd());
    report(out, s, c, " of a random run of " + std::to_string(length), nullptr, [&](std::uint16_t smallest) -> std::string {
      // The predicate accepts one total, the smallest of the line, so the example ends with
      // exactly the number the message names.
      const auto steps = totals.example([&](std::uint16_t t) { return t == smallest; });
      if (!steps) return "; the run is too long to keep an example of";
      std::vector<int> qs, as;
      // Both lists grow together, so the n-th answer belongs to the n-th question in the printed
      // options.
      for (const RandomStep& st : *steps) { qs.push_back(st.question); as.push_back(st.answer); }
      return "; e.g. --questions " + formatAnswers(qs) + " --answers " + formatAnswers(as) + " ends with " +
             std::to_string(smallest);
    });
  }

  const TestStructure& test_;
  // Feeds searchBound, which grants work by the size of the body.
  std::size_t bodyBytes_;
  RangeOffsets rangesAt_;
  const CheckOptions& options_;
  Searches& searches_;
  std::vector<Finding>& out_;
  // Not weighed for any scale; each scale task weighs its own copy.
  RunGraph graph_;
};

// The builder needs a console to write to. What it writes is dropped, as problems are reported
// through findings.
class NullConsole : public kit::Console {
 public:
  void write(std::string_view) override {}
};

}  // namespace

std::string questionsPhrase(const std::vector<int>& numbers) {
  std::string list = numberList(numbers);
  // 1, 3 and 4 become "questions 1 and 3-4". A single run such as 1-3 holds no comma and stays as
  // it is.
  if (const std::size_t last = list.rfind(", "); last != std::string::npos) list.replace(last, 2, " and ");
  // Goes by the count of numbers and not by the list's text: 3 and 4 fold into one item but still
  // take the plural.
  const bool one = numbers.size() == 1;
  return (one ? "question " : "questions ") + list;
}

// Expects ascending numbers and folds neighbours: 1, 2, 3 and 7 give "1-3, 7".
std::string numberList(const std::vector<int>& numbers) {
  std::string out;
  for (std::size_t i = 0; i < numbers.size();) {
    std::size_t j = i;
    while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) ++j;
    out += (out.empty() ? "" : ", ") + std::to_string(numbers[i]) +
           (j > i ? "-" + std::to_string(numbers[j]) : "");
    i = j + 1;
  }
  return out;
}

namespace {

std::vector<Finding> checkBody(std::span<const kit::Byte> body, const CheckOptions& options, Searches& searches) {
  std::vector<Finding> found;
  // Reported before anything is built, since the program would not load such a body either.
  if (body.size() > library::MaxImageLength) {
    Finding big;
    big.text = "the test has " + std::to_string(body.size()) + " bytes; the program refuses to load more than 65000";
    found.push_back(std::move(big));
    return found;
  }
  RecordFindings records = checkRecords(body);
  found = std::move(records.warnings);
  auto test = std::make_unique<TestStructure>();
  library::TestImage image(body);
  library::WorkBuffer work;
  NullConsole quiet;
  library::buildTestStructure(image, work, *test, quiet);
  // The checker appends to the same list, so record warnings come ahead of those on the built
  // test.
  Checker(*test, body, options, searches, found).run(records.endMarkMissing);
  return found;
}

}  // namespace

namespace {

// True for a listed entry whose bytes are all in the file. checkLibrary passes over the same
// entries before it reads their findings, so the two conditions must change together.
bool bodyChecked(const RawEntry& e, const Listing& listing) {
  return listing.numberAt(e.offset) != 0 && e.body.size() >= e.storedLength;
}

// The bodies of a library, two at a time, each worker with its own searches;
// the findings of each entry are its own, whatever the order they end in.
std::vector<std::vector<Finding>> checkBodies(const RawLibrary& lib, const Listing& listing,
                                              const CheckOptions& options) {
  constexpr std::size_t Workers = 2;
  // Sized in advance so that workers fill separate elements and the vector does not move under
  // them.
  std::vector<std::vector<Finding>> bodies(lib.entries.size());
  // One set for each worker, since a search is reused from body to body and must not serve two at
  // once.
  std::array<Searches, Workers> searches;
  std::vector<std::future<void>> workers;
  for (std::size_t w = 0; w < Workers; ++w) {
    workers.push_back(std::async(std::launch::async, [&, w] {
      // Worker 0 takes entries 0, 2, 4 and worker 1 takes 1, 3, 5, so no element has two writers
      // and no lock is needed.
      for (std::size_t k = w; k < lib.entries.size(); k += Workers)
        if (bodyChecked(lib.entries[k], listing)) bodies[k] = checkBody(lib.entries[k].body, options, searches[w]);
    }));
  }
  for (auto& w : workers) w.get();
  return bodies;
}

}  // namespace

// For a single body: the searches start fresh and are dropped afterwards.
std::vector<Finding> checkBody(std::span<const kit::Byte> body, const CheckOptions& options) {
  Searches searches;
  return checkBody(body, options, searches);
}

CheckReport checkLibrary(std::span<const kit::Byte> file, std::string_view name,
                         const CheckOptions& options) {
  CheckReport report;
  const Listing listing = scanListing(file, name);
  if (!listing.loaded) {
    std::string why = kit::cp866::toUtf8(listing.log);
    // The trailing line breaks go first, or the search for the last break would find them and
    // leave an empty message. A log of "A\r\nB\r\n" ends up as "B".
    const std::size_t cut = why.find_last_not_of("\r\n");
    why.erase(cut == std::string::npos ? 0 : cut + 1);
    if (const std::size_t line = why.find_last_of("\r\n"); line != std::string::npos) why.erase(0, line + 1);
    report.error = why;
    return report;
  }
  const RawLibrary lib = splitLibrary(file);
  const std::vector<std::vector<Finding>> bodies = checkBodies(lib, listing, options);
  for (std::size_t k = 0; k < lib.entries.size(); ++k) {
    const RawEntry& e = lib.entries[k];
    const int number = listing.numberAt(e.offset);
    // k ties the warning to its entry. With the default Finding it points at no question, scale or
    // offset, just at the test as a whole.
    const auto warn = [&](std::string text, Finding about = Finding{}) {
      report.warnings.push_back({std::move(text), k, std::move(about)});
    };
    if (number == 0) {
      // A first byte up to 100 does not itself keep an entry off the list, so the limit of 100
      // tests is given as the reason; a larger byte is named instead.
      const bool beyond = e.body.empty() || e.body[0] <= 100;
      warn("entry " + std::to_string(k + 1) +
           (beyond ? " is not listed: the program lists 100 tests at most"
                   : " is not listed: its first byte is " + std::to_string(e.body[0])));
      continue;
    }
    // Listed numbers start at 1 and the table at 0.
    const library::LibraryEntry& listed = listing.table->entries[number - 1];
    const std::string where = "test " + std::to_string(number) + " \"" + kit::cp866::toUtf8(listed.name) + "\": ";
    if (e.body.empty() || e.body[0] != 9)
      warn(where + "it does not begin with its title; the program lists it under that name");
    if (e.body.size() < e.storedLength) {
      warn(where + "its stored length " + std::to_string(e.storedLength) +
           " reaches past the end of the file; the program cannot load it");
      // A body cut short was not checked, so it has no findings to add.
      continue;
    }
    // The finding goes along with its text, so that a caller who has the sources can turn its
    // numbers into a position.
    for (const Finding& f : bodies[k]) warn(where + f.text, f);
  }
  return report;
}

}  // namespace tstbib
