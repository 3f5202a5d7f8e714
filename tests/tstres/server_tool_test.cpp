// tstres against a real PostgreSQL server: init makes the schema and the
// roles, push sends an SQLite store's runs once, and list, show and export
// read the server (as its reader) exactly as they read the SQLite file.
#include <gtest/gtest.h>

#include <sstream>

#include "../results/pg_fixture.h"
#include "cli.h"
#include "results/local_time.h"
#include "results/store.h"
#include "sample_runs.h"
#include "support/temp_directory.h"

namespace tstres {
namespace {

struct Tool {
  int status = 0;
  std::string out, err;
};

Tool tool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = runTool(args, out, err);
  return {status, out.str(), err.str()};
}

TEST(ServerTool, InitMakesTheSchemaAndRolesOnceAndRefusesAFile) {
  test_support::PgDatabase db;
  results_test::DroppedRoles roles;
  roles.server = db.server();
  ASSERT_FALSE(db.server().empty());
  const std::vector<std::string> init{"init", db.admin(), "--writer", roles.roles().writer, "--reader",
                                      roles.roles().reader};
  for (int i = 0; i < 2; ++i) {
    const Tool t = tool(init);
    ASSERT_EQ(t.status, Clean) << t.err;
  }
  EXPECT_EQ(db.value("SELECT string_agg(privilege_type, ',' ORDER BY privilege_type) FROM "
                     "information_schema.role_table_grants WHERE grantee = '" + roles.roles().writer + "'"),
            "INSERT,INSERT,INSERT,INSERT,INSERT,INSERT");
  EXPECT_EQ(db.value("SELECT string_agg(DISTINCT privilege_type, ',') FROM information_schema.role_table_grants "
                     "WHERE grantee = '" + roles.roles().reader + "'"),
            "SELECT");
  test_support::TempDirectory scratch{"tstres"};
  EXPECT_EQ(tool({"init", scratch.path("r.db")}).status, Errors);
  EXPECT_EQ(tool({"init", db.as("nobody_here", "x")}).err, "tstres init: сервер отказал во входе\n");
}

TEST(ServerTool, PushedRunsReadBackFromTheServerAsFromTheFile) {
  results_test::PgStore s;
  ASSERT_TRUE(s.writer);
  test_support::TempDirectory scratch{"tstres"};
  const std::string file = scratch.path("r.db");
  {
    const auto store = results::openStore(file, results::OpenMode::ReadWrite);
    for (const auto& r : {wholeRun(), interruptedRun(), unfinishedRun()}) store->insertRun(r);
  }
  const Tool first = tool({"push", file, s.writer->target()});
  ASSERT_EQ(first.status, Clean) << first.err;
  EXPECT_EQ(first.out, file + ": 3 runs sent, 0 already there\n");
  EXPECT_EQ(tool({"push", file, s.writer->target()}).out, file + ": 0 runs sent, 3 already there\n");

  const std::string server = s.reader->target();
  const std::vector<std::vector<std::string>> commands = {
      {"list"},
      {"list", "--incomplete"},
      {"list", "--until", "2026-12-26", "--since", "2026-12-25"},
      {"show", wholeRun().header.runId},
      {"show", interruptedRun().header.runId},
      {"export", "--format", "csv"},
      {"export", "--format", "csv", "--excel"},
      {"export", "--format", "jsonl"},
  };
  for (const auto& c : commands) {
    std::vector<std::string> onFile{c[0], file}, onServer{c[0], server};
    onFile.insert(onFile.end(), c.begin() + 1, c.end());
    onServer.insert(onServer.end(), c.begin() + 1, c.end());
    const Tool a = tool(onFile), b = tool(onServer);
    EXPECT_EQ(b.status, Clean) << b.err;
    EXPECT_FALSE(a.out.empty()) << testing::PrintToString(c);
    EXPECT_EQ(a.out, b.out) << testing::PrintToString(c);
  }
}

}  // namespace
}  // namespace tstres

namespace tstres {
namespace {

// retake on both engines: recorded, the run kept, the test free again for
// that student under --once (asked, on the server, as the writer).
void expectRetakeFreesTheTest(const std::string& owner, const std::string& writer) {
  const results::RunRecord ended = wholeRun();
  // Recorded by the student's own role: only those runs count for its --once.
  auto asked = results::openStore(writer, results::OpenMode::ReadWrite);
  asked->insertRun(ended);
  results::RunHeader again = ended.header;
  again.runId = "00000000-0000-4000-8000-0000000000aa";
  again.startedAt = results::localNow();
  EXPECT_FALSE(asked->beginRunOnce(again, {}));

  const Tool t = tool({"retake", owner, ended.header.runId});
  ASSERT_EQ(t.status, Clean) << t.err;
  EXPECT_EQ(t.out, ended.header.runId + ": retake recorded\n");
  again.startedAt = results::localNow();
  EXPECT_TRUE(asked->beginRunOnce(again, {}));
  EXPECT_TRUE(results::openStore(owner, results::OpenMode::ReadOnly)->loadRun(ended.header.runId))
      << "the run is kept";

  const Tool missing = tool({"retake", owner, "00000000-0000-4000-8000-0000000000bb"});
  EXPECT_EQ(missing.status, Errors);
  EXPECT_NE(missing.err.find("no run 00000000-0000-4000-8000-0000000000bb"), std::string::npos) << missing.err;
}

TEST(RetakeTool, RecordsARetakeOnAFileAndFreesTheTest) {
  test_support::TempDirectory scratch{"tstres"};
  expectRetakeFreesTheTest(scratch.path("r.db"), scratch.path("r.db"));
}

TEST(RetakeTool, RecordsARetakeOnAServerAndFreesTheTestForItsWriter) {
  results_test::PgStore s;
  ASSERT_TRUE(s.writer);
  expectRetakeFreesTheTest(s.db.admin(), s.writer->target());
}

}  // namespace
}  // namespace tstres
