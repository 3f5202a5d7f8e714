// The PostgreSQL engine on a real server: what goes in comes back as the
// SQLite engine gives it, written by a role that may only insert and read by
// one that may only read; targets that cannot be reached are refused in
// bounded time with the reason.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "pg_fixture.h"
#include "results/engines/pg_schema.h"
#include "results/store.h"
#include "store_fixture.h"

namespace {

using namespace results_test;
using results::OpenMode;
using results::RunRecord;

// Round-trips runs through results::openStore against a live PostgreSQL server. Most tests build a
// PgStore, write through the writer's target, read back through the reader's, and use s.db to look
// at the tables directly, so that the engine is not its own witness. The second group tries raw
// SQL under both roles to show where their rights end. The last test points openStore at unusable
// targets, two of them made by LocalPort, and compares the text that refusal() catches. A run is
// recorded in a fixed order: beginRun, then addAnswer, then endRun, while insertRun takes it
// whole.
const std::string IdA = "0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d";
const std::string IdB = "1b5d2e4f-7c3a-4b9f-8d2e-3f4a5b6c7d8e";
const std::string IdC = "2c6e3f5a-8d4b-4c0a-9e3f-4a5b6c7d8e9f";

// Keeps the ids in the order they are visited, so comparing the result with a list checks the
// sorting as well as the selection.
std::vector<std::string> idsOf(results::Store& store, const results::RunFilter& filter) {
  std::vector<std::string> ids;
  store.forEachRun(filter, [&](const RunRecord& r) { ids.push_back(r.header.runId); });
  return ids;
}

// Turns a StoreError into its text for comparison with EXPECT_EQ. An action that returns normally
// gives "<accepted>", so a refusal that did not happen shows up as a readable mismatch. Other
// exception types pass through and fail the test.
std::string refusal(const std::function<void()>& action) {
  try {
    action();
  } catch (const results::StoreError& e) {
    return e.what();
  }
  return "<accepted>";
}

TEST(PostgresStore, ARunWrittenByTheWriterReadsBackWholeForTheReader) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  RunRecord run = sampleRun(IdA);
  run.header.respondent = "О'Брайен'); DROP TABLE tst.answers; --";  // bound, never spliced
  RunRecord interrupted = sampleRun(IdB, 179817880000);
  interrupted.end = results::RunEnd{{179817880500, 180}, results::Ending::Interrupted, {}, {}, {}};
  interrupted.header.login = "petrov";
  {
    auto store = results::openStore(s.writer->target(), OpenMode::ReadWrite);
    for (const RunRecord* r : {&run, &interrupted}) {
      store->beginRun(r->header);
      for (const auto& a : r->answers) store->addAnswer(r->header.runId, a);
      store->endRun(r->header.runId, *r->end);
    }
    store->beginRun(begunRun(IdC, 179817890000).header);
  }
  auto reader = results::openStore(s.reader->target(), OpenMode::ReadOnly);
  const std::string role = s.writer->name();
  EXPECT_EQ(reader->loadRun(IdA), recordedBy(run, role));
  EXPECT_EQ(reader->loadRun(IdB), recordedBy(interrupted, role));
  EXPECT_EQ(reader->loadRun(IdC), recordedBy(begunRun(IdC, 179817890000), role)) << "a run that never ended has no end";
  EXPECT_FALSE(reader->loadRun("ffffffff-ffff-4fff-8fff-ffffffffffff"));

  struct Case {
    const char* name;
    void (*set)(results::RunFilter&, const RunRecord&);
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"all, oldest first", [](results::RunFilter&, const RunRecord&) {}, {IdA, IdB, IdC}},
      {"login", [](results::RunFilter& f, const RunRecord&) { f.login = "petrov"; }, {IdB}},
      {"respondent", [](results::RunFilter& f, const RunRecord& r) { f.respondent = r.header.respondent; }, {IdA}},
      {"title", [](results::RunFilter& f, const RunRecord& r) { f.testTitle = r.header.testTitle; }, {IdA, IdB, IdC}},
      {"since", [](results::RunFilter& f, const RunRecord&) { f.since = results::Timestamp{179817880000, 0}; },
       {IdB, IdC}},
      {"until (an instant, whatever its offset)",
       [](results::RunFilter& f, const RunRecord&) { f.until = results::Timestamp{179817880000, 600}; }, {IdA}},
      {"incomplete", [](results::RunFilter& f, const RunRecord&) { f.incompleteOnly = true; }, {IdC}},
  };
  // A run loaded while runs are visited is read in the visit's view.
  reader->forEachRun({}, [&](const RunRecord& r) { EXPECT_EQ(reader->loadRun(r.header.runId), r); });
  for (const Case& c : cases) {
    results::RunFilter filter;
    c.set(filter, run);
    EXPECT_EQ(idsOf(*reader, filter), c.ids) << c.name;
  }
  // The schema's names as an SQL reader meets them.
  EXPECT_EQ(s.db.value("SELECT ending || ' ' || ended_at || ' ' || total_1 || ' ' || total_5 FROM tst.run_summary "
                       "WHERE run_id = '" + IdA + "'"),
            "time_limit 2026-12-25T09:16:45.27+03:00 12 2");
}

