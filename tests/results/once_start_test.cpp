// --once as one step: beginRunOnce checks and starts together, on both
// engines (the server's as the insert-only writer), case by case; copies
// racing for one attempt start exactly once; retakes free a test again.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "pg_fixture.h"
#include "results/store.h"
#include "store_fixture.h"

namespace {

using results::Ending;
using results_test::sampleRun;

constexpr std::int64_t Minute = 60 * 100;
constexpr std::int64_t Now = 179817870327 + 600 * Minute;

std::string id(int n) {
  const std::string digits = std::to_string(n);
  return "00000000-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits;
}

results::RunHeader newHeader(const std::string& runId, const std::string& login, const std::string& respondent,
                             int number = 2) {
  results::RunHeader h = sampleRun(runId, Now).header;
  h.login = login;
  h.respondent = respondent;
  h.testNumber = number;
  return h;
}

// An earlier run of login's test 2: how it ended (nothing: still open), when
// it began and its last answer's time, both in minutes before Now.
struct Earlier {
  std::optional<Ending> ending;
  int startedAgo = 60;
  std::optional<int> lastAnswerAgo = std::nullopt;
  std::string respondent = "Анна";
  int number = 2;
};

struct Case {
  const char* what;
  std::vector<Earlier> earlier;
  bool sameRespondent = true;
  std::optional<int> retakeAgo;  // a retake of the first earlier run, granted then
  bool starts;
  std::string respondent = "Анна";  // of the new run
};

const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"no earlier run", {}, true, std::nullopt, true, "Анна"},
      {"ended", {{Ending::End}}, true, std::nullopt, false},
      {"ended at the time limit", {{Ending::TimeLimit}}, true, std::nullopt, false},
      {"interrupted", {{Ending::Interrupted}}, true, std::nullopt, true},
      {"open, begun 10 minutes ago", {{std::nullopt, 10}}, true, std::nullopt, false},
      {"open, begun 40 minutes ago, no answer since", {{std::nullopt, 40}}, true, std::nullopt, true},
      {"open, begun 40 minutes ago, answered 5 minutes ago", {{std::nullopt, 40, 5}}, true, std::nullopt, false},
      {"ended under another name", {{Ending::End, 60, std::nullopt, "Вера"}}, true, std::nullopt, true},
      {"ended under another name, any name counts", {{Ending::End, 60, std::nullopt, "Вера"}}, false, std::nullopt,
       false},
      {"ended without a name, begun without one", {{Ending::End, 60, std::nullopt, ""}}, true, std::nullopt, false,
       ""},
      {"ended without a name, begun with one", {{Ending::End, 60, std::nullopt, ""}}, true, std::nullopt, true},
      {"another test ended", {{Ending::End, 60, std::nullopt, "Анна", 3}}, true, std::nullopt, true},
      {"ended, then a retake", {{Ending::End, 60}}, true, 30, true},
      {"a retake, then ended again", {{Ending::End, 60}, {Ending::End, 20}}, true, 30, false},
      {"open and stale-free, then a retake", {{std::nullopt, 10}}, true, 5, true},
  };
  return table;
}

// Fills `store` with every case's earlier runs (a login per case; on a
// server as the role that asks, since only its own runs count), records the
// retakes through `teacher`, then asks `asked` (the writer's connection on a
// server).
void expectOnceStarts(results::Store& store, results::Store& teacher, results::Store& asked) {
  int n = 0;
  for (std::size_t c = 0; c < cases().size(); ++c) {
    const Case& k = cases()[c];
    const std::string login = "u" + std::to_string(c);
    std::string firstId;
    for (const Earlier& e : k.earlier) {
      results::RunRecord run = sampleRun(id(++n), Now - e.startedAgo * Minute);
      if (firstId.empty()) firstId = run.header.runId;
      run.header.login = login;
      run.header.respondent = e.respondent;
      run.header.testNumber = e.number;
      const std::int64_t answerCs = (e.startedAgo - e.lastAnswerAgo.value_or(e.startedAgo)) * Minute;
      run.answers = {{1, 1, 1, "Да", answerCs, true}};
      if (!e.ending)
        run.end.reset();
      else if (*e.ending == Ending::Interrupted)
        run.end = results::RunEnd{run.end->endedAt, Ending::Interrupted, {}, {}, {}};
      else
        run.end->ending = *e.ending;
      ASSERT_TRUE(store.insertRun(run));
    }
    if (k.retakeAgo) {
      ASSERT_TRUE(teacher.grantRetake({firstId, {Now - *k.retakeAgo * Minute, 180}, "teacher"}));
    }
  }
  for (std::size_t c = 0; c < cases().size(); ++c) {
    const Case& k = cases()[c];
    SCOPED_TRACE(k.what);
    const std::string login = "u" + std::to_string(c);
    const std::string& respondent = k.respondent;
    const results::RunHeader h = newHeader(id(1000 + static_cast<int>(c)), login, respondent);
    EXPECT_EQ(asked.beginRunOnce(h, {k.sameRespondent}), k.starts);
    if (k.starts) {
      EXPECT_FALSE(asked.beginRunOnce(newHeader(id(2000 + static_cast<int>(c)), login, respondent),
                                      {k.sameRespondent}))
          << "the run just begun is in progress";
    }
  }
  EXPECT_FALSE(teacher.grantRetake({id(99999), {Now, 180}, "teacher"})) << "no such run";
}

// Copies of one login starting one test together: exactly one starts.
void expectOneOfManyStarts(const std::string& target) {
  constexpr int Copies = 8;
  std::atomic<int> started{0}, ready{0};
  std::vector<std::thread> copies;
  for (int k = 0; k < Copies; ++k)
    copies.emplace_back([&, k] {
      auto store = results::openStore(target, results::OpenMode::ReadWrite);
      ++ready;
      while (ready.load() < Copies) std::this_thread::yield();
      if (store->beginRunOnce(newHeader(id(5000 + k), "racer", "Анна"), {})) ++started;
    });
  for (std::thread& t : copies) t.join();
  EXPECT_EQ(started.load(), 1);
}

TEST(OnceStart, CompletedRecentOpenRunsAndRetakesDecideOnSqlite) {
  results_test::StoreDir d;
  auto store = results::openStore(d.db, results::OpenMode::ReadWrite);
  expectOnceStarts(*store, *store, *store);
}

TEST(OnceStart, CompletedRecentOpenRunsAndRetakesDecideOnAServerAskedByTheWriter) {
  results_test::PgStore s;
  ASSERT_TRUE(s.writer);
  auto teacher = results::openStore(s.db.admin(), results::OpenMode::ReadWrite);
  auto asked = results::openStore(s.writer->target(), results::OpenMode::ReadWrite);
  expectOnceStarts(*asked, *teacher, *asked);
}

TEST(OnceStart, CopiesRacingForOneAttemptStartOnceOnSqlite) {
  results_test::StoreDir d;
  results::openStore(d.db, results::OpenMode::ReadWrite);  // the tables, before the race
  expectOneOfManyStarts(d.db);
}

TEST(OnceStart, CopiesRacingForOneAttemptStartOnceOnAServer) {
  results_test::PgStore s;
  ASSERT_TRUE(s.writer);
  expectOneOfManyStarts(s.writer->target());
}

}  // namespace
