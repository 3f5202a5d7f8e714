// --attempt and --ending over a real SQLite store: which runs each reading
// command takes, one attempt per person (respondent, else login) and test.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli.h"
#include "results/store.h"
#include "sample_runs.h"
#include "support/temp_directory.h"

namespace tstres {
namespace {

// The id is one character: the prefix holds 35, so it completes a 36-character run id whose last
// digit tells the runs apart. An empty ending makes a run that never ended.
results::RunRecord runOf(const std::string& id, int day, const std::string& respondent, const std::string& login,
                         int test, std::optional<results::Ending> ending) {
  results::RunRecord r = wholeRun();
  r.header.runId = "00000000-0000-4000-8000-00000000000" + id;
  // Times are in hundredths of a second, so 8640000 is one day. The end moves by the same amount
  // below, which keeps each run's duration.
  r.header.startedAt.unixCs += day * 8640000LL;
  r.header.respondent = respondent;
  r.header.login = login;
  r.header.testNumber = test;
  if (!ending) {
    r.end.reset();
  } else {
    r.end->endedAt.unixCs += day * 8640000LL;
    r.end->ending = *ending;
    // Makes scale 1 differ by day: day 1 gives 11 and day 3 gives 13, which the percentile test
    // relies on.
    r.end->totals[0].total = 10 + day;
    // The comma operators put all three clears under the if. They come after the line above
    // because totals[0] needs a list that is not empty.
    if (*ending == results::Ending::Interrupted) r.end->totals.clear(), r.end->ranges.clear(), r.end->resultLines.clear();
  }
  return r;
}

// Six runs in three groups of person and test: Петров on test 2 (1, 2, 3), ivanova on test 2 (4,
// 5) and Петров on test 5 (6). Changing a run's day, ending or person changes the expected strings
// in the tests.
class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.ok());
    // Local to SetUp, so this handle is gone before a test has the tool open the same file.
    const auto store = results::openStore(db(), results::OpenMode::ReadWrite);
    using E = results::Ending;
    // Петров twice under two logins, Иванова by login only, a second test.
    for (const auto& r : {runOf("1", 1, "Петров", "a", 2, E::End), runOf("2", 2, "Петров", "b", 2, E::Interrupted),
                          runOf("3", 3, "Петров", "a", 2, E::End), runOf("4", 1, "", "ivanova", 2, E::TimeLimit),
                          runOf("5", 2, "", "ivanova", 2, std::nullopt), runOf("6", 0, "Петров", "a", 5, E::End)}) {
      ASSERT_TRUE(store->insertRun(r));
    }
  }
  std::string db() const { return scratch.path("r.db"); }

  // The last digit of each listed run id, in order.
  std::string listed(std::vector<std::string> options, int expectedStatus = 0) {
    options.insert(options.begin(), {"list", db()});
    std::ostringstream out, err;
    EXPECT_EQ(runTool(options, out, err), expectedStatus) << err.str();
    std::string ids;
    std::istringstream lines(out.str());
    // Index 35 is the id's last character. This needs one line per run with the id first; substr
    // throws on a line shorter than 35 characters.
    for (std::string line; std::getline(lines, line);) ids += line.substr(35, 1);
    return ids;
  }

  test_support::TempDirectory scratch{"tstsel"};
};

TEST_F(SelectionTest, AttemptsAreChosenPerPersonAndTestAmongTheEndingsAskedFor) {
  // Ids are expected by start day, 6 being the earliest. Endings filter before the attempt is
  // picked: with end,time_limit and last, ivanova's unfinished run 5 drops out first, so 4 is her
  // last attempt, and the first interrupted run is 2 although 1 came earlier.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "614253"},
      {{"--attempt", "all"}, "614253"},
      {{"--attempt", "first"}, "614"},
      {{"--attempt", "last"}, "653"},
      {{"--ending", "end"}, "613"},
      {{"--ending", "none,interrupted"}, "25"},
      {{"--ending", "end,time_limit", "--attempt", "last"}, "643"},
      {{"--attempt=first", "--ending=interrupted"}, "2"},
      {{"--attempt", "first", "--test", "Тест: \"Утро\",\nвторая строка; конец", "--login", "ivanova"}, "4"},
  };
  for (const auto& [options, ids] : cases) {
    std::string words;
    for (const auto& o : options) words += o + " ";
    EXPECT_EQ(listed(options), ids) << words;
  }
}