TEST(PostgresStore, AWholeRunInsertedAgainLandsOnceAndAPartOneIsCompleted) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  auto store = results::openStore(s.writer->target(), OpenMode::ReadWrite);
  EXPECT_TRUE(store->insertRun(sampleRun(IdA)));
  EXPECT_FALSE(store->insertRun(sampleRun(IdA))) << "a repeat is recognised without reading";
  // Cut off after its first answer, as when the server went away mid-run.
  store->beginRun(sampleRun(IdB).header);
  store->addAnswer(IdB, sampleRun(IdB).answers[0]);
  EXPECT_TRUE(store->insertRun(sampleRun(IdB)));
  EXPECT_FALSE(store->insertRun(sampleRun(IdB)));
  auto reader = results::openStore(s.reader->target(), OpenMode::ReadOnly);
  EXPECT_EQ(reader->loadRun(IdA), recordedBy(sampleRun(IdA), s.writer->name()));
  EXPECT_EQ(reader->loadRun(IdB), recordedBy(sampleRun(IdB), s.writer->name()));
  EXPECT_EQ(s.db.value("SELECT (SELECT count(*) FROM tst.runs) || '/' || (SELECT count(*) FROM tst.answers) || '/' "
                       "|| (SELECT count(*) FROM tst.result_lines)"),
            "2/6/6");
}

TEST(PostgresStore, EndingARunTwiceOrOneNeverBegunIsRefusedAndChangesNothing) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  auto store = results::openStore(s.writer->target(), OpenMode::ReadWrite);
  store->insertRun(sampleRun(IdA));
  const results::RunEnd end = *sampleRun(IdA).end;
  // IdA has already ended and IdB was never begun. Both must give the same message.
  for (const std::string& id : {IdA, IdB})
    EXPECT_EQ(refusal([&] { store->endRun(id, end); }), "запуск не найден в базе или уже завершён") << id;
  // One end and the five totals of sampleRun, all from IdA. Totals left behind by a refused endRun
  // would make the second number larger than 5.
  EXPECT_EQ(s.db.value("SELECT count(*) || '/' || (SELECT count(*) FROM tst.totals) FROM tst.run_ends"), "1/5")
      << "nothing partial is left";
}

// Every statement but INSERT on every table and view, tried as the writer.
TEST(PostgresRoles, TheWriterMayOnlyInsertAndStillRecordsEveryRun) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  auto store = results::openStore(s.writer->target(), OpenMode::ReadWrite);
  store->beginRun(sampleRun(IdA).header);
  for (const auto& a : sampleRun(IdA).answers) store->addAnswer(IdA, a);
  store->endRun(IdA, *sampleRun(IdA).end);
  EXPECT_TRUE(store->insertRun(sampleRun(IdB)));
  EXPECT_FALSE(store->insertRun(sampleRun(IdB)));
  // Counted through the administrator's connection, since the writer cannot read the view. Both
  // ways of recording, by moments and whole, must have left an ended run.
  EXPECT_EQ(s.db.value("SELECT count(*) FROM tst.run_summary WHERE ending IS NOT NULL"), "2");

  for (const char* table : {"run_starts", "run_ends", "answers", "totals", "ranges", "result_lines"}) {
    const std::string t = std::string("tst.") + table;
    // Setting run_id to itself changes no value even if the statement were let through. The error
    // text is searched for, not compared whole, because the server adds the object's name to it.
    for (const std::string& sql : {"SELECT * FROM " + t, "UPDATE " + t + " SET run_id = run_id",
                                   "DELETE FROM " + t, "TRUNCATE " + t})
      EXPECT_NE(test_support::pgRun(s.writer->target(), sql).find("permission denied"), std::string::npos) << sql;
  }
  // Views need their own check: by default PostgreSQL reads a view's tables with the rights of the
  // view's owner, so a grant on the view would show rows that the tables themselves withhold.
  for (const char* view : {"tst.runs", "tst.run_summary"})
    EXPECT_NE(test_support::pgRun(s.writer->target(), std::string("SELECT * FROM ") + view).find("permission denied"),
              std::string::npos)
        << view;
  EXPECT_NE(test_support::pgRun(s.writer->target(), "CREATE TABLE tst.x (a int)").find("permission denied"),
            std::string::npos);
  // Opening and loading sit in one action, so the refusal may come from either step.
  EXPECT_EQ(refusal([&] { results::openStore(s.writer->target(), OpenMode::ReadOnly)->loadRun(IdA); }),
            "нет прав на эту запись в базе");
  EXPECT_EQ(s.db.value("SELECT count(*) || '/' || (SELECT count(*) FROM tst.answers) FROM tst.runs"), "2/6")
      << "nothing was changed";
}

