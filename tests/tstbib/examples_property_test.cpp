// The example of every gap and overlap line, checked on random small tests
// against a search of the test's own: there is one whenever a run can end
// on a total of the line, it ends on the smallest such total, no run ending
// there is shorter, and `run` with its answers ends with that total.
#include <gtest/gtest.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <random>

#include "answer_list.h"
#include "checker.h"
#include "compile_source.h"
#include "test_run.h"

namespace tstbib {
namespace {

constexpr std::size_t MaxReplayed = 2000;

struct Answer {
  int points = 0;
  int next = 0;  // 0: the following question; -1: end
};

struct RandomTest {
  std::vector<std::vector<Answer>> questions;
  std::vector<std::pair<int, int>> ranges;

  std::string source() const {
    std::string s = "title \"T\"\nscale 1 \"S\"\n";
    for (const auto& [low, high] : ranges) s += "range " + std::to_string(low) + " " + std::to_string(high) + "\n";
    for (const auto& q : questions) {
      s += "question \"q\"\n";
      for (const Answer& a : q) {
        s += "  answer \"a\" points " + std::to_string(a.points);
        if (a.next != 0) s += " next " + (a.next < 0 ? std::string("end") : std::to_string(a.next));
        s += "\n";
      }
    }
    return s + "end\n";
  }

  // The total a run with these answers ends with, -1 when they do not make
  // a whole run.
  int walk(const std::vector<int>& answers) const {
    const int n = static_cast<int>(questions.size());
    int q = 1, total = 0;
    for (const int a : answers) {
      if (q < 1 || q > n || a < 1 || a > static_cast<int>(questions[q - 1].size())) return -1;
      const Answer& chosen = questions[q - 1][a - 1];
      total = (total + chosen.points) % 65536;
      q = chosen.next < 0 ? 0 : chosen.next == 0 ? q + 1 : chosen.next;
    }
    return q == 0 || q > n ? total : -1;
  }

