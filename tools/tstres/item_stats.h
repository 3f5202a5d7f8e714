// The figures of a test as a measure: per group (library SHA-256, test
// number, and the question count of a random run) and shown scale the
// spread of the totals, Cronbach's alpha and the norm table; per question
// how its answers were chosen and how its item score goes with the rest of
// the scale. The report and `tstres stats`/`norms` show these same values.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "norms.h"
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

// Takes the runs one at a time and keeps of each only its totals and answers.
class StatsBuilder {
 public:
  // Without answers, for the norms alone (export --norms): memory grows
  // with the totals only.
  explicit StatsBuilder(bool keepAnswers = true) : keepAnswers_(keepAnswers) {}
  void add(const results::RunRecord& run);
  // Groups ordered by title, library, number, then whole runs before random ones by count.
  std::vector<TestStats> finish(KeySource& keys) const;
  // The norm table of each group's shown scales, without the library.
  std::map<GroupKey, std::map<int, std::vector<NormRow>>> normTables() const;

  struct Answer {
    int question = 0, answer = 0;
    bool scored = true;
    std::string label;
  };
  struct Run {
    std::string runId;
    std::map<int, int> totals;  // by scale
    std::vector<Answer> answers;
    std::optional<double> medianTimeCs;
  };
  struct Group {
    GroupKey key;
    std::string title, libraryPath;
    results::Timestamp newest;
    int runs = 0;
    std::map<int, std::string> scaleNames;
    std::map<int, results::Timestamp> nameAt;
    bool scale1Ranged = false;
    std::vector<Run> withResult;
  };

 private:
  bool keepAnswers_ = true;
  std::map<GroupKey, Group> groups_;
};

GroupKey groupOf(const results::RunHeader& header);

}  // namespace tstres::stats
