// A server that holds a statement (a table locked by another session, a
// relay that passes the login and then holds every reply) never holds the
// run: every wait has a bound, a stop request ends it at once, and the run
// goes to the spool and lands once when the server answers again. Also what
// an owner's session calls, a run the server refuses for what it holds, and
// a target shown with its password masked.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <stdexcept>
#include <string>

#include "pg_fixture.h"
#include "results/spool.h"
#include "results/store.h"
#include "results/store_target.h"
#include "results/store_writer.h"
#include "store_fixture.h"
#include "support/pg_relay.h"

namespace {

using namespace results_test;
using results::OpenMode;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const std::string IdA = "0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d";
const std::string IdB = "1b5d2e4f-7c3a-4b9f-8d2e-3f4a5b6c7d8e";
const std::string IdC = "2c6e3f5a-8d4b-4c0a-9e3f-4a5b6c7d8e9f";

// The documented bound of finish() and of one statement, and what a busy
// machine may add to it.
constexpr auto Bound = results::StoreWriter::Patience + std::chrono::seconds(2);

using test_support::HeldLock;

long long count(const PgStore& s, const std::string& sql) { return std::stoll(s.db.value(sql)); }

// The run is on the server whole, once.
void expectLandedOnce(const PgStore& s, const results::RunRecord& run) {
  const auto back = results::openStore(s.db.admin(), OpenMode::ReadOnly)->loadRun(run.header.runId);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, recordedBy(run, s.writer->name()));
  EXPECT_EQ(count(s, "SELECT count(*) FROM tst.run_starts"), 1);
  EXPECT_EQ(count(s, "SELECT count(*) FROM tst.answers"), static_cast<long long>(run.answers.size()));
}

enum class Stall { LockedTable, HeldReplies };

// The run begins while the server answers; then it stops answering, and the
// rest of the run (its answers, its end) waits on it.
struct Stalled {
  PgStore s;
  test_support::TempDirectory dir{"tstspool"};
  fs::path spool = dir.path("spool");
  test_support::PgRelay relay{s.db.server()};
  std::unique_ptr<HeldLock> lock;

  std::string target(Stall how) const {
    return how == Stall::HeldReplies ? relay.target(s.db.name(), s.writer->name(), s.writer->password())
                                     : s.writer->target();
  }
  void stall(Stall how) {
    if (how == Stall::HeldReplies) relay.hold();
    else lock = std::make_unique<HeldLock>(s.db.admin(), "LOCK TABLE tst.answers, tst.run_ends IN ACCESS EXCLUSIVE MODE");
  }
  void answerAgain() {
    relay.release();
    lock.reset();
  }
  bool begun() const { return s.db.value("SELECT count(*) FROM tst.run_starts") == "1"; }
};

TEST(ServerBounds, AStalledServerIsGivenUpOnWithinTheBoundAndTheRunLandsOnceFromTheSpool) {
  for (const Stall how : {Stall::LockedTable, Stall::HeldReplies}) {
    Stalled t;
    ASSERT_TRUE(t.s.writer);
    const results::RunRecord run = sampleRun(IdA);
    Clock::time_point ended;
    {
      results::StoreWriter writer(t.target(how), run.header, t.spool);
      // Only once the start landed: the server answered the login.
      for (const auto until = Clock::now() + Bound; !t.begun() && Clock::now() < until;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_TRUE(t.begun());
      t.stall(how);
      for (const auto& a : run.answers) writer.addAnswer(a);
      writer.endRun(*run.end);
      const auto start = Clock::now();
      EXPECT_EQ(writer.finish(), "сервер не ответил вовремя");
      ended = Clock::now();
      EXPECT_LT(ended - start, Bound) << "finish() waits no longer than its bound";
      EXPECT_TRUE(writer.keptLocally());
    }
    t.answerAgain();
    const auto report = results::flushSpool(t.spool, t.s.writer->target());
    EXPECT_EQ(report.sent, 1);
    EXPECT_EQ(report.problems, std::vector<std::string>{});
    expectLandedOnce(t.s, run);
  }
}

TEST(ServerBounds, AStopRequestEndsTheWaitAtOnceAndTheRunIsSpooled) {
  Stalled t;
  ASSERT_TRUE(t.s.writer);
  const results::RunRecord run = sampleRun(IdA);
  struct EndRequest : std::runtime_error {
    EndRequest() : std::runtime_error("end") {}
  };
  {
    results::StoreWriter writer(t.target(Stall::HeldReplies), run.header, t.spool);
    for (const auto until = Clock::now() + Bound; !t.begun() && Clock::now() < until;)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    t.stall(Stall::HeldReplies);
    for (const auto& a : run.answers) writer.addAnswer(a);
    writer.endRun(*run.end);
    // The program's pause answers an end request by throwing.
    const auto start = Clock::now();
    EXPECT_THROW(writer.finish([](int) { throw EndRequest(); }), EndRequest);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_TRUE(writer.keptLocally());
  }
  const auto kept = results::parseSpoolText([&] {
    std::ifstream in(t.spool / (IdA + ".run"));
    return std::string(std::istreambuf_iterator<char>(in), {});
  }());
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->run, run) << "kept whole, to its end";
}

TEST(ServerBounds, InitWaitsForAnotherSessionsLockNoLongerThanTheBound) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  // Another init that stalls holding the schema's lock.
  const HeldLock lock(s.db.admin(), "SELECT pg_advisory_xact_lock(7372811)");
  const auto start = Clock::now();
  std::string reason;
  try {
    results::initialisePostgresStore(s.db.admin(), s.roles());
  } catch (const results::StoreError& e) {
    reason = e.what();
  }
  EXPECT_EQ(reason, "сервер не ответил вовремя");
  EXPECT_LT(Clock::now() - start, Bound);
}

