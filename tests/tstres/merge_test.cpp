// tstres merge over many runs: a merge killed part-way and run again, a
// merge into a store another writer is filling, and the schema a merge
// leaves behind.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "results/store.h"
#include "sample_runs.h"
#include "support/temp_directory.h"

namespace tstres {
namespace {

// More runs than a few of merge's batches.
constexpr int manyRuns = 10000;

std::string idOf(int i) {
  char id[40];
  std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", i, i);
  return id;
}

// Run i of a store of many: whole, interrupted or never ended, by one of
// several respondents.
results::RunRecord runOf(int i) {
  results::RunRecord r = i % 7 == 6 ? unfinishedRun() : i % 5 == 4 ? interruptedRun() : wholeRun();
  r.header.runId = idOf(i);
  r.header.startedAt.unixCs += std::int64_t{i} * 3700;
  if (r.end) r.end->endedAt.unixCs += std::int64_t{i} * 3700;
  r.header.respondent = "Студент " + std::to_string(i % 97);
  r.header.login = "student" + std::to_string(i % 13);
  return r;
}

// Values read straight through SQLite, one row each, columns joined by "|".
std::vector<std::string> sqlRows(const std::string& db, const std::string& sql) {
  std::vector<std::string> rows;
  sqlite3* handle = nullptr;
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_busy_timeout(handle, 5000);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) {
        std::string row;
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
          row += (c ? "|" : "") + std::string(text ? text : "<null>");
        }
        rows.push_back(row);
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(handle);
  return rows;
}

int runCount(const std::string& db) {
  const auto rows = sqlRows(db, "SELECT count(*) FROM runs");
  return rows.empty() ? 0 : std::stoi(rows[0]);
}

// Tables, indexes, views and triggers, each with its SQL.
std::vector<std::string> schemaOf(const std::string& db) {
  return sqlRows(db, "SELECT type, name, sql FROM sqlite_master ORDER BY type, name");
}

class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.ok()); }

  std::string path(const std::string& name) const { return scratch.path(name); }

  // Runs first to last - 1, in batches as a merge writes them.
  void fill(const std::string& name, int first, int last) const {
    const auto store = results::openStore(path(name), results::OpenMode::ReadWrite);
    std::vector<results::RunRecord> batch;
    for (int i = first; i < last; ++i) {
      batch.push_back(runOf(i));
      if (batch.size() == 1000 || i + 1 == last) {
        store->insertRuns(batch);
        batch.clear();
      }
    }
  }

  // `tstres merge src.db -o dest.db` in a process of its own.
  pid_t startMerge() const {
    const pid_t child = ::fork();
    if (child == 0) {
      std::ostringstream out, err;
      ::_exit(runTool({"merge", path("src.db"), "-o", path("dest.db")}, out, err));
    }
    return child;
  }

  int tool(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return runTool(args, out_, err_);
  }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }

  // The store's runs as export writes them.
  std::string exported(const std::string& name) {
    EXPECT_EQ(tool({"export", path(name), "--format", "jsonl"}), Clean) << err();
    return out();
  }

  test_support::TempDirectory scratch{"tstres"};

 private:
  std::ostringstream out_, err_;
};

// Killed once its first batches are in, a merge into a new store leaves
// whole runs only (whole batches); merging again adds just the rest, so
// every run is there once, as in the source, and the store's schema is the
// program's own again (the indexes set aside during the load made).
TEST_F(MergeTest, AKilledMergeIsCompletedByMergingAgain) {
  fill("src.db", 0, manyRuns);
  fill("fresh.db", 0, 0);
  const pid_t child = startMerge();
  ASSERT_GE(child, 0);
  while (runCount(path("dest.db")) == 0) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the merge ended before it was killed";
  }
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));

  const int kept = runCount(path("dest.db"));
  EXPECT_LT(kept, manyRuns);
  EXPECT_EQ(kept % 2000, 0) << "a batch cut in two";
  EXPECT_EQ(sqlRows(path("dest.db"), "SELECT count(*) FROM runs r WHERE ending IS NOT NULL AND NOT EXISTS "
                                     "(SELECT 1 FROM answers a WHERE a.run_id = r.run_id)"),
            std::vector<std::string>{"0"});

  ASSERT_EQ(tool({"merge", path("src.db"), "-o", path("dest.db")}), Clean) << err();
  EXPECT_EQ(out(), path("src.db") + ": " + std::to_string(manyRuns - kept) + " runs added, " + std::to_string(kept) +
                       " already in " + path("dest.db") + "\n");
  EXPECT_EQ(exported("dest.db"), exported("src.db"));
  EXPECT_EQ(schemaOf(path("dest.db")), schemaOf(path("fresh.db")));
  EXPECT_EQ(sqlRows(path("dest.db"), "SELECT count(DISTINCT changed), min(changed) > 0 FROM runs"),
            std::vector<std::string>{std::to_string(manyRuns) + "|1"});
}

// A merge into a store that holds runs and that another writer (a copy of
// tst: a run's start, answers and end, each its own transaction) goes on
// filling meanwhile: both writers' runs are there whole, each numbered for a
// live reader once, and the store keeps its schema.
TEST_F(MergeTest, AMergeIntoAStoreBeingWrittenKeepsBothWritersRuns) {
  fill("src.db", 0, manyRuns);
  fill("dest.db", manyRuns, manyRuns + 1);
  fill("fresh.db", 0, 0);
  const pid_t child = startMerge();
  ASSERT_GE(child, 0);
  const auto writer = results::openStore(path("dest.db"), results::OpenMode::ReadWrite);
  int written = 0;
  int status = 0;
  // A run between each two of the merge's batches, as a class writes while
  // it goes on (a writer that never let go of the lock would starve it).
  int seen = runCount(path("dest.db"));
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (runCount(path("dest.db")) == seen) continue;
    const results::RunRecord r = runOf(2 * manyRuns + written++);
    writer->beginRun(r.header);
    for (const results::AnswerRecord& a : r.answers) writer->addAnswer(r.header.runId, a);
    if (r.end) writer->endRun(r.header.runId, *r.end);
    seen = runCount(path("dest.db"));
  }
  EXPECT_GT(written, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), Clean);

  fill("expected.db", 0, manyRuns + 1);
  {
    const auto expected = results::openStore(path("expected.db"), results::OpenMode::ReadWrite);
    for (int i = 0; i < written; ++i) expected->insertRun(runOf(2 * manyRuns + i));
  }
  EXPECT_EQ(exported("dest.db"), exported("expected.db"));
  EXPECT_EQ(schemaOf(path("dest.db")), schemaOf(path("fresh.db")));
  EXPECT_EQ(sqlRows(path("dest.db"), "SELECT count(DISTINCT changed) = count(*) FROM runs"),
            std::vector<std::string>{"1"});
}

}  // namespace
}  // namespace tstres
