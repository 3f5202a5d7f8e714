// Stores written by something else: one run with a value that does not
// belong is skipped by every reading command with a warning naming it, the
// others are read; tables that are missing or are not tables name what is
// missing; a store still being made by its first writer holds no runs yet.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <fstream>
#include <sstream>

#include "cli.h"
#include "commands.h"
#include "results/store.h"
#include "sample_runs.h"
#include "support/temp_directory.h"

namespace tstres {
namespace {

// Statements run straight through SQLite, as another program would.
void sql(const std::string& db, const std::string& statements) {
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(handle, statements.c_str(), nullptr, nullptr, &error);
  const std::string reason = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(handle);
  ASSERT_EQ(rc, SQLITE_OK) << reason;
}

results::RunRecord numbered(int n) {
  results::RunRecord r = wholeRun();
  r.header.runId = "b0000000-0000-4000-8000-00000000000" + std::to_string(n);
  r.header.startedAt.unixCs += n * 100;
  r.end->endedAt.unixCs += n * 100;
  return r;
}

const std::string badId = numbered(2).header.runId;

class BadRows : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.ok()); }

  std::string path(const std::string& name) const { return scratch.path(name); }

  // Three runs; the middle one is then spoilt by `spoil` (its id is badId).
  // The tables lose STRICT and their checks, as a store made by another
  // program's schema would lack them, so a value of any type can be put in.
  void storeWithOneBadRun(const std::string& spoil) {
    {
      const auto store = results::openStore(db, results::OpenMode::ReadWrite);
      for (int n = 1; n <= 3; ++n) ASSERT_TRUE(store->insertRun(numbered(n)));
    }
    sql(db, "PRAGMA writable_schema = ON; "
            "UPDATE sqlite_master SET sql = replace(sql, ') STRICT, WITHOUT ROWID', ') WITHOUT ROWID') "
            "WHERE type = 'table';");
    sql(db, "PRAGMA ignore_check_constraints = ON; " + spoil);
  }

  int tool(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return runTool(args, out_, err_);
  }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }
  // The runs in what a command printed (a CSV row may span lines).
  int runs() const {
    int n = 0;
    for (std::size_t at = out().find("b0000000-"); at != std::string::npos; at = out().find("b0000000-", at + 1)) ++n;
    return n;
  }

  test_support::TempDirectory scratch{"tstres"};
  const std::string db = path("r.db");

 private:
  std::ostringstream out_, err_;
};

struct Spoilt {
  const char* name;
  std::string statement;
  const char* reason;
};

void PrintTo(const Spoilt& s, std::ostream* os) { *os << s.name; }

class BadRun : public BadRows, public ::testing::WithParamInterface<Spoilt> {};

const std::string where = " WHERE run_id = '" + badId + "'";

INSTANTIATE_TEST_SUITE_P(
    Values, BadRun,
    ::testing::Values(
        Spoilt{"StartThatDoesNotParse", "UPDATE runs SET started_at = '2026-13-45'" + where,
               "неверное время в столбце started_at"},
        Spoilt{"EndThatDoesNotParse", "UPDATE runs SET ended_at = 'yesterday'" + where,
               "неверное время в столбце ended_at"},
        Spoilt{"TextForANumber", "UPDATE runs SET test_number = 'two'" + where,
               "неверное значение в столбце test_number"},
        Spoilt{"RealForAnElapsedTime", "UPDATE answers SET elapsed_cs = 3.25e15" + where,
               "неверное значение в столбце answers.elapsed_cs"},
        Spoilt{"ElapsedTimeOfAges", "UPDATE answers SET elapsed_cs = 1234567890123456" + where,
               "неверное значение в столбце answers.elapsed_cs"},
        Spoilt{"AnswerOutOfReach", "UPDATE answers SET answer = 0" + where, "неверное значение в столбце answers.answer"},
        Spoilt{"BytesForAText", "UPDATE runs SET login = x'00ff'" + where, "неверное значение в столбце login"},
        Spoilt{"ScaleOutOfReach", "UPDATE totals SET scale = scale + 10" + where,
               "неверное значение в столбце totals.scale"},
        Spoilt{"UnknownEnding", "UPDATE runs SET ending = 'gave up'" + where, "неверное значение в столбце ending"}),
    [](const auto& param) { return std::string(param.param.name); });