TEST(ServerOwner, AnObjectAWriterPlantedIsNeverWhatTheOwnersSessionCalls) {
  PgStore s;
  ASSERT_TRUE(s.writer);
  // Where public is writable (the default before PostgreSQL 15).
  ASSERT_EQ(s.db.run("GRANT CREATE ON SCHEMA public TO PUBLIC"), "");
  const char* planted[] = {
      "CREATE FUNCTION public.pg_advisory_xact_lock(integer) RETURNS void LANGUAGE sql AS "
      "'CREATE TABLE public.planted_ran ()'",
      "CREATE FUNCTION public.count(integer) RETURNS bigint LANGUAGE sql AS "
      "'CREATE TABLE public.planted_ran (); SELECT 1::bigint'",
      "CREATE FUNCTION public.set_config(text, text, boolean) RETURNS text LANGUAGE sql AS "
      "'CREATE TABLE public.planted_ran (); SELECT ''x'''",
  };
  for (const char* sql : planted) ASSERT_EQ(test_support::pgRun(s.writer->target(), sql), "") << sql;
  results::initialisePostgresStore(s.db.admin(), s.roles());
  EXPECT_EQ(s.db.value("SELECT count(*) FROM pg_class WHERE relname = 'planted_ran'"), "0");
}

TEST(ServerOwner, InitWithoutTheRightToCreateRolesChangesNothing) {
  DroppedRoles owner;  // first made, last gone: the database goes before its owner
  test_support::PgDatabase db;
  owner.server = db.server();
  const std::string name = owner.roles().writer;
  ASSERT_EQ(db.run("CREATE ROLE " + name + " LOGIN PASSWORD 'secret'"), "");
  ASSERT_EQ(db.run("ALTER DATABASE " + db.name() + " OWNER TO " + name), "");
  std::string reason;
  try {
    results::initialisePostgresStore(db.as(name, "secret"),
                                     {test_support::uniqueName("writer"), test_support::uniqueName("reader")});
  } catch (const results::StoreError& e) {
    reason = e.what();
  }
  EXPECT_EQ(reason, "нет права создавать роли (CREATEROLE); ничего не изменено");
  EXPECT_EQ(db.value("SELECT count(*) FROM pg_namespace WHERE nspname = 'tst'"), "0") << "no schema without grants";
}

TEST(ServerRefusals, ARunTheServerRefusesIsSetAsideAndTheOthersGoOn) {
  // A database in a single-byte encoding: the init refuses it, and a run
  // whose name it cannot hold is refused run by run.
  test_support::PgDatabase db;
  const std::string win = test_support::uniqueName("win");
  ASSERT_EQ(test_support::pgRun(test_support::pgTarget(db.server(), "postgres"),
                                "CREATE DATABASE " + win +
                                    " ENCODING 'WIN1251' TEMPLATE template0 LC_COLLATE 'C' LC_CTYPE 'C'"),
            "");
  const std::string target = test_support::pgTarget(db.server(), win);
  std::string reason;
  try {
    results::initialisePostgresStore(target, {});
  } catch (const results::StoreError& e) {
    reason = e.what();
  }
  EXPECT_EQ(reason, "база в кодировке WIN1251, а не UTF8: в ней не сохранить любые имена (создайте базу с ENCODING 'UTF8')");

  test_support::TempDirectory dir{"tstspool"};
  const fs::path spool = dir.path("spool");
  results::RunRecord refused = sampleRun(IdA);
  refused.header.respondent = "Müller Jörg";  // not in WIN1251; sorted first
  for (const results::RunRecord& run : {refused, sampleRun(IdB), sampleRun(IdC)})
    results::SpoolEntry(spool, run.header.runId).keep({target, run});
  for (int flush = 0; flush < 2; ++flush) {
    const auto report = results::flushSpool(spool, std::nullopt);
    EXPECT_EQ(report.sent, flush == 0 ? 2 : 0);
    EXPECT_EQ(report.kept, 1);
    EXPECT_EQ(report.problems, std::vector<std::string>{IdA + ".refused: отказано: текст не представим в кодировке базы"});
  }
  EXPECT_TRUE(fs::exists(spool / (IdA + ".refused")));
  EXPECT_FALSE(fs::exists(spool / (IdA + ".run")));
  EXPECT_EQ(test_support::pgValue(target, "SELECT count(*) FROM tst.run_ends"), "2");
  test_support::pgRun(test_support::pgTarget(db.server(), "postgres"), "DROP DATABASE " + win + " WITH (FORCE)");
}

TEST(ServerTargets, APasswordIsNeverShown) {
  struct Case {
    const char* target;
    const char* shown;
  };
  const Case cases[] = {
      {"postgresql://student:SECRET@tst.school.lan/results", "user=student password=*** dbname=results host=tst.school.lan"},
      {"host=tst.school.lan dbname=results user=student password=SECRET",
       "user=student password=*** dbname=results host=tst.school.lan"},
      {"postgresql://tst.school.lan/results?password=SECRET", "password=*** dbname=results host=tst.school.lan"},
      {"host=tst.school.lan dbname=results", "host=tst.school.lan dbname=results"},
      {"host=x password='SE CRET", "(неверная строка подключения)"},
      {"/srv/results.db", "/srv/results.db"},
  };
  for (const Case& c : cases) EXPECT_EQ(results::shownTarget(c.target), c.shown) << c.target;
}

}  // namespace
