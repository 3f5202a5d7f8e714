// Each fault of a store, made for real, gives the reason docs/results.md's
// table lists for it: the table is read from the document, so the reasons
// and the table cannot drift apart.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "results/store.h"
#include "store_fixture.h"
#include "support/in_child.h"

namespace {

using namespace results_test;
using results::OpenMode;
using test_support::ChildSetup;

// The table's rows: the store's condition, the reason.
std::vector<std::pair<std::string, std::string>> documentedReasons() {
  std::ifstream doc(std::string(TST_SOURCE_DIR) + "/docs/results.md");
  std::vector<std::pair<std::string, std::string>> rows;
  bool inTable = false;
  for (std::string line; std::getline(doc, line);) {
    // Every "## " heading sets the flag afresh, so the table ends at the next section; a "### "
    // heading leaves it alone.
    if (line.starts_with("## ")) inTable = line == "## Failures never cost the run";
    // The column headings are skipped by their first cell, and a rule written as "|---|" fails the
    // "| " test.
    if (!inTable || !line.starts_with("| ") || line.starts_with("| store |")) continue;
    const std::size_t bar = line.find(" | ");
    if (bar == std::string::npos || !line.ends_with(" |")) continue;
    // For "| corrupt | X |" the bar is at 9 and the size 15: the condition is 7 characters from 2,
    // the reason 15 - 9 - 5 = 1 character from 12.
    rows.emplace_back(line.substr(2, bar - 2), line.substr(bar + 3, line.size() - bar - 5));
  }
  return rows;
}

// The reason in the row whose condition starts with `condition`: one of
// the reasons a row lists (joined by "; "), the one `made` gave if there.
std::string documented(const std::string& condition, const std::string& made) {
  for (const auto& [cell, reasons] : documentedReasons()) {
    // The first row that matches decides, so a condition must not also begin an earlier row.
    if (!cell.starts_with(condition)) continue;
    std::istringstream parts(reasons);
    for (std::string part; std::getline(parts, part, ';');) {
      if (part.starts_with(" ")) part.erase(0, 1);
      if (part == made) return part;
    }
    // No listed reason matched, so the whole cell goes back and a failed comparison shows all that
    // was allowed. A row with a placeholder such as "(схема N)" also comes this way, as the real
    // reason holds a number.
    return reasons;
  }
  return "<no row for " + condition + ">";
}

// A failed ASSERT only leaves this function; the caller has to look at HasFatalFailure to stop as
// well.
void runSql(const std::string& db, const std::string& sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

// The reason a store gives when opened to write and given runs, or "".
std::string reasonOf(const std::string& target, int runs = 1) {
  try {
    const auto store = results::openStore(target, OpenMode::ReadWrite);
    std::vector<results::RunRecord> batch;
    // The base number has twelve digits, so each run gets a distinct id of full UUID length: 400
    // runs end in 100000000000 to 100000000399.
    for (int i = 0; i < runs; ++i) {
      results::RunRecord r = sampleRun("00000000-0000-4000-8000-" + std::to_string(100000000000 + i));
      batch.push_back(r);
    }
    // Inside the same try as the open, so a fault met on opening and one met only on writing both
    // come back as a reason.
    store->insertRuns(batch);
    return "";
  } catch (const results::StoreError& e) {
    return e.what();
  }
}

enum class Child { AsIs, Unprivileged, FileSizeLimit, ReadOnlyMount };

// prepare runs in the test's own process, before the child takes on its limits, so it can build
// what the child may not touch. The lambdas capture nothing, which lets them convert to plain
// function pointers.
struct Fault {
  const char* condition;  // how its row in the table begins
  void (*prepare)(const std::string& dir);
  Child child;
  const char* store;  // in the directory
  int runs;           // written after the open
};

// GoogleTest finds this by argument type and names the failing row by its condition instead of
// dumping the struct's bytes.
void PrintTo(const Fault& f, std::ostream* os) { *os << f.condition; }

void storeWithARun(const std::string& dir) { reasonOf(dir + "/r.db"); }

// The mode is set last, and not at all if handing over fails.
void handOverAs(const std::string& path, mode_t mode) {
  ASSERT_TRUE(test_support::handOver(path.c_str()));
  ::chmod(path.c_str(), mode);
}

// Each condition must begin a row of the document's table, and its letters and digits must form a
// name no other entry has.
const Fault Faults[] = {
    {"cannot be made or opened",
     [](const std::string& dir) {
       std::filesystem::create_directory(dir + "/sealed");
       handOverAs(dir + "/sealed", 0555);
     },
     Child::Unprivileged, "sealed/r.db", 1},
    {"a file that is not an SQLite database",
     [](const std::string& dir) { std::ofstream(dir + "/r.db") << std::string(3000, 'x'); }, Child::AsIs, "r.db", 1},
    {"an SQLite database of another program",
     [](const std::string& dir) { runSql(dir + "/r.db", "CREATE TABLE notes (text)"); }, Child::AsIs, "r.db", 1},
    {"read-only (file mode)",
     [](const std::string& dir) {
       // A sound store comes first, so that the file mode is the only thing in the way of writing.
       storeWithARun(dir);
       handOverAs(dir + "/r.db", 0444);
     },
     Child::Unprivileged, "r.db", 1},
    {"a full disk, a file-size limit", [](const std::string&) {}, Child::FileSizeLimit, "r.db", 400},
    {"no permission from the system",
     [](const std::string& dir) {
       // The file ends up owned by root with mode 0600, so the child cannot even read it, unlike
       // the 0444 row.
       storeWithARun(dir);
       handOverAs(dir + "/r.db", 0644);
       ::chown((dir + "/r.db").c_str(), 0, 0);
       ::chmod((dir + "/r.db").c_str(), 0600);
     },
     Child::Unprivileged, "r.db", 1},
    {"a read-only file system",
     [](const std::string& dir) {
       // The store is written while the directory is still writable; only the child sees it
       // read-only.
       std::filesystem::create_directory(dir + "/ro");
       storeWithARun(dir + "/ro");
     },
     Child::ReadOnlyMount, "ro/r.db", 1},
    {"made by a newer version",
     [](const std::string& dir) {
       storeWithARun(dir);
       runSql(dir + "/r.db", "PRAGMA user_version = 99");
     },
     Child::AsIs, "r.db", 1},
    {"corrupt",
     [](const std::string& dir) {
       storeWithARun(dir);
       std::fstream f(dir + "/r.db", std::ios::in | std::ios::out | std::ios::binary);
       // An SQLite file begins with a 100-byte header. Bytes 100 to 3999 are overwritten and the
       // header is kept, so the file still passes for a database and fails on its contents.
       f.seekp(100);
       f << std::string(3900, '\x7f');
     },
     Child::AsIs, "r.db", 1},
};

class StoreReasons : public ::testing::TestWithParam<Fault> {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running. The mode set next lets a child with
    // another user id pass through the directory.
    ASSERT_TRUE(scratch.dir.ok());
    ::chmod(scratch.dir.path("").c_str(), 0755);
  }
  StoreDir scratch;
};

TEST_P(StoreReasons, EachFaultGivesTheReasonItsRowInTheTableLists) {
  const Fault& f = GetParam();
  const std::string dir = scratch.dir.path("");
  f.prepare(dir);
  // The helpers' ASSERTs return only from the helpers, so a half-made fault has to be caught here
  // before the child runs.
  if (HasFatalFailure()) return;
  ChildSetup setup;
  setup.unprivileged = f.child == Child::Unprivileged;
  // 40960 bytes, against which that row writes its 400 runs in one batch.
  if (f.child == Child::FileSizeLimit) setup.fileSizeLimit = 40 * 1024;
  if (f.child == Child::ReadOnlyMount) setup.readOnlyDirectory = dir + "/ro";
  const std::string store = dir + "/" + f.store;
  // Dropped privileges and limits hold for a whole process, so the store is opened in a child and
  // only the reason returns.
  const std::string made = test_support::inChild(setup, [&] { return reasonOf(store, f.runs); });
  std::string expected = documented(f.condition, made);
  // The document writes N for any schema number; the prepared store has 99, so the placeholder
  // becomes "(схема 99)" before comparing.
  const std::string anyVersion = "(схема N)";
  if (const auto n = expected.find(anyVersion); n != std::string::npos) expected.replace(n, anyVersion.size(), "(схема 99)");
  EXPECT_EQ(made, expected);
}

INSTANTIATE_TEST_SUITE_P(Table, StoreReasons, ::testing::ValuesIn(Faults), [](const auto& param) {
  std::string name;
  // GoogleTest allows only letters, digits and underscores in these names: "read-only (file mode)"
  // becomes "readonlyfilemode". The cast matters because isalnum is undefined for negative char
  // values.
  for (const char c : std::string(param.param.condition))
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
});

// A store held by another program past the busy timeout: the one row that
// needs a second connection holding the lock.
TEST(StoreReasonsHeld, AStoreHeldPastTheBusyTimeoutGivesItsRowsReason) {
  StoreDir scratch;
  ASSERT_TRUE(scratch.dir.ok());
  storeWithARun(scratch.dir.path(""));
  sqlite3* holder = nullptr;
  ASSERT_EQ(sqlite3_open(scratch.db.c_str(), &holder), SQLITE_OK);
  // BEGIN IMMEDIATE takes the write lock at once, without needing a write, so the store's own
  // connection finds it held.
  ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const std::string made = reasonOf(scratch.db);
  // The lock is released before the comparison, so the holder is closed whatever the outcome.
  sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(holder);
  EXPECT_EQ(made, documented("held by another program", made));
}

}  // namespace
