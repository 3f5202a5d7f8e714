// list with a filter reads the store through an index, never a scan of
// every run: the engine's own query, caught as SQLite prepares it, is put
// to EXPLAIN QUERY PLAN on the store file.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sstream>

#include "cli.h"
#include "results/store.h"
#include "sample_runs.h"
#include "support/temp_directory.h"

namespace tstres {
namespace {

// Keeps the text of every statement any connection of this process runs
// while it lives.
class StatementLog {
 public:
  // Sets the pointer before registering, so that it is ready when the first statement is traced.
  // SQLite calls install for connections opened from now on; one that is already open is not
  // logged, so the log must exist before the store is opened.
  StatementLog() {
    current() = this;
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&install));
  }
  // Cancelling stops new connections from being traced, but one still open keeps its callback;
  // clearing the pointer turns that callback into a no-op.
  ~StatementLog() {
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&install));
    current() = nullptr;
  }
  // A copy's destructor would end the logging while the original still lives.
  StatementLog(const StatementLog&) = delete;
  StatementLog& operator=(const StatementLog&) = delete;

  std::vector<std::string> statements;

 private:
  // SQLite's callbacks are plain functions without an object, so they find the log through this
  // one pointer; two logs must not live at the same time.
  static StatementLog*& current() {
    static StatementLog* log = nullptr;
    return log;
  }
  // Called as a statement starts to run. sqlite3_sql gives the text with its placeholders
  // unfilled, which is the form the plan needs.
  static int trace(unsigned, void*, void* statement, void*) {
    if (current()) current()->statements.emplace_back(sqlite3_sql(static_cast<sqlite3_stmt*>(statement)));
    return 0;
  }
  static int install(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &trace, nullptr);
    return SQLITE_OK;
  }
};

// The plan's lines for the statement, on the store file.
std::string plan(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string lines;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    // The query is only explained, not run, so its parameters can stay unbound. Column 3 of a plan
    // row is its readable text. If preparing fails, the error message is returned instead and
    // appears in the failed check.
    if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) == SQLITE_OK) {
      while (sqlite3_step(st) == SQLITE_ROW) lines += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("\n");
    } else {
      lines = sqlite3_errmsg(db);
    }
    // Must come before the close, which refuses while a statement is open; finalizing null does
    // nothing.
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return lines;
}

TEST(ListPlan, EachFilterUsesItsIndex) {
  test_support::TempDirectory scratch("tstres");
  const std::string db = scratch.path("r.db");
  {
    // The store lives only in this block, so it is released before the tool opens the same file.
    const auto store = results::openStore(db, results::OpenMode::ReadWrite);
    store->insertRun(wholeRun());
    store->insertRun(interruptedRun());
    store->insertRun(unfinishedRun());
  }
  struct Case {
    std::vector<std::string> filter;
    const char* access;
  };
  // SEARCH means the index narrows the rows by the condition shown. The incomplete case is a SCAN,
  // but of the runs_incomplete index and not of the table.
  const Case cases[] = {
      {{"--test", "Утро"}, "SEARCH runs USING INDEX runs_by_test (test_title=?)"},
      {{"--respondent", "Петров"}, "SEARCH runs USING INDEX runs_by_respondent (respondent=?)"},
      {{"--login", "petrov"}, "SEARCH runs USING INDEX runs_by_login (login=?)"},
      {{"--since", "2026-12-26"}, "SEARCH runs USING INDEX runs_by_start (<expr>>?)"},
      {{"--until", "2026-12-26"}, "SEARCH runs USING INDEX runs_by_start (<expr><?)"},
      {{"--since", "2026-12-26", "--until", "2026-12-27"}, "SEARCH runs USING INDEX runs_by_start (<expr>>? AND <expr><?)"},
      {{"--incomplete"}, "SCAN runs USING INDEX runs_incomplete"},
  };
  for (const Case& c : cases) {
    // A fresh log for each case, so that the query of an earlier filter cannot be mistaken for
    // this one's.
    StatementLog log;
    std::vector<std::string> args{"list", db};
    args.insert(args.end(), c.filter.begin(), c.filter.end());
    std::ostringstream out, err;
    ASSERT_EQ(runTool(args, out, err), 0) << err.str();
    std::string query;
    // Opening the store runs statements too, so the filtered query is picked by its text; if
    // several match, the last one counts.
    for (const std::string& sql : log.statements) {
      if (sql.find(" FROM runs WHERE ") != std::string::npos) query = sql;
    }
    // Without this stop, a query worded differently would lead to a plan for empty text.
    ASSERT_FALSE(query.empty()) << testing::PrintToString(log.statements);
    const std::string lines = plan(db, query);
    EXPECT_NE(lines.find(c.access), std::string::npos) << query << "\n" << lines;
  }
}

}  // namespace
}  // namespace tstres
