// Stores that cannot take a run, under the real program: the run goes on as
// it would without a store, the results file is written, one log line says
// why, the store is as it was, and the program ends as usual.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <cctype>
#include <functional>
#include <optional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "results/store.h"
#include "results_e2e_fixture.h"
#include "sample_run.h"
#include "support/unprivileged.h"

namespace {

using namespace e2e::sample;

// A missing file reads as an empty string: the stream fails to open and its iterator equals the
// end at once. An absent file and an empty one therefore look alike here, which is why the test
// compares existence separately.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void runSql(const std::string& db, const char* sql) {
  sqlite3* h = nullptr;
  // A failed ASSERT returns from this function alone, so the caller goes on; the test stops on its
  // own HasFatalFailure check after prepare.
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(h, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
  sqlite3_close(h);
}

// A store with one run already in it.
void storeWithARun(const std::string& db) {
  results::RunRecord run;
  run.header = {"0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d", {179817870327, 180}, "Петров", "petrov", "class-2", "",
                "1.0", "/srv/tst.bib", std::string(64, 'c'), 1, "Ранее", false, 0, 0};
  results::openStore(db, results::OpenMode::ReadWrite)->insertRun(run);
}

// Another process's write transaction on the store, held while it lives.
class HeldWriteLock {
 public:
  explicit HeldWriteLock(const std::string& db) {
    sqlite3_open(db.c_str(), &db_);
    // BEGIN IMMEDIATE takes the write lock now, where a plain BEGIN would wait for the first
    // write. Nothing is changed under it, so the ROLLBACK leaves the data as found. A constructor
    // cannot use ASSERT, hence the flag for the test to check.
    held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~HeldWriteLock() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  // A copy would roll back and close the same handle a second time.
  HeldWriteLock(const HeldWriteLock&) = delete;
  HeldWriteLock& operator=(const HeldWriteLock&) = delete;
  bool held() const { return held_; }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

// WithoutModule runs a copy of the program from <dir>/bin, where no engine
// module is beside it.
enum class Runner { AsIs, Unprivileged, FileSizeLimit, WithoutModule };

struct Fault {
  const char* name;
  const char* store;  // as given to --results-db, in the working directory
  void (*prepare)(const std::string& dir);
  Runner runner;
  bool locked;  // held by another process through the run
  const char* reason;
  std::size_t runsAfter;  // as read back (none from what cannot be read)
};

// GoogleTest finds this overload by the argument's namespace and shows the row's name in place of
// the struct's raw bytes.
void PrintTo(const Fault& f, std::ostream* out) { *out << f.name; }

// The program, and its arguments, to run tst as the fault needs.
std::vector<std::string> commandFor(Runner runner, const char* store, const std::string& dir) {
  std::vector<std::string> command{e2e::binPath("tst"), "--results-db", store};
  if (runner == Runner::WithoutModule) command[0] = dir + "/bin/tst";
  // Puts a wrapper and its options ahead of the program, which becomes the wrapper's argument:
  // FileSizeLimit with r.db gives prlimit --fsize=4096 -- tst --results-db r.db.
  const auto before = [&](std::vector<std::string> front) {
    command.insert(command.begin(), front.begin(), front.end());
  };
  // Larger than the results and configuration files, smaller than any write of the store.
  if (runner == Runner::FileSizeLimit) before({"/usr/bin/prlimit", "--fsize=4096", "--"});
  // Permission bits do not hold root back, so root steps down to another user first; an ordinary
  // user is already bound by them and runs the program directly.
  if (runner == Runner::Unprivileged && ::geteuid() == 0)
    before({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", "--"});
  return command;
}

const Fault Faults[] = {
    {"a directory that cannot be written", "sealed/r.db",
     [](const std::string& dir) {
       std::filesystem::create_directory(dir + "/sealed");
       ASSERT_TRUE(test_support::handOver((dir + "/sealed").c_str()));
       ::chmod((dir + "/sealed").c_str(), 0555);
     },
     Runner::Unprivileged, false, "не удаётся открыть или создать файл", 0},
    {"a file that is not a database", "r.db",
     [](const std::string& dir) { std::ofstream(dir + "/r.db") << std::string(3000, 'x'); }, Runner::AsIs, false,
     "файл не является базой данных", 0},
    {"a store that is read-only", "r.db",
     [](const std::string& dir) {
       // The run must go in before the mode becomes 0444, which denies writing to the owner too.
       storeWithARun(dir + "/r.db");
       ASSERT_TRUE(test_support::handOver((dir + "/r.db").c_str()));
       ::chmod((dir + "/r.db").c_str(), 0444);
     },
     Runner::Unprivileged, false, "база доступна только для чтения", 1},
    {"a full disk (a file-size limit)", "r.db", [](const std::string& dir) { storeWithARun(dir + "/r.db"); },
     Runner::FileSizeLimit, false, "нет места на диске", 1},
    {"a store locked by another process past the timeout", "r.db",
     [](const std::string& dir) { storeWithARun(dir + "/r.db"); }, Runner::AsIs, true,
     "база занята другой программой", 1},
    {"a store of a newer schema", "r.db",
     [](const std::string& dir) {
       storeWithARun(dir + "/r.db");
       // The run stays in the file, but a store of this schema is not read back, so this row
       // expects 0 runs while its bytes must still match.
       runSql(dir + "/r.db", "PRAGMA user_version = 99");
     },
     Runner::AsIs, false, "база более новой версии (схема 99)", 0},
    {"a program whose engine module is missing", "r.db",
     [](const std::string& dir) {
       std::filesystem::create_directory(dir + "/bin");
       std::filesystem::copy_file(e2e::binPath("tst"), dir + "/bin/tst");
     },
     Runner::WithoutModule, false, "не найден модуль базы данных", 0},
};

class StoreFaultsEndToEnd : public ResultsEndToEnd, public ::testing::WithParamInterface<Fault> {};

TEST_P(StoreFaultsEndToEnd, TheRunCompletesTheFileIsWrittenAndTheLogSaysWhy) {
  const Fault& f = GetParam();
  f.prepare(dir);
  if (HasFatalFailure()) return;
  if (f.runner == Runner::Unprivileged) {
    // The program creates tstout.txt in this directory, so the user it runs as needs write access
    // there.
    ASSERT_TRUE(test_support::handOver(dir.c_str()));
    ASSERT_TRUE(test_support::handOver((dir + "/tst.bib").c_str()));
  }
  const std::string store = dir + "/" + f.store;
  // Taken after prepare, since two rows leave no store at all: there the program must not have
  // created one by the end.
  const bool existed = std::filesystem::exists(store);
  const std::string before = bytesOf(store);

  const std::vector<std::string> command = commandFor(f.runner, f.store, dir);
  std::optional<HeldWriteLock> lock;
  if (f.locked) {
    // Taken after bytesOf has read the store: POSIX file locks, which SQLite uses on Unix, are
    // dropped when their process closes any descriptor of the same file, so a read here while the
    // lock lives could release it.
    lock.emplace(store);
    ASSERT_TRUE(lock->held());
  }

  e2e::PtySession s(command[0], {command.begin() + 1, command.end()}, options);
  startTheRun(s);
  if (HasFatalFailure()) return;
  answerEveryQuestion(s);
  if (HasFatalFailure()) return;
  // Esc must wait for the result, or it would reach a question's window instead.
  ASSERT_TRUE(s.waitFor([&] { return resultShown(s); })) << s.dump();
  s.send(e2e::keys::Esc);
  ASSERT_TRUE(s.waitForText("Результаты успешно выведены в файл tstout.txt")) << s.dump();
  ASSERT_TRUE(s.waitForText(std::string("Результат не записан в базу данных: ") + f.reason)) << s.dump();
  // Held until the reason is in the log, so that the program cannot get its write through, and
  // released before the store is read again below.
  lock.reset();
  leaveByAltX(s);

  EXPECT_EQ(bytesOf(dir + "/tstout.txt"), resultsFileText());
  EXPECT_EQ(std::filesystem::exists(store), existed);
  EXPECT_EQ(bytesOf(store), before);
  EXPECT_EQ(stored(store).size(), f.runsAfter) << "only the run that was there";
}

INSTANTIATE_TEST_SUITE_P(Faults, StoreFaultsEndToEnd, ::testing::ValuesIn(Faults),
                         [](const ::testing::TestParamInfo<Fault>& param) {
                           // Test names take letters and digits but no spaces or punctuation, so
                           // each other character is dropped and the next letter raised: "a full
                           // disk (a file-size limit)" becomes AFullDiskAFileSizeLimit.
                           std::string name;
                           bool upper = true;
                           for (const char* c = param.param.name; *c; ++c) {
                             // std::isalnum is undefined for negative values, which a plain char
                             // may hold.
                             const auto ch = static_cast<unsigned char>(*c);
                             if (std::isalnum(ch)) name += static_cast<char>(upper ? std::toupper(ch) : ch);
                             upper = !std::isalnum(ch);
                           }
                           return name;
                         });

}  // namespace
