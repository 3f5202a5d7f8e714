#include "checker.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>

#include "answer_list.h"
#include "kit/cp866.h"
#include "library/test_builder.h"
#include "library/test_image.h"
#include "library/work_buffer.h"
#include "library_entries.h"
#include "listing.h"
#include "random_totals.h"
#include "record_checks.h"
#include "run_graph.h"

namespace tstbib {
namespace {

using library::TestStructure;

constexpr std::size_t ShownRuns = 6;  // intervals of totals written out

std::string joined(const std::vector<int>& v, const char* sep) {
  std::string out;
  for (std::size_t i = 0; i < v.size(); ++i) out += (i ? sep : "") + std::to_string(v[i]);
  return out;
}

bool takesPart(const TestStructure& t, int s) { return s == 1 || !t.scale(s).name.empty(); }

std::string scaleName(const TestStructure& t, int s) {
  const kit::Text& name = t.scale(s).name;
  return "scale " + std::to_string(s) + (name.empty() ? "" : " \"" + kit::cp866::toUtf8(name) + "\"");
}

class Checker {
 public:
  Checker(const TestStructure& test, const CheckOptions& options, std::vector<std::string>& out)
      : test_(test), options_(options), out_(out), graph_(test) {}

  void run(bool endMarkMissing) {
    if (test_.questionCount == 0) {
      out_.push_back("the test has no questions");
      return;
    }
    questions(endMarkMissing);
    scalesLeftOut();
    paths();
    if (options_.randomRun && *options_.randomRun > 1 && test_.questionCount < 2) {
      out_.push_back("a random run of " + std::to_string(*options_.randomRun) +
                     " questions asks the only question that many times; its totals are not looked at");
    }
    for (int s = 1; s <= static_cast<int>(library::ScaleCount); ++s) {
      if (!takesPart(test_, s)) continue;
      graph_.weigh(s);
      const OrderedTotals totals = orderedTotals(graph_);
      for (const auto& part : totals.growingLoops) {
        out_.push_back(scaleName(test_, s) + ": the loop through questions " + numberList(part) +
                       " can add points without bound; totals wrap at 65536");
      }
      if (test_.scale(s).rangeCount == 0) continue;
      against(s, totals.atEnd, [&](auto wanted) -> std::string {
        const auto path = findOrderedPath(graph_, totals, wanted);
        if (!path) return "; no example path was found in a short search";
        return "; e.g. --answers " + formatAnswers(path->answers) + " ends with " + std::to_string(path->total);
      }, "");
      if (options_.randomRun) randomRun(s, *options_.randomRun);
    }
  }

 private:
  void warn(int question, const std::string& text) {
    out_.push_back("question " + std::to_string(question) + ", " + text);
  }

  void questions(bool endMarkMissing) {
    const int n = test_.questionCount;
    for (int q = 1; q <= n; ++q) {
      const library::QuestionRecord& rec = test_.question(q);
      if (rec.answerCount == 0)
        out_.push_back("question " + std::to_string(q) + " has no answers; Enter there ends the run (answer 0 in --answers)");
      std::map<kit::Byte, int> keys;
      for (int a = 1; a <= rec.answerCount; ++a) {
        const std::string answer = "answer " + std::to_string(a);
        const int s = rec.scaleOf[a - 1];
        if (s > static_cast<int>(library::ScaleCount))
          warn(q, answer + " scores on scale " + std::to_string(s) + "; there are scales 1..5");
        else if (s > 1 && rec.points[a - 1] > 0 && !takesPart(test_, s))
          warn(q, answer + " scores on scale " + std::to_string(s) + ", which has no name; the result leaves it out");
        const int next = rec.next[a - 1];
        const bool lastWithoutEnd = endMarkMissing && q == n && next == n + 1;
        if (next != library::EndOfTest && (next < 1 || next > n) && !lastWithoutEnd)
          warn(q, answer + " leads to question " + std::to_string(next) + ", which does not exist; the run ends there");
        const auto [it, fresh] = keys.try_emplace(rec.answers[a - 1].key, a);
        if (!fresh) {
          warn(q, answer + " has the key of answer " + std::to_string(it->second) + " (\"" +
                      kit::cp866::toUtf8(kit::Text(1, static_cast<char>(rec.answers[a - 1].key))) +
                      "\"); that key chooses answer " + std::to_string(it->second));
        }
      }
    }
  }

  void scalesLeftOut() {
    for (int s = 2; s <= static_cast<int>(library::ScaleCount); ++s) {
      if (!takesPart(test_, s) && test_.scale(s).rangeCount > 0)
        out_.push_back("scale " + std::to_string(s) + " has ranges but no name; the result leaves it out");
    }
  }

  void paths() {
    const auto reached = graph_.reachable();
    const auto ends = graph_.reachesEnd();
    std::vector<int> never, stuck;
    for (int q = 1; q <= test_.questionCount; ++q) {
      if (!reached[q]) never.push_back(q);
      else if (!ends[q]) stuck.push_back(q);
    }
    if (!never.empty()) out_.push_back("no path reaches questions " + numberList(never));
    if (!stuck.empty()) out_.push_back("from questions " + numberList(stuck) + " no path reaches the end");
  }

