// The numbers of the report, computed from the runs as a store hands them
// back: per test (library SHA-256 and test number) the counts of the
// endings, the spread of the durations, a histogram of each scale's totals
// with the ranges the runs matched, how often each answer was chosen and how
// long answers took, and the list of runs. No text is formatted here. What
// is kept does not grow with the runs: counts of each value for the medians
// and the histograms, and the run list out of memory (RunList).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "report_run_list.h"
#include "results/run_record.h"

namespace tstres::report {

// Quartiles by linear interpolation between order statistics: the value at
// rank (n - 1) * p counted from 0 (Hyndman and Fan's type 7, as spreadsheets'
// QUARTILE.INC and Python's statistics.quantiles(method="inclusive")).
struct Quartiles {
  double q1 = 0, median = 0, q3 = 0;
  friend bool operator==(const Quartiles&, const Quartiles&) = default;
};
std::optional<Quartiles> quartiles(std::vector<double> values);
std::optional<double> median(std::vector<double> values);

// How many times each value occurred: the same quartiles as of the values
// themselves, in memory bounded by the values' range instead of their number.
using ValueCounts = std::map<std::int64_t, std::int64_t>;
std::optional<Quartiles> quartiles(const ValueCounts& counts);

struct HistogramBin {
  int low = 0, high = 0;  // the totals low..high
  int runs = 0;
};

// A score range as the runs' matched ranges give it, and how many runs fell
// in it. Overlapping ranges each count the run.
struct Band {
  int range = 0;
  int low = 0, high = 0;
  std::string text;
  int runs = 0;
};

struct ScaleFigures {
  int scale = 0;            // 1..5
  std::string name;         // may be empty for scale 1 only
  int runs = 0;             // runs with totals
  int axisLow = 0, axisHigh = 0;  // the totals the axis spans
  std::vector<HistogramBin> bins;  // cover axisLow..axisHigh in order
  std::vector<Band> bands;  // by range number
  int inNoRange = 0;        // runs whose total matched none of the scale's ranges
};

struct AnswerChoice {
  int answer = 0;
  std::string label;        // empty when no run chose it
  int count = 0;
};

struct QuestionFigures {
  int question = 0;
  int answers = 0;                    // answers given to it, in all runs
  std::vector<AnswerChoice> choices;  // 1..the highest answer chosen
  std::optional<double> medianTimeCs; // time to answer, see answerTimes
};

struct TestFigures {
  std::string librarySha256, libraryPath;
  int testNumber = 0;
  int randomCount = 0;  // the question count of random runs, a group of their own; 0: whole runs
  std::string title;  // the newest run's
  int runs = 0, completed = 0, timeLimit = 0, interrupted = 0, unfinished = 0;
  results::Timestamp firstStart, lastStart;
  int timedRuns = 0;                   // runs that reached a result: end or time_limit
  std::optional<Quartiles> durationCs; // over those
  std::vector<ScaleFigures> scales;    // the scales the result shows, in order
  std::vector<QuestionFigures> questions;  // by question number
  std::size_t listed = 0;   // the test's rows in FigureBuilder::runList()
  bool recorders = false;   // some run names who recorded it
};

// The time each answer took: its elapsed time since the start of the run
// minus the previous answer's (the first answer's is its elapsed time), in
// the order given.
std::vector<double> answerTimes(const std::vector<results::AnswerRecord>& answers);

// Takes runs one at a time, in any order, and keeps only what the figures
// need. A test's random runs are a group of their own per question count.
class FigureBuilder {
 public:
  void add(const results::RunRecord& run);
  // Tests ordered by title, then library, number and random count. No run
  // may be added after it.
  std::vector<TestFigures> finish();
  const RunList& runList() const { return runs_; }
  // A test's run list in memory, for a small store (tests).
  std::vector<RunRow> rowsOf(const TestFigures& test) const;

 private:
  struct ChoiceCount {
    std::string label;
    int count = 0;
  };
  struct QuestionAcc {
    std::map<int, ChoiceCount> choices;
    ValueCounts times;
  };
  struct ScaleAcc {
    std::string name;
    results::Timestamp nameAt;
    std::map<int, std::int64_t> totals;  // runs per total
    std::map<int, Band> bands;
    int inNoRange = 0;
  };
  struct TestAcc {
    TestFigures head;  // identity, title and the counts
    results::Timestamp titleAt;
    ValueCounts durations;
    std::map<int, ScaleAcc> scales;
    std::map<int, QuestionAcc> questions;
  };
  static void addEnd(TestAcc& acc, const results::RunRecord& run);
  static TestFigures finishTest(const TestAcc& acc);

  std::map<std::tuple<std::string, int, int>, TestAcc> tests_;
  RunList runs_;
};

// The totals one scale's axis spans: all the totals seen and the ranges'
// bounds, but a bound further than the totals' own spread (at least 5) beyond
// them is cut there, so that a range such as 50..65535 does not flatten the
// histogram. Bins of equal width, at most maxBins of them.
ScaleFigures scaleFigures(int scale, const std::string& name, const std::map<int, std::int64_t>& totals,
                          std::vector<Band> bands, int inNoRange, int maxBins = 40);
ScaleFigures scaleFigures(int scale, const std::string& name, const std::vector<int>& totals,
                          std::vector<Band> bands, int inNoRange, int maxBins = 40);

}  // namespace tstres::report
