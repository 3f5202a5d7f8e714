// Fifty writer processes at once into one server, each as the writer role:
// every run lands whole, none lost, none mixed with another. (The time each
// end takes is measured in bench/store_load, not here.)
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "pg_fixture.h"
#include "results/run_identity.h"
#include "results/store.h"
#include "store_fixture.h"

namespace {

using namespace results_test;

constexpr int Writers = 50, RunsEach = 3;

// A child's runs: the sample run under a new id, the writer's number as
// its respondent.
int recordRuns(const std::string& target, int writer, int release) {
  char go = 0;
  if (::read(release, &go, 1) < 0) return 1;
  try {
    auto store = results::openStore(target, results::OpenMode::ReadWrite);
    for (int i = 0; i < RunsEach; ++i) {
      results::RunRecord run = sampleRun(results::newRunId());
      run.header.respondent = std::to_string(writer);
      store->beginRun(run.header);
      for (const auto& a : run.answers) store->addAnswer(run.header.runId, a);
      store->endRun(run.header.runId, *run.end);
    }
  } catch (const std::exception&) {
    return 1;
  }
  return 0;
}

TEST(PostgresLoad, FiftyWritersAtOnceLoseNothing) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  int release[2];
  ASSERT_EQ(::pipe(release), 0);
  std::vector<pid_t> children;
  for (int w = 0; w < Writers; ++w) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(release[1]);
      ::_exit(recordRuns(s.writer->target(), w, release[0]));
    }
    children.push_back(pid);
  }
  ::close(release[0]);
  ::close(release[1]);  // all at once
  for (const pid_t pid : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
  }
  std::multiset<std::string> respondents;
  const results::RunRecord sample = sampleRun("");
  results::openStore(s.reader->target(), results::OpenMode::ReadOnly)->forEachRun({}, [&](const results::RunRecord& r) {
    respondents.insert(r.header.respondent);
    EXPECT_EQ(r.answers, sample.answers) << r.header.runId;
    EXPECT_EQ(r.end, sample.end) << r.header.runId;
  });
  for (int w = 0; w < Writers; ++w) EXPECT_EQ(respondents.count(std::to_string(w)), std::size_t{RunsEach}) << w;
  EXPECT_EQ(respondents.size(), std::size_t{Writers * RunsEach});
}

}  // namespace
