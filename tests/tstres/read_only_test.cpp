// Whoever may read a store may read it with tstres: a store in a directory
// the reader may not write, or on a read-only mount, where SQLite cannot
// make the -shm file that WAL needs.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>
#include <sstream>

#include "cli.h"
#include "commands.h"
#include "results/store.h"
#include "sample_runs.h"
#include "support/in_child.h"
#include "support/temp_directory.h"

namespace tstres {
namespace {

using test_support::ChildSetup;
using test_support::inChild;

results::RunRecord numbered(int n) {
  results::RunRecord r = wholeRun();
  r.header.runId = "c0000000-0000-4000-8000-00000000000" + std::to_string(n);
  r.header.startedAt.unixCs += n * 100;
  r.end->endedAt.unixCs += n * 100;
  return r;
}

// The status, then what the command wrote, as the child saw them.
std::string toolInChild(const ChildSetup& setup, const std::vector<std::string>& args) {
  return inChild(setup, [&] {
    std::ostringstream out, err;
    const int status = runTool(args, out, err);
    return std::to_string(status) + "\n" + out.str() + err.str();
  });
}

class ReadOnly : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.ok());
    std::filesystem::create_directory(dir);
    // Three runs, the store closed: no -wal or -shm is left beside it.
    {
      const auto store = results::openStore(db, results::OpenMode::ReadWrite);
      for (int n = 1; n <= 3; ++n) ASSERT_TRUE(store->insertRun(numbered(n)));
    }
    ASSERT_FALSE(std::filesystem::exists(db + "-shm"));
    ::chmod(scratch.path("").c_str(), 0755);
    ::chmod(dir.c_str(), 0755);
    ::chmod(db.c_str(), 0644);
  }

  static ChildSetup unprivileged() {
    ChildSetup s;
    s.unprivileged = true;
    return s;
  }

  // Every reading command reads the three runs.
  void expectEveryCommandReads(const ChildSetup& setup) {
    const std::string list = toolInChild(setup, {"list", db});
    EXPECT_TRUE(list.starts_with("0\n")) << list;
    for (int n = 1; n <= 3; ++n) EXPECT_NE(list.find(numbered(n).header.runId), std::string::npos) << list;
    const std::string csv = toolInChild(setup, {"export", db, "--format", "csv"});
    EXPECT_TRUE(csv.starts_with("0\nrun_id,")) << csv;
    EXPECT_EQ(toolInChild(setup, {"show", db, numbered(2).header.runId}).substr(0, 2), "0\n");
    EXPECT_EQ(toolInChild(setup, {"report", db}).substr(0, 2), "0\n");
  }

  test_support::TempDirectory scratch{"tstres"};
  const std::string dir = scratch.path("store");
  const std::string db = dir + "/r.db";
};

// Before: "база доступна только для чтения" (status 2).
TEST_F(ReadOnly, AStoreInADirectoryTheReaderMayNotWriteIsRead) {
  expectEveryCommandReads(unprivileged());
  EXPECT_FALSE(std::filesystem::exists(db + "-shm"));
}

// Before: "не удаётся открыть или создать файл", even for root.
TEST_F(ReadOnly, AStoreOnAReadOnlyMountIsRead) {
  ChildSetup mount;
  mount.readOnlyDirectory = dir;
  expectEveryCommandReads(mount);
}

// Read as immutable, the main file alone is read: a writer's checkpoint
// meanwhile would be read torn, so a store that changed under the reader is
// an error, never runs read half old and half new.
TEST_F(ReadOnly, AStoreThatChangesWhileReadAsImmutableIsAnError) {
  ASSERT_TRUE(test_support::handOver(db.c_str()));
  const std::string result = inChild(unprivileged(), [&] {
    try {
      const auto store = results::openStore(db, results::OpenMode::ReadOnly);
      int seen = 0;
      store->forEachRun({}, [&](const results::RunRecord&) {
        if (++seen == 1) ::utimensat(AT_FDCWD, db.c_str(), nullptr, 0);  // as a checkpoint would
      });
      return std::string("read ") + std::to_string(seen);
    } catch (const results::StoreError& e) {
      return std::string(e.what());
    }
  });
  EXPECT_EQ(result, "база изменилась во время чтения");
}

// A -wal with pages not yet in the main file (its writer killed, or a copy
// taken beside it) cannot be read without the -shm: refused, not read as if
// those runs did not exist.
TEST_F(ReadOnly, AWalWithPagesAndNoShmIsRefusedNotReadWithoutThem) {
  sqlite3* writer = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "PRAGMA wal_autocheckpoint = 0; UPDATE runs SET login = 'late'", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);
  const std::string copy = scratch.path("copy");
  std::filesystem::create_directory(copy);
  std::filesystem::copy_file(db, copy + "/r.db");
  std::filesystem::copy_file(db + "-wal", copy + "/r.db-wal");
  sqlite3_close(writer);
  ::chmod(copy.c_str(), 0755);
  const std::string list = toolInChild(unprivileged(), {"list", copy + "/r.db"});
  EXPECT_EQ(list, "2\ntstres list: " + copy + "/r.db: каталог базы закрыт для записи, а её журнал -wal не пуст\n");
}

}  // namespace
}  // namespace tstres
