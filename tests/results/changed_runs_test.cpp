// The runs changed since a reader last looked (tstres watch's refresh), on
// both engines: each start, answer and end is seen once its write is
// committed, a filter keeps other runs out without holding the reader back,
// and a server write committed after the reader's snapshot is not lost.
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pg_fixture.h"
#include "results/store.h"
#include "store_fixture.h"

namespace {

using namespace results_test;
using results::ChangeMark;
using results::OpenMode;
using results::RunRecord;

std::string id(int n) { return "3d7f4a6b-9e5c-4d1b-8f4a-5b6c7d8e9f0" + std::to_string(n); }

// One reader following the store: what each refresh brought that it did
// not know, by run id with its answers and whether it has ended. A run may
// come again unchanged (the server re-reads the rows of transactions still
// running anywhere in the cluster); that brings nothing new.
struct Follower {
  results::Store& store;
  results::RunFilter filter;
  ChangeMark mark;
  std::map<std::string, std::pair<std::size_t, bool>> known;

  std::map<std::string, std::pair<std::size_t, bool>> refresh() {
    std::map<std::string, std::pair<std::size_t, bool>> news;
    mark = store.forEachChangedRun(filter, mark, [&](const RunRecord& r) {
      if (filter.testTitle) {
        EXPECT_EQ(r.header.testTitle, *filter.testTitle);
      }
      const std::pair<std::size_t, bool> state{r.answers.size(), r.end.has_value()};
      const auto was = known.find(r.header.runId);
      if (was == known.end() || was->second != state) news[r.header.runId] = state;
    }, [](const results::BadRun& bad) { ADD_FAILURE() << bad.runId; });
    for (const auto& [id, state] : news) known[id] = state;
    return news;
  }
};

using Seen = std::map<std::string, std::pair<std::size_t, bool>>;

// The same life of three runs on an engine: `writer` writes, `reader` follows.
void followThreeRuns(results::Store& writer, results::Store& reader) {
  const RunRecord done = sampleRun(id(1));
  ASSERT_TRUE(writer.insertRun(done));
  RunRecord other = begunRun(id(2));
  other.header.testTitle = "Другой тест";
  writer.beginRun(other.header);

  results::RunFilter filter;
  filter.testTitle = done.header.testTitle;
  Follower f{reader, filter, {}, {}};
  EXPECT_EQ(f.refresh(), (Seen{{id(1), {3, true}}}));
  EXPECT_EQ(f.refresh(), Seen{});

  const RunRecord live = begunRun(id(3));
  writer.beginRun(live.header);
  EXPECT_EQ(f.refresh(), (Seen{{id(3), {0, false}}}));
  writer.addAnswer(id(3), done.answers[0]);
  writer.addAnswer(id(2), done.answers[0]);  // another test's run: never handed over
  EXPECT_EQ(f.refresh(), (Seen{{id(3), {1, false}}}));
  writer.addAnswer(id(2), done.answers[1]);
  EXPECT_EQ(f.refresh(), Seen{});
  writer.endRun(id(3), *done.end);
  EXPECT_EQ(f.refresh(), (Seen{{id(3), {1, true}}}));
  EXPECT_EQ(f.refresh(), Seen{});

  // A reader starting afresh sees the whole filtered store again.
  Follower again{reader, filter, {}, {}};
  EXPECT_EQ(again.refresh(), (Seen{{id(1), {3, true}}, {id(3), {1, true}}}));
}

TEST(ChangedRuns, SqliteHandsOverEachStartAnswerAndEndOnce) {
  StoreDir d;
  auto writer = results::openStore(d.db, OpenMode::ReadWrite);
  auto reader = results::openStore(d.db, OpenMode::ReadOnly);
  followThreeRuns(*writer, *reader);
}

TEST(ChangedRuns, SqliteGivesEachWriteTheNextNumber) {
  StoreDir d;
  auto writer = results::openStore(d.db, OpenMode::ReadWrite);
  for (int n = 1; n <= 5; ++n) writer->insertRun(sampleRun(id(n), 179817870327 + n));
  // Each write took the next number: a run keeps its last.
  EXPECT_EQ(sqlValue(d.db, "SELECT group_concat(changed, ' ') FROM (SELECT changed FROM runs ORDER BY changed)"),
            "5 10 15 20 25");  // 5 x (start, 3 answers, end)
}

// A store of the schema before the change count (a read-only file no writer
// of this version has opened): still read, every match every time.
TEST(ChangedRuns, SqliteStoreOfAnOlderSchemaIsReadWholeEachTime) {
  StoreDir d;
  results::openStore(d.db, OpenMode::ReadWrite)->insertRun(sampleRun(id(1)));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(d.db.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "DROP TRIGGER runs_changed_at_start; DROP TRIGGER runs_changed_at_answer; "
                           "DROP TRIGGER runs_changed_at_end; DROP INDEX runs_by_change; "
                           "ALTER TABLE runs DROP COLUMN changed; PRAGMA user_version = 2",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  auto reader = results::openStore(d.db, OpenMode::ReadOnly);
  ChangeMark mark;
  for (int pass = 0; pass < 2; ++pass) {
    int visits = 0;
    mark = reader->forEachChangedRun({}, mark, [&](const RunRecord& r) { visits += r.answers.size() == 3; },
                                   [](const results::BadRun&) {});
    EXPECT_EQ(visits, 1);
  }
  EXPECT_TRUE(reader->loadRun(id(1)).has_value());
}

TEST(ChangedRuns, PostgresHandsOverEachStartAnswerAndEndOnceToTheReaderRole) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  auto writer = results::openStore(s.writer->target(), OpenMode::ReadWrite);
  auto reader = results::openStore(s.reader->target(), OpenMode::ReadOnly);
  followThreeRuns(*writer, *reader);
}

// An answer whose transaction began before the reader's snapshot and
// committed after it: a mark taken from the rows seen would pass it by.
TEST(ChangedRuns, PostgresWriteCommittedAfterTheReadersSnapshotIsStillSeen) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  auto writer = results::openStore(s.writer->target(), OpenMode::ReadWrite);
  writer->beginRun(begunRun(id(1)).header);
  writer->beginRun(begunRun(id(2)).header);
  auto reader = results::openStore(s.reader->target(), OpenMode::ReadOnly);
  Follower f{*reader, {}, {}, {}};
  EXPECT_EQ(f.refresh().size(), 2u);

  std::unique_ptr<PGconn, void (*)(PGconn*)> slow(PQconnectdb(s.writer->target().c_str()), PQfinish);
  ASSERT_EQ(PQstatus(slow.get()), CONNECTION_OK);
  const auto exec = [&](const char* sql) {
    std::unique_ptr<PGresult, void (*)(PGresult*)> r(PQexec(slow.get(), sql), PQclear);
    return PQresultStatus(r.get());
  };
  ASSERT_EQ(exec("BEGIN"), PGRES_COMMAND_OK);
  ASSERT_EQ(exec(("INSERT INTO tst.answers (run_id, seq, question, answer, label, elapsed_cs, scored) "
                  "VALUES ('" + id(1) + "', 1, 1, 1, '', 100, 1)").c_str()),
            PGRES_COMMAND_OK);
  writer->addAnswer(id(2), {1, 1, 1, "", 200, true});  // committed at once, after the slow one began
  EXPECT_EQ(f.refresh(), (Seen{{id(2), {1, false}}}));
  ASSERT_EQ(exec("COMMIT"), PGRES_COMMAND_OK);
  EXPECT_EQ(f.refresh()[id(1)], (std::pair<std::size_t, bool>{1, false}));
}

}  // namespace