TEST_F(SelectionTest, EveryReadingCommandTakesThemAndRefusesOtherWords) {
  for (const char* command : {"list", "export", "report", "stats", "norms"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args{command, db(), "--attempt", "last", "--ending", "end"};
    // Appended at the end, so the selection options keep the same positions for every command.
    if (std::string(command) == "export") args.insert(args.end(), {"--format", "csv"});
    std::ostringstream out, err;
    EXPECT_EQ(runTool(args, out, err), 0) << err.str();
    // Naming std::pair in the first element fixes the list's type; the bare braces after it
    // convert to that type.
    for (const auto& [option, value] : {std::pair{"--attempt", "second"}, {"--ending", "finished"}, {"--ending", ""}}) {
      auto bad = args;
      bad[3] = "--attempt", bad[4] = "all", bad[5] = "end";
      bad.insert(bad.begin() + 2, {option, value});
      if (std::string(option) == "--attempt") bad.erase(bad.begin() + 4, bad.begin() + 6);
      std::ostringstream o, e;
      EXPECT_EQ(runTool(bad, o, e), 2) << option << " " << value;
      EXPECT_EQ(o.str(), "");
      EXPECT_NE(e.str().find(option), std::string::npos) << e.str();
    }
  }
}

TEST_F(SelectionTest, ExportNormsGivesEachRunsPercentileWithinTheChosenRunsOfItsTest) {
  // Per run (the last digit of its id) its percentiles on scales 1 and 2.
  const auto percentiles = [&](std::vector<std::string> options) {
    options.insert(options.begin(), {"export", db(), "--format", "jsonl", "--norms"});
    std::ostringstream out, err;
    EXPECT_EQ(runTool(options, out, err), 0) << err.str();
    std::map<char, std::string> byRun;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      const auto run = nlohmann::json::parse(line);
      const auto& p = run.at("percentiles");
      // A scale without a percentile becomes an empty string. contains comes first because
      // operator[] on a const object must not be given a missing key.
      byRun[run.at("run_id").get<std::string>().back()] =
          (p.contains("1") ? p["1"].dump() : "") + "/" + (p.contains("2") ? p["2"].dump() : "");
    }
    return byRun;
  };
  // Test 2's runs with a result: 1 and 4 with 11, 3 with 13; every other scale 0.
  const auto all = percentiles({});
  // A percentile counts the runs below plus half of those equal, itself included: (0 + 2/2) / 3 is
  // 33.3 for run 1, and (2 + 1/2) / 3 is 83.3 for run 3. On scale 2 all three tie, giving 50.
  EXPECT_EQ(all.at('1'), "33.33333333333333/50.0");
  EXPECT_EQ(all.at('3'), "83.33333333333334/50.0");
  EXPECT_EQ(all.at('2'), "/");      // interrupted: no totals
  EXPECT_EQ(all.at('6'), "50.0/50.0");  // alone in its test
  // Among the last completed attempts only run 3 is left of test 2.
  const auto last = percentiles({"--attempt", "last", "--ending", "end"});
  // The other one is run 6, the sole attempt at test 5.
  EXPECT_EQ(last.size(), 2u);
  EXPECT_EQ(last.at('3'), "50.0/50.0");

  std::ostringstream out, err;
  ASSERT_EQ(runTool({"export", db(), "--format", "csv", "--norms"}, out, err), 0);
  EXPECT_NE(out.str().find(",answers,recorded_by,percentile_1,percentile_2,percentile_3,percentile_4,percentile_5\n"),
            std::string::npos);
  // This is run 3 again. CSV writes a whole percentile as 50, where the JSON dump above gives
  // 50.0.
  EXPECT_NE(out.str().find(",83.33333333333334,50,50,50,50\n"), std::string::npos);
}

}  // namespace
}  // namespace tstres
