// The figures of a test as a measure: per group (library SHA-256, test
// number, and the question count of a random run) and shown scale the
// spread of the totals, Cronbach's alpha and the norm table; per question
// how its answers were chosen and how its item score goes with the rest of
// the scale. The report and `tstres stats`/`norms` show these same values.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "norms.h"
#include "scratch_records.h"
#include "results/run_record.h"
#include "test_key.h"

namespace tstres::stats {

struct ScaleStats {
  int scale = 0;
  std::string name;
  int n = 0;  // runs with totals
  std::optional<double> mean, sd, median, min, max, skewness, kurtosis;
  std::optional<double> alpha;
  int alphaN = 0;  // runs that answered every question of the group once
  std::optional<double> sem;
  std::string alphaWhyNot;  // in Russian, when there is no alpha
  std::vector<NormRow> norms;
};

struct AnswerStats {
  int answer = 0;
  std::string label;
  int count = 0;     // times chosen
  double share = 0;  // of the answers given to the question
  std::map<int, std::optional<double>> meanTotal;  // by scale: the runs that chose it
};

struct QuestionStats {
  int question = 0;
  std::optional<std::string> text;  // from the library
  int shown = 0;                    // runs that answered it
  std::vector<AnswerStats> answers;
  std::map<int, std::optional<double>> itemRest, alphaIfDeleted;  // by scale
};

struct AnswerRef {
  int question = 0, answer = 0;
  double share = 0;
};

struct Flags {
  std::vector<AnswerRef> unchosen;   // answers nobody chose
  std::vector<AnswerRef> dominant;   // one answer took 95 % or more of a question
  std::vector<std::string> fastRuns; // median time to answer under a second
};

struct GroupKey {
  std::string librarySha256;
  int testNumber = 0;
  int randomCount = 0;  // 0: whole runs
  auto operator<=>(const GroupKey&) const = default;
};

struct TestStats {
  GroupKey key;
  std::string title, libraryPath;  // the newest run's
  int runs = 0;                    // every run of the group
  std::vector<ScaleStats> scales;  // shown scales, in order
  std::vector<QuestionStats> questions;
  Flags flags;
  std::string keyWhyNot;  // why there are no texts and item scores, or empty
};

// Takes the runs one at a time and keeps none of them in memory: counts and
// exact integer sums that grow with the test (its totals, questions and
// answers), and each run's totals and scored answers in a scratch file,
// read once more in the order of the runs for the figures that sum
// deviations from a mean, so that they come out as they always did.
class StatsBuilder {
 public:
  // Without answers, for the norms alone (export --norms).
  explicit StatsBuilder(bool keepAnswers = true) : keepAnswers_(keepAnswers) {}
  void add(const results::RunRecord& run);
  // Groups ordered by title, library, number, then whole runs before random ones by count.
  std::vector<TestStats> finish(KeySource& keys) const;
  // The norm table of each group's shown scales, without the library.
  std::map<GroupKey, std::map<int, std::vector<NormRow>>> normTables() const;

  // How many runs and the sum of a whole number over them.
  struct Sums {
    std::int64_t n = 0, sum = 0;
    void add(std::int64_t x) {
      ++n;
      sum += x;
    }
  };
  struct AnswerAcc {
    std::string label;  // the first a run gave
    std::int64_t count = 0;
    std::map<int, Sums> chosenTotals;  // by scale: the runs that chose it
    std::map<int, Sums> onlyTotals;    // by scale: the runs whose one scored answer it was
  };
  struct QuestionAcc {
    std::int64_t given = 0, shown = 0;
    std::map<int, AnswerAcc> answers;
  };
  // The runs that answered every question scored so far exactly once (the
  // runs Cronbach's alpha takes), and how often each (question, answer)
  // occurred in them; started again whenever a run scores a new question,
  // since the runs before cannot have answered it.
  struct WholeRuns {
    std::vector<int> questions;  // every question a run's scored answers touched
    std::int64_t runs = 0;
    std::map<std::pair<int, int>, std::int64_t> answers;
    // scored: by question, how many scored answers the run gave; only: the first of them.
    void add(const std::map<int, int>& scored, const std::map<int, int>& only);
    bool whole(const std::map<int, int>& scored) const;
  };
  struct Group {
    std::size_t index = 0;  // the order first seen, in the scratch records
    GroupKey key;
    std::string title, libraryPath;
    results::Timestamp newest;
    int runs = 0;
    std::map<int, std::string> scaleNames;
    std::map<int, results::Timestamp> nameAt;
    bool scale1Ranged = false;
    std::map<int, std::map<int, std::int64_t>> totals;  // by scale: runs per total
    std::map<int, QuestionAcc> questions;  // asked in runs with a result
    WholeRuns whole;
    std::vector<std::string> fastRuns;  // median time to answer under a second
  };

 private:
  bool keepAnswers_ = true;
  std::map<GroupKey, Group> groups_;
  ScratchLog runs_;  // per run with a result: its group, totals and scored answers
};

GroupKey groupOf(const results::RunHeader& header);

}  // namespace tstres::stats