TEST(PostgresRoles, TheReaderMayOnlyRead) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  results::openStore(s.writer->target(), OpenMode::ReadWrite)->insertRun(sampleRun(IdA));
  EXPECT_EQ(results::openStore(s.reader->target(), OpenMode::ReadOnly)->loadRun(IdA),
            recordedBy(sampleRun(IdA), s.writer->name()));
  EXPECT_EQ(refusal([&] { results::openStore(s.reader->target(), OpenMode::ReadWrite)->insertRun(sampleRun(IdB)); }),
            "нет прав на эту запись в базе");
  for (const char* sql : {"DELETE FROM tst.answers", "UPDATE tst.run_starts SET login = 'x'"})
    EXPECT_NE(test_support::pgRun(s.reader->target(), sql).find("permission denied"), std::string::npos) << sql;
}

TEST(PostgresStore, ANewerSchemaIsRefusedAndAMissingOneIsLeftToInit) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  // An empty result means the statement succeeded. Replacing the function makes an otherwise
  // complete schema report version 99.
  ASSERT_EQ(s.db.run("CREATE OR REPLACE FUNCTION tst.schema_version() RETURNS integer LANGUAGE sql AS 'SELECT 99'"),
            "");
  // The action only opens the store, so the version must be checked on opening, in both modes.
  for (const auto mode : {OpenMode::ReadWrite, OpenMode::ReadOnly})
    EXPECT_EQ(refusal([&] { results::openStore(s.writer->target(), mode); }), "база более новой версии (схема 99)");

  // A second database on the same server, without the tst schema.
  test_support::PgDatabase bare(s.db.server());
  // PostgreSQL roles belong to the whole server, not to one database, so the writer made for the
  // first database can log in to this one too.
  ASSERT_EQ(bare.run("GRANT " + s.roles().writer + " TO " + s.writer->name()), "");
  EXPECT_EQ(refusal([&] { results::openStore(bare.as(s.writer->name(), "secret"), OpenMode::ReadWrite); }),
            "нет базы результатов (её создаёт tstres init)");
  // The refused opening must not have left even an empty schema behind.
  EXPECT_EQ(bare.value("SELECT count(*) FROM pg_namespace WHERE nspname = 'tst'"), "0");
  // The owner may create it by writing, as with an SQLite file.
  results::openStore(bare.admin(), OpenMode::ReadWrite)->insertRun(sampleRun(IdA));
  // The value comes back as text, hence to_string. A new schema must be at the latest version, not
  // an earlier step.
  EXPECT_EQ(bare.value("SELECT tst.schema_version()"), std::to_string(results::pg::latestSchemaVersion()));
}

// A TCP port on this machine: closed (refused), or listening and never
// answering (the backlog completes the handshake; nobody reads).
class LocalPort {
 public:
  explicit LocalPort(bool listening) : fd_(::socket(AF_INET, SOCK_STREAM, 0)) {
    // Zeroed, so the port is 0 and bind lets the system pick a free one. getsockname then reads
    // back which port it was.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Both kinds are bound first, so both have a real port number. Closing the socket leaves a
    // number on which nobody listens, and a connection to it is refused at once.
    if (listening) {
      ::listen(fd_, 8);
    } else {
      ::close(fd_);
      // Marks the descriptor as gone, so the destructor does not close a number that may by then
      // belong to something else.
      fd_ = -1;
    }
  }
  ~LocalPort() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Not copyable, because two owners would close the same descriptor twice.
  LocalPort(const LocalPort&) = delete;
  LocalPort& operator=(const LocalPort&) = delete;
  std::string target() const {
    return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=r user=u password=p connect_timeout=1";
  }

 private:
  // Owned by the object; -1 when nothing is left to close.
  int fd_;
  // In host byte order, ready to be printed into the target.
  int port_ = 0;
};

TEST(PostgresStore, ATargetThatCannotBeReachedIsRefusedInBoundedTimeWithTheReason) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  // Both live until the end of the test: the silent socket must stay open while it is being tried.
  const LocalPort closed(false), silent(true);
  struct Case {
    const char* name;
    std::string target;
    const char* reason;
  };
  const Case cases[] = {
      {"a closed port", closed.target(), "сервер недоступен"},
      {"a server that never answers", silent.target(), "сервер не ответил вовремя"},
      {"a wrong password", s.db.as(s.writer->name(), "wrong"), "сервер отказал во входе"},
      {"no such database", test_support::pgTarget(s.db.server(), "nosuchdb"), "нет такой базы на сервере"},
      {"a socket directory with no server", "host=/nonexistent dbname=r", "сервер недоступен"},
  };
  for (const Case& c : cases) {
    // The steady clock is used because a change of the system time cannot shorten or stretch the
    // measured interval.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(refusal([&] { results::openStore(c.target, OpenMode::ReadWrite); }), c.reason) << c.name;
    // A bound, not a speed: connect_timeout=1 must not be waited on forever.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30)) << c.name;
  }
}

}  // namespace