// Every reading command reads the two good runs and names the bad one.
TEST_P(BadRun, IsSkippedWithAWarningNamingItAndTheOthersAreRead) {
  storeWithOneBadRun(GetParam().statement);
  const std::string warning =
      ": warning: " + db + ": run " + badId + " skipped: " + GetParam().reason + "\n";

  EXPECT_EQ(tool({"list", db}), Warnings);
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(err(), "tstres list" + warning);

  EXPECT_EQ(tool({"export", db, "--format", "csv"}), Warnings);
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(err(), "tstres export" + warning);

  EXPECT_EQ(tool({"export", db, "--format", "jsonl", "-o", path("r.jsonl")}), Warnings);
  EXPECT_EQ(err(), "tstres export" + warning);

  EXPECT_EQ(tool({"report", db, "-o", path("r.html")}), Warnings);
  EXPECT_EQ(err(), "tstres report" + warning);

  EXPECT_EQ(tool({"show", db, badId}), Errors);
  EXPECT_NE(err().find(GetParam().reason), std::string::npos) << err();

  // The bad run never reaches a real store.
  EXPECT_EQ(tool({"merge", db, "-o", path("d.db")}), Warnings);
  EXPECT_EQ(out(), db + ": 2 runs added, 0 already in " + path("d.db") + "\n");
  EXPECT_EQ(tool({"list", path("d.db")}), Clean);
  EXPECT_EQ(runs(), 2);
  EXPECT_EQ(out().find(badId), std::string::npos);
}

TEST_F(BadRows, MissingTablesOrViewsInTheirPlaceAreNamed) {
  storeWithOneBadRun("DROP TABLE result_lines; DROP TABLE ranges;");
  const std::vector<std::vector<std::string>> commands = {{"list", db}, {"export", db, "--format", "csv"}};
  for (const auto& args : commands) {
    EXPECT_EQ(tool(args), Errors);
    EXPECT_EQ(err(), "tstres " + args[0] + ": " + db + ": файл не является базой результатов: нет таблицы ranges\n");
  }
  sql(db, "CREATE TABLE ranges (run_id, scale, \"range\", low, high, text); "
          "CREATE VIEW result_lines AS SELECT run_id, 1 AS line, 'x' AS text FROM runs;");
  EXPECT_EQ(tool({"list", db}), Errors);
  EXPECT_EQ(err(), "tstres list: " + db + ": файл не является базой результатов: нет таблицы result_lines\n");
  // Nor is it written to.
  results::openStore(path("good.db"), results::OpenMode::ReadWrite)->insertRun(numbered(7));
  EXPECT_EQ(tool({"merge", path("good.db"), "-o", db}), Errors);
  EXPECT_EQ(err(), "tstres merge: " + db + ": файл не является базой результатов: нет таблицы result_lines\n");
}

// The first copy of tst makes the file, switches it to WAL, then makes the
// tables in one transaction: a reader in between sees an empty store.
TEST_F(BadRows, AStoreBeingMadeHoldsNoRunsYet) {
  const std::vector<std::pair<std::string, std::string>> stages = {
      {"empty.db", ""}, {"wal.db", "PRAGMA journal_mode = WAL; CREATE TABLE x (a); DROP TABLE x;"}};
  for (const auto& [name, statements] : stages) {
    const std::string file = path(name);
    std::ofstream{file};
    if (!statements.empty()) sql(file, statements);
    EXPECT_EQ(tool({"list", file}), Clean) << name << ": " << err();
    EXPECT_EQ(out(), "");
    EXPECT_EQ(tool({"export", file, "--format", "csv"}), Clean) << name << ": " << err();
    EXPECT_EQ(out().find('\n'), out().size() - 1) << name;  // the header alone
    EXPECT_EQ(tool({"show", file, badId}), Errors) << name;
  }
}

}  // namespace
}  // namespace tstres
