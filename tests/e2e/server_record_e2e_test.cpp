// The same run recorded by the real program, in take mode and through the
// menus, into an SQLite file and into a PostgreSQL server (as a role that
// may only insert): tstres exports the two alike, field for field, but for
// what differs between two runs (the run id, the times, the terminal); and
// --once refuses a second run on the server as on the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "results/pg_fixture.h"
#include "results/pg_store.h"
#include "results_e2e_fixture.h"
#include "sample_run.h"
#include "support/postgres.h"

namespace {

using namespace e2e::sample;
using nlohmann::json;

class ServerRecord : public ResultsEndToEnd {
 protected:
  void SetUp() override {
    ResultsEndToEnd::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_FALSE(db.server().empty());
    roles.server = db.server();
    results::initialisePostgresStore(db.admin(), roles.roles());
    writer = std::make_unique<test_support::PgLogin>(db, roles.roles().writer);
    reader = std::make_unique<test_support::PgLogin>(db, roles.roles().reader);
    const std::string pass = dir + "/pgpass";
    std::ofstream(pass) << "*:*:*:" << writer->name() << ":" << writer->password() << "\n*:*:*:" << reader->name()
                        << ":" << reader->password() << "\n";
    ::chmod(pass.c_str(), 0600);
    options.environment["PGPASSFILE"] = pass;
    options.environment["XDG_STATE_HOME"] = dir + "/state";
  }

  std::string target(const test_support::PgLogin& login) const {
    return test_support::pgTarget(db.server(), db.name(), login.name());
  }

  // "Столицы" in take mode, all three right, into the store; its exit
  // status. With `more` (--once) the program is expected to refuse.
  int takeARun(const std::string& store, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args{"--take", "tst.bib", "--test", "3", "--results-db", store, "--respondent",
                                  "Иванова Анна", "--results-file", "class.txt"};
    args.insert(args.end(), more.begin(), more.end());
    e2e::PtySession s(e2e::binPath("tst"), args, options);
    const auto answer = [&](const char* question, const char* key, const char* previous) {
      EXPECT_TRUE(s.waitFor([&] { return s.contains(question) && (!previous || !s.contains(previous)); }))
          << s.dump();
      s.send(key);
    };
    if (!more.empty()) {  // --once after a completed run: refused in its window until a key
      EXPECT_TRUE(s.waitForText("Этот тест уже пройден")) << s.dump();
      s.send(" ");
      const auto refused = s.waitExit();
      EXPECT_TRUE(refused.has_value()) << s.dump();
      return refused ? refused->code : -1;
    }
    answer("Столица Франции?", "2", nullptr);
    answer("Столица Японии?", "1", "Столица Франции?");
    answer("Столица Австралии?", "3", "Столица Японии?");
    EXPECT_TRUE(s.waitFor([&] { return s.contains("Отлично!"); })) << s.dump();
    s.send(e2e::keys::Esc);
    EXPECT_TRUE(s.waitForText("Результаты успешно выведены в файл class.txt")) << s.dump();
    EXPECT_FALSE(s.contains("Результат не записан")) << s.dump();
    s.send(" ");  // the pause after the outputs' lines
    const auto status = s.waitExit();
    EXPECT_TRUE(status.has_value()) << s.dump();
    return status ? status->code : -1;
  }

  // A whole run of the sample's first test through the menus into the store.
  void recordARun(const std::string& store) {
    e2e::PtySession s(e2e::binPath("tst"), {"--results-db", store, "--respondent", "Иванова Анна"}, options);
    startTheRun(s);
    if (HasFatalFailure()) return;
    answerEveryQuestion(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] { return resultShown(s); })) << s.dump();
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitForText("Результаты успешно выведены в файл tstout.txt")) << s.dump();
    leaveByAltX(s);
    EXPECT_FALSE(s.contains("Результат не записан")) << s.dump();
  }

  // tstres export --format jsonl of the store's one run, with the fields
  // that differ between two runs taken out.
  json exported(const std::string& store) {
    e2e::PtySession s(e2e::binPath("tstres"), {"export", store, "--format", "jsonl", "-o", dir + "/out.jsonl"},
                      options);
    const auto status = s.waitExit();
    EXPECT_TRUE(status.has_value() && *status == (e2e::ExitStatus{false, 0})) << s.dump();
    std::ifstream in(dir + "/out.jsonl");
    std::string line, second;
    std::getline(in, line);
    EXPECT_FALSE(std::getline(in, second)) << "one run";
    json run = json::parse(line);
    for (const char* field : {"run_id", "started_at", "ended_at", "duration_s", "terminal"}) run.erase(field);
    for (json& a : run.at("answers")) a.erase("elapsed_cs");
    return run;
  }

  results_test::DroppedRoles roles;  // first made, last gone
  test_support::PgDatabase db;
  std::unique_ptr<test_support::PgLogin> writer, reader;
};

TEST_F(ServerRecord, ATakeModeRunOnTheServerIsTheRunInTheFileAndOnceHoldsOnBoth) {
  ASSERT_EQ(takeARun("r.db"), 0);
  ASSERT_EQ(takeARun(target(*writer)), 0);
  const json onFile = exported("r.db");
  json onServer = exported(target(*reader));
  EXPECT_EQ(onServer.at("recorded_by"), writer->name()) << "the server says who recorded it; a file has no one";
  onServer["recorded_by"] = "";
  EXPECT_EQ(onServer, onFile);
  EXPECT_EQ(onServer.at("ending"), "end");
  EXPECT_EQ(onServer.at("answers").size(), 3u);
  EXPECT_FALSE(onServer.at("ranges").empty());
  EXPECT_FALSE(onServer.at("result_lines").empty());
  for (const std::string& store : {std::string("r.db"), target(*writer)})
    EXPECT_EQ(takeARun(store, {"--once"}), 172) << store;
}

TEST_F(ServerRecord, ARunOnTheServerIsTheRunInTheFile) {
  recordARun("r.db");
  if (HasFatalFailure()) return;
  recordARun(target(*writer));
  if (HasFatalFailure()) return;
  const json onFile = exported("r.db");
  json onServer = exported(target(*reader));
  EXPECT_EQ(onServer.at("recorded_by"), writer->name()) << "the server says who recorded it; a file has no one";
  onServer["recorded_by"] = "";
  EXPECT_EQ(onServer, onFile);
  EXPECT_EQ(onServer.at("ending"), "end");
  EXPECT_FALSE(onServer.at("answers").empty());
  EXPECT_EQ(onServer.at("totals").size(), 5u);
  EXPECT_FALSE(onServer.at("result_lines").empty());
}

}  // namespace