  // Breadth first over (question, total): the fewest answers that end the
  // run with each total, -1 where none does.
  std::vector<int> endDistances() const {
    const int n = static_cast<int>(questions.size());
    std::vector<int> dist((n + 1) * 65536, -1), atEnd(65536, -1);
    std::deque<std::pair<int, int>> queue{{1, 0}};
    dist[65536] = 0;
    while (!queue.empty()) {
      const auto [q, t] = queue.front();
      queue.pop_front();
      const int d = dist[q * 65536 + t];
      for (const Answer& a : questions[q - 1]) {
        const int total = (t + a.points) % 65536;
        const int to = a.next < 0 ? 0 : a.next == 0 ? q + 1 : a.next;
        if (to == 0 || to > n) {
          if (atEnd[total] < 0) atEnd[total] = d + 1;
        } else if (dist[to * 65536 + total] < 0) {
          dist[to * 65536 + total] = d + 1;
          queue.emplace_back(to, total);
        }
      }
    }
    return atEnd;
  }
};

RandomTest randomTest(std::mt19937& rng) {
  const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  RandomTest t;
  const int n = pick(1, 5);
  for (int q = 0; q < n; ++q) {
    std::vector<Answer> answers(pick(1, 3));
    for (Answer& a : answers) {
      a.points = pick(0, 3);
      const int way = pick(0, 4);
      a.next = way == 0 ? -1 : way == 1 ? pick(1, n) : 0;  // end, any question (loops too), or on
    }
    t.questions.push_back(answers);
  }
  for (int r = pick(1, 3); r > 0; --r) {
    const int low = pick(0, 10);
    t.ranges.emplace_back(low, low + pick(0, 4));
  }
  return t;
}

// "e.g. --answers A ends with T" of a line, as answers and T.
std::optional<std::pair<std::vector<int>, int>> example(const std::string& line) {
  const std::size_t at = line.find("; e.g. --answers ");
  if (at == std::string::npos) return std::nullopt;
  const std::size_t ends = line.find(" ends with ", at);
  const auto answers = parseAnswers(line.substr(at + 17, ends - at - 17));
  if (!answers) return std::nullopt;
  return std::pair{*answers, std::stoi(line.substr(ends + 11))};
}

TEST(CheckExamples, AreShortestRunsToTheSmallestTotalOfTheLineAndReplay) {
  std::mt19937 rng(2023);
  for (int k = 0; k < 300; ++k) {
    const RandomTest t = randomTest(rng);
    SCOPED_TRACE(t.source());
    const auto library = compileSource(t.source());
    const std::vector<int> atEnd = t.endDistances();
    std::vector<int> cover(65536, 0);
    for (const auto& [low, high] : t.ranges)
      for (int v = low; v <= high; ++v) ++cover[v];
    const CheckReport report = checkLibrary(library, "t.bib", {});
    ASSERT_FALSE(report.error);
    for (const bool gaps : {true, false}) {
      int smallest = -1;
      for (int v = 0; v < 65536 && smallest < 0; ++v)
        if (atEnd[v] >= 0 && (gaps ? cover[v] == 0 : cover[v] > 1)) smallest = v;
      const char* words[] = {gaps ? " match no range" : " fall in several ranges",
                             gaps ? " matches no range" : " falls in several ranges"};
      std::vector<std::string> lines;
      for (const Warning& w : report.warnings)
        if (w.text.find(words[0]) != std::string::npos || w.text.find(words[1]) != std::string::npos)
          lines.push_back(w.text);
      if (smallest < 0) {
        EXPECT_TRUE(lines.empty()) << lines[0];
        continue;
      }
      ASSERT_EQ(lines.size(), 1u) << (gaps ? "a gap line" : "an overlap line") << " for " << smallest;
      const auto found = example(lines[0]);
      ASSERT_TRUE(found) << lines[0];
      EXPECT_EQ(found->second, smallest) << lines[0];
      EXPECT_EQ(static_cast<int>(found->first.size()), atEnd[smallest]) << lines[0];
      EXPECT_EQ(t.walk(found->first), smallest) << lines[0];
      // Examples that go round a loop until the sum wraps can be tens of
      // thousands of answers long: the walk above checks those, `run` the rest.
      if (found->first.size() > MaxReplayed) continue;
      RunRequest replay;
      replay.answers = found->first;
      const RunOutcome run = takeTest(library, replay);
      ASSERT_FALSE(run.error) << *run.error << "\n" << lines[0];
      EXPECT_EQ(run.totals[0], smallest) << lines[0];
    }
  }
}

// Every example of a random run replays with `run`: the draws given, the
// answers given, the total the line names on the scale it names.
TEST(CheckExamples, OfRandomRunsReplayWithTheirDraws) {
  const std::string scaled = "title \"T\"\nscale 1 \"S\"\nrange 0 2 \"x\"\nscale 2 \"R\"\nrange 1 1 \"y\"\nrange 1 3 \"z\"\n";
  const std::vector<std::pair<std::string, int>> sources{
      {scaled + "question\n  answer \"a\" points 1\n  answer \"b\" points 2 scale 2\nend\n", 4},
      {scaled + "question\n  answer \"a\" points 1\nquestion\n  answer \"a\" points 3\n  answer \"b\" points 1 scale 2\n"
                "question\n  answer \"c\"\nend\n", 5},
      {scaled + "question\n  answer \"a\" points 2\nlabels\npoints\nquestion\nquestion\n  answer \"b\" points 1 scale 2\nend\n", 6},
  };
  std::vector<std::pair<std::vector<kit::Byte>, int>> libraries;
  for (const auto& [source, length] : sources) libraries.emplace_back(compileSource(source), length);
  std::ifstream sample(TST_SAMPLE_LIBRARY, std::ios::binary);
  libraries.emplace_back(std::vector<kit::Byte>(std::istreambuf_iterator<char>(sample), {}), 10);
  int replayed = 0;
  for (const auto& [library, length] : libraries) {
    CheckOptions options;
    options.randomRun = length;
    for (const Warning& w : checkLibrary(library, "t.bib", options).warnings) {
      const std::size_t at = w.text.find("e.g. --questions ");
      if (at == std::string::npos) continue;
      const std::size_t answersAt = w.text.find(" --answers ", at), ends = w.text.find(" ends with ", at);
      const auto drawn = parseAnswers(w.text.substr(at + 17, answersAt - at - 17));
      const auto answers = parseAnswers(w.text.substr(answersAt + 11, ends - answersAt - 11));
      ASSERT_TRUE(drawn && answers) << w.text;
      const int scale = std::stoi(w.text.substr(w.text.find(": scale ") + 8));
      RunRequest replay;
      replay.test = std::stoi(w.text.substr(5));
      replay.questions = *drawn;
      replay.randomQuestions = static_cast<int>(drawn->size());
      replay.answers = *answers;
      const RunOutcome run = takeTest(library, replay);
      ASSERT_FALSE(run.error) << *run.error << "\n" << w.text;
      EXPECT_EQ(run.totals[scale - 1], std::stoi(w.text.substr(ends + 11))) << w.text;
      ++replayed;
    }
  }
  EXPECT_GE(replayed, 6) << "the table gives random gaps and overlaps to replay";
}

}  // namespace
}  // namespace tstbib
