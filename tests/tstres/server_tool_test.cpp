// tstres against a real PostgreSQL server: init makes the schema and the
// roles, push sends an SQLite store's runs once, and list, show and export
// read the server (as its reader) exactly as they read the SQLite file.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "../results/pg_fixture.h"
#include "cli.h"
#include "results/local_time.h"
#include "results/store.h"
#include "sample_runs.h"
#include "support/temp_directory.h"

namespace tstres {
namespace {

// Runs the tool in process: each call of tool has its own streams and hands back the status with
// both texts. The first test runs init twice and asks the server which rights the roles hold. The
// second fills an SQLite file, pushes it twice as the writer, then gives the same reading commands
// the file and the server in turn and expects equal text.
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
  // Declared after db, so it is destroyed first, while db still exists.
  results_test::DroppedRoles roles;
  roles.server = db.server();
  ASSERT_FALSE(db.server().empty());
  const std::vector<std::string> init{"init", db.admin(), "--writer", roles.roles().writer, "--reader",
                                      roles.roles().reader};
  // The second round meets a schema and roles that are already there and must succeed too.
  for (int i = 0; i < 2; ++i) {
    const Tool t = tool(init);
    ASSERT_EQ(t.status, Clean) << t.err;
  }
  // One word per grant, without DISTINCT: a further table for the writer, or any right other than
  // INSERT, changes this string.
  EXPECT_EQ(db.value("SELECT string_agg(privilege_type, ',' ORDER BY privilege_type) FROM "
                     "information_schema.role_table_grants WHERE grantee = '" + roles.roles().writer + "'"),
            "INSERT,INSERT,INSERT,INSERT,INSERT,INSERT");
  // DISTINCT leaves the number of tables open and pins just the kind of right.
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
    // The server says who pushed each run (a file names no one); all else
    // is the same.
    std::string fromServer = b.out;
    const std::string role = s.writer->name();
    for (auto at = fromServer.find(role); at != std::string::npos; at = fromServer.find(role, at))
      fromServer.erase(at, role.size());
    EXPECT_NE(b.out, fromServer) << "the role is shown: " << testing::PrintToString(c);
    EXPECT_EQ(a.out, fromServer) << testing::PrintToString(c);
  }
  // The server's copies merged back are the file's runs, not differing ones.
  const Tool back = tool({"merge", server, "-o", file});
  EXPECT_EQ(back.status, Clean) << back.err;
  EXPECT_EQ(back.err, "");
}

// The last field of each line, by the run id that leads it.
std::map<std::string, std::string> lastFieldById(const std::string& text, char separator) {
  std::map<std::string, std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto first = line.find(separator), last = line.rfind(separator);
    if (first != std::string::npos) out[line.substr(0, first)] = line.substr(last + 1);
  }
  return out;
}

// Two students, each with a role of their own, record runs by every path a
// writer has (a run's three moments, a whole run as the spool sends it,
// --once); as the reader each run shows the role that recorded it, in the
// list, both exports and the report. A file merged from the server keeps it.
TEST(ServerTool, AsTheReaderEveryRunShowsTheRoleThatRecordedIt) {
  results_test::PgStore s;
  ASSERT_TRUE(s.writer);
  const test_support::PgLogin anna(s.db, s.roles().writer), petr(s.db, s.roles().writer);
  const results::RunRecord whole = wholeRun(), interrupted = interruptedRun(), unfinished = unfinishedRun();
  {
    const auto store = results::openStore(anna.target(), results::OpenMode::ReadWrite);
    store->beginRun(whole.header);
    for (const auto& a : whole.answers) store->addAnswer(whole.header.runId, a);
    store->endRun(whole.header.runId, *whole.end);
  }
  {
    const auto store = results::openStore(petr.target(), results::OpenMode::ReadWrite);
    ASSERT_TRUE(store->insertRun(interrupted));
    ASSERT_TRUE(store->beginRunOnce(unfinished.header, {}));
  }
  const std::map<std::string, std::string> expected = {{whole.header.runId, anna.name()},
                                                       {interrupted.header.runId, petr.name()},
                                                       {unfinished.header.runId, petr.name()}};
  const std::string server = s.reader->target();

  const Tool list = tool({"list", server});
  ASSERT_EQ(list.status, Clean) << list.err;
  EXPECT_EQ(lastFieldById(list.out, '\t'), expected);

  const Tool csv = tool({"export", server, "--format", "csv"});
  ASSERT_EQ(csv.status, Clean) << csv.err;
  EXPECT_TRUE(csv.out.starts_with("run_id,")) << csv.out;
  EXPECT_NE(csv.out.find(",answers,recorded_by\n"), std::string::npos) << "the last column";
  // The test title holds a line break: the rows are told by their ids.
  for (const auto& [id, role] : expected) EXPECT_NE(csv.out.find("," + role + "\n"), std::string::npos) << id;

  const Tool jsonl = tool({"export", server, "--format", "jsonl"});
  ASSERT_EQ(jsonl.status, Clean) << jsonl.err;
  std::map<std::string, std::string> fromJson;
  std::istringstream lines(jsonl.out);
  for (std::string line; std::getline(lines, line);) {
    const auto run = nlohmann::ordered_json::parse(line);
    EXPECT_EQ(run.items().begin().key(), "run_id");
    EXPECT_EQ((--run.end()).key(), "recorded_by") << "the last key";
    fromJson[run.at("run_id")] = run.at("recorded_by");
  }
  EXPECT_EQ(fromJson, expected);

  const Tool page = tool({"report", server});
  ASSERT_EQ(page.status, Clean) << page.err;
  EXPECT_NE(page.out.find("<th>Логин</th><th>Записал</th>"), std::string::npos);
  for (const auto& [id, role] : expected) {
    const auto row = page.out.find("data-run-id=\"" + id + "\"");
    ASSERT_NE(row, std::string::npos) << id;
    const std::string cells = page.out.substr(row, page.out.find("</tr>", row) - row);
    EXPECT_NE(cells.find("<td><bdi>" + role + "</bdi></td>"), std::string::npos) << cells;
  }

  // Merged into a file, the runs keep the server's word.
  test_support::TempDirectory scratch{"tstres"};
  const std::string file = scratch.path("merged.db");
  ASSERT_EQ(tool({"merge", server, "-o", file}).status, Clean);
  EXPECT_EQ(lastFieldById(tool({"list", file}).out, '\t'), expected);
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