  // Reachable totals against the ranges of scale s: gaps and overlaps.
  template <typename Example>
  void against(int s, const TotalSet& reachable, Example example, const std::string& run) {
    const library::ScaleRecord& scale = test_.scale(s);
    std::vector<std::uint8_t> cover(TotalSet::Size, 0);
    for (int r = 0; r < scale.rangeCount; ++r) {
      const auto& range = scale.ranges[r];
      for (std::uint32_t t = range.low; t <= range.high; ++t) cover[t] = static_cast<std::uint8_t>(std::min(cover[t] + 1, 2));
    }
    std::vector<std::pair<std::uint16_t, std::uint16_t>> gaps, overlaps;
    reachable.forEach([&](std::uint16_t t) {
      if (cover[t] == 1) return;
      auto& list = cover[t] == 0 ? gaps : overlaps;
      if (!list.empty() && list.back().second + 1 == t) list.back().second = t;
      else list.emplace_back(t, t);
    });
    const auto inRanges = [&](std::uint16_t t) {
      std::vector<int> in;
      for (int r = 0; r < scale.rangeCount; ++r)
        if (scale.ranges[r].contains(t)) in.push_back(r + 1);
      return in;
    };
    if (!gaps.empty()) {
      out_.push_back(scaleName(test_, s) + ": totals " + runs(gaps) + run + " match no range" +
                     example([&](std::uint16_t t) { return cover[t] == 0; }));
    }
    if (!overlaps.empty()) {
      out_.push_back(scaleName(test_, s) + ": totals " + runs(overlaps) + run + " fall in several ranges (" +
                     std::to_string(overlaps[0].first) + " in ranges " + joined(inRanges(overlaps[0].first), ", ") +
                     ")" + example([&](std::uint16_t t) { return cover[t] == 2; }));
    }
  }

  static std::string runs(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& list) {
    std::string out;
    for (std::size_t i = 0; i < list.size() && i < ShownRuns; ++i) {
      const auto [a, b] = list[i];
      out += (i ? ", " : "") + std::to_string(a) + (a == b ? "" : "-" + std::to_string(b));
    }
    if (list.size() > ShownRuns) out += " and " + std::to_string(list.size() - ShownRuns) + " more runs";
    return out;
  }

  void randomRun(int s, int length) {
    if (test_.questionCount < 2 && length > 1) return;  // reported once, in run()
    const RandomTotals totals(test_, s, length);
    against(s, totals.atEnd(), [&](auto wanted) -> std::string {
      const auto steps = totals.example(wanted);
      if (!steps) return "; the run is too long to keep an example of";
      std::vector<int> qs, as;
      for (const RandomStep& st : *steps) { qs.push_back(st.question); as.push_back(st.answer); }
      return "; e.g. questions " + joined(qs, ",") + " answered " + joined(as, ",");
    }, " of a random run of " + std::to_string(length));
  }

  const TestStructure& test_;
  const CheckOptions& options_;
  std::vector<std::string>& out_;
  RunGraph graph_;
};

class NullConsole : public kit::Console {
 public:
  void write(std::string_view) override {}
};

}  // namespace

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

std::vector<std::string> checkBody(std::span<const kit::Byte> body, const CheckOptions& options) {
  std::vector<std::string> found;
  if (body.size() > library::MaxImageLength) {
    found.push_back("the test has " + std::to_string(body.size()) +
                    " bytes; the program refuses to load more than 65000");
    return found;
  }
  RecordFindings records = checkRecords(body);
  found = std::move(records.warnings);
  auto test = std::make_unique<TestStructure>();
  library::TestImage image(body);
  library::WorkBuffer work;
  NullConsole quiet;
  library::buildTestStructure(image, work, *test, quiet);
  Checker(*test, options, found).run(records.endMarkMissing);
  return found;
}

CheckReport checkLibrary(std::span<const kit::Byte> file, std::string_view name,
                         const CheckOptions& options) {
  CheckReport report;
  const Listing listing = scanListing(file, name);
  if (!listing.loaded) {
    std::string why = kit::cp866::toUtf8(listing.log);
    const std::size_t cut = why.find_last_not_of("\r\n");
    why.erase(cut == std::string::npos ? 0 : cut + 1);
    if (const std::size_t line = why.find_last_of("\r\n"); line != std::string::npos) why.erase(0, line + 1);
    report.error = "the program does not load this library: " + why;
    return report;
  }
  const RawLibrary lib = splitLibrary(file);
  for (std::size_t k = 0; k < lib.entries.size(); ++k) {
    const RawEntry& e = lib.entries[k];
    const int number = listing.numberAt(e.offset);
    const auto warn = [&](std::string text, int question = 0) {
      report.warnings.push_back({std::move(text), k, question});
    };
    if (number == 0) {
      const bool beyond = e.body.empty() || e.body[0] <= 100;
      warn("entry " + std::to_string(k + 1) +
           (beyond ? " is not listed: the program lists 100 tests at most"
                   : " is not listed: its first byte is " + std::to_string(e.body[0])));
      continue;
    }
    const library::LibraryEntry& listed = listing.table->entries[number - 1];
    const std::string where = "test " + std::to_string(number) + " \"" + kit::cp866::toUtf8(listed.name) + "\": ";
    if (e.body.empty() || e.body[0] != 9)
      warn(where + "it does not begin with its title; the program lists it under that name");
    if (e.body.size() < e.storedLength) {
      warn(where + "its stored length " + std::to_string(e.storedLength) +
           " reaches past the end of the file; the program cannot load it");
      continue;
    }
    for (std::string& w : checkBody(e.body, options)) {
      const int question = w.starts_with("question ") ? std::atoi(w.c_str() + 9) : 0;
      warn(where + w, question);
    }
  }
  return report;
}

}  // namespace tstbib
