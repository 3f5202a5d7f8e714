// Stores the program must not write: each is refused with a reason in
// words, and the file is left exactly as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "results/store.h"
#include "results/store_target.h"
#include "store_fixture.h"
#include "support/unprivileged.h"

namespace {

using namespace results_test;
using results::OpenMode;

// Opens stores that must be refused and compares both the exact reason and the bytes on disk
// before and after. Each test builds its file in a fresh directory, reads it whole, tries
// openStore through a helper that turns the exception into text, and reads the file again. The
// snapshot has to be taken after the file is built and before the first open. Another test checks
// how a target string is sorted into server or file, which decides the engine that would open it.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, closed at the end of the statement, so the bytes are on file before
// the function returns.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The reason openStore gives, or "" when it opens.
std::string refusal(const std::string& target, OpenMode mode) {
  try {
    // The opened store is not kept and nothing is written through it, so any change to the file
    // comes from opening alone.
    results::openStore(target, mode);
    return "";
  } catch (const results::StoreError& e) {
    return e.what();
  }
}

// sqlite3_exec runs every statement in the string, so one call can both create a table and fill
// it.
void runSql(const std::string& db, const char* sql) {
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

TEST(StoreRefusals, FilesThatAreNotThisProgramsStoreAreLeftUntouched) {
  struct Case {
    const char* what;
    void (*make)(const std::string& db);
    const char* reason;
  };
  // The last case has a table named runs, so a familiar table name is not enough to be taken for a
  // store.
  const Case cases[] = {
      {"a store of a newer schema",
       [](const std::string& db) {
         results::openStore(db, OpenMode::ReadWrite)->insertRun(sampleRun("0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d"));
         runSql(db, "PRAGMA user_version = 99");
       },
       "база более новой версии (схема 99)"},
      {"a text file", [](const std::string& db) { writeFile(db, std::string(5000, 'x')); },
       "файл не является базой данных"},
      {"another program's database",
       [](const std::string& db) { runSql(db, "CREATE TABLE runs (x); INSERT INTO runs VALUES (1)"); },
       "файл не является базой результатов"},
  };
  for (const Case& c : cases) {
    StoreDir s;
    c.make(s.db);
    // One snapshot serves both modes: the file must survive the attempt to write and the attempt
    // to read.
    const std::string before = bytesOf(s.db);
    for (const OpenMode mode : {OpenMode::ReadWrite, OpenMode::ReadOnly})
      EXPECT_EQ(refusal(s.db, mode), c.reason) << c.what;
    EXPECT_EQ(bytesOf(s.db), before) << c.what;
    // A reader may leave an empty log beside the file, never a written one.
    EXPECT_TRUE(!std::filesystem::exists(s.db + "-wal") || std::filesystem::file_size(s.db + "-wal") == 0)
        << c.what;
  }
}

TEST(StoreRefusals, ATargetNamesAServerByItsSchemeOrAKeywordFirst) {
  using results::EngineKind;
  const std::pair<const char*, EngineKind> cases[] = {
      {"postgresql://tst@server/results", EngineKind::Postgres},
      {"postgres://server", EngineKind::Postgres},
      {"host=/run/postgresql dbname=results", EngineKind::Postgres},
      {"  dbname = results", EngineKind::Postgres},
      {"results=2026.db", EngineKind::Postgres},  // such a file is named ./results=2026.db
      {"./results=2026.db", EngineKind::Sqlite},
      {"/srv/Host=x.db", EngineKind::Sqlite},
      {"Dbname=x.db", EngineKind::Sqlite},
      {"r.db", EngineKind::Sqlite},
      {"postgresql:/r.db", EngineKind::Sqlite},
  };
  for (const auto& [target, engine] : cases) EXPECT_EQ(results::parseTarget(target).engine, engine) << target;
  EXPECT_EQ(refusal("", OpenMode::ReadWrite), "не указан файл базы");
}

TEST(StoreRefusals, AMissingStoreIsNotCreatedForReading) {
  StoreDir s;
  EXPECT_EQ(refusal(s.db, OpenMode::ReadOnly), "файла базы нет");
  // Opening for reading must not leave an empty file behind, which a later open would find.
  EXPECT_FALSE(std::filesystem::exists(s.db));
}

// Mode bits bind only those without privileges.
TEST(StoreRefusals, WhatCannotBeWrittenIsRefusedForWriting) {
  StoreDir s;
  results::openStore(s.db, OpenMode::ReadWrite)->insertRun(sampleRun("0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d"));
  const std::string before = bytesOf(s.db);
  const std::string sealed = s.dir.path("sealed");
  std::filesystem::create_directory(sealed);
  // The directory is handed over along with the file, so that the 0444 mode alone, not the
  // directory, stops the writing.
  ASSERT_TRUE(test_support::handOver(s.dir.root().c_str()));
  ASSERT_TRUE(test_support::handOver(s.db.c_str()));
  ASSERT_TRUE(test_support::handOver(sealed.c_str()));
  ::chmod(s.db.c_str(), 0444);
  ::chmod(sealed.c_str(), 0555);
  const std::string db = s.db;
  EXPECT_TRUE(test_support::asUnprivileged([&] {
    // Three attempts in one answer: the 0444 store refuses writing, the 0555 directory refuses a
    // new file, and the same 0444 store still opens for reading.
    return refusal(db, OpenMode::ReadWrite) == "база доступна только для чтения" &&
           refusal(sealed + "/r.db", OpenMode::ReadWrite) == "не удаётся открыть или создать файл" &&
           refusal(db, OpenMode::ReadOnly).empty();
  }));
  EXPECT_EQ(bytesOf(s.db), before);
  EXPECT_FALSE(std::filesystem::exists(sealed + "/r.db"));
}

}  // namespace
