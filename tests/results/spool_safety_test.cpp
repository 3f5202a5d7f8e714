// The spool is the user's own: the directories the program makes are for
// the owner alone, a spool another user could change is refused, and no
// spool file is followed through a link, read from a pipe or a device, or
// left behind as a lock once its run was sent.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "results/spool.h"
#include "results/store_writer.h"
#include "store_fixture.h"

namespace {

using namespace results_test;
namespace fs = std::filesystem;

const std::string IdA = "0a4c1d3e-6b2f-4a8e-9c1d-2e3f4a5b6c7d";
const std::string IdB = "1b5d2e4f-7c3a-4b9f-8d2e-3f4a5b6c7d8e";
constexpr const char* NotOwn = "локальный каталог не свой или открыт для записи другим";

// A store that cannot take the run, so the writer keeps it in the spool.
std::string brokenStore(const StoreDir& s) {
  std::ofstream(s.db) << "not a database, only text that is long enough to be looked at by SQLite";
  return s.db;
}

bool keptIn(const std::string& target, const fs::path& spool, const results::RunRecord& run) {
  results::StoreWriter writer(target, run.header, spool);
  for (const auto& a : run.answers) writer.addAnswer(a);
  if (run.end) writer.endRun(*run.end);
  writer.finish();
  return writer.keptLocally();
}

mode_t modeOf(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

class Umask {
 public:
  explicit Umask(mode_t mask) : old_(::umask(mask)) {}
  ~Umask() { ::umask(old_); }
  Umask(const Umask&) = delete;
  Umask& operator=(const Umask&) = delete;

 private:
  mode_t old_;
};

TEST(SpoolSafety, EveryDirectoryItMakesIsTheOwnersAloneWhateverTheUmask) {
  StoreDir s;
  const Umask classroom(002);  // the guide's umask, one group for the class
  const fs::path home = s.dir.path("home");
  fs::create_directory(home);
  const fs::path spool = home / ".local/state/tst/spool";
  ASSERT_TRUE(keptIn(brokenStore(s), spool, sampleRun(IdA)));
  for (const fs::path& made : {home / ".local", home / ".local/state", home / ".local/state/tst", spool})
    EXPECT_EQ(modeOf(made), 0700u) << made;
}

TEST(SpoolSafety, ASpoolAnotherUserCouldChangeIsRefused) {
  struct Case {
    const char* name;
    void (*make)(const fs::path& spool, const fs::path& elsewhere);
  };
  const Case cases[] = {
      {"another user's", [](const fs::path& spool, const fs::path&) {
         fs::create_directories(spool);
         ASSERT_EQ(::chown(spool.c_str(), 65534, 65534), 0);
       }},
      {"writable by the group", [](const fs::path& spool, const fs::path&) {
         fs::create_directories(spool);
         ::chmod(spool.c_str(), 0770);
       }},
      {"writable by all", [](const fs::path& spool, const fs::path&) {
         fs::create_directories(spool);
         ::chmod(spool.c_str(), 01777);
       }},
      {"a link to a directory", [](const fs::path& spool, const fs::path& elsewhere) {
         fs::create_directories(elsewhere);
         ::chmod(elsewhere.c_str(), 0700);
         fs::create_directories(spool.parent_path());
         fs::create_directory_symlink(elsewhere, spool);
       }},
  };
  for (const Case& c : cases) {
    StoreDir s;
    const fs::path spool = s.dir.path("state/tst/spool");
    const fs::path elsewhere = s.dir.path("elsewhere");
    c.make(spool, elsewhere);
    EXPECT_FALSE(keptIn(brokenStore(s), spool, sampleRun(IdA))) << c.name;
    EXPECT_FALSE(fs::exists(spool / (IdA + ".run"))) << c.name;
    EXPECT_FALSE(fs::exists(elsewhere / (IdA + ".run"))) << c.name;
    // A run planted there is not sent either.
    std::ofstream(elsewhere / (IdB + ".run")) << results::spoolText({s.dir.path("planted.db"), sampleRun(IdB)});
    const auto report = results::flushSpool(spool, std::nullopt);
    EXPECT_EQ(report.sent, 0) << c.name;
    EXPECT_EQ(report.problems, std::vector<std::string>{spool.string() + ": " + NotOwn}) << c.name;
  }
}

TEST(SpoolSafety, NoSpoolFileIsFollowedThroughALinkOrReadFromAPipeOrADevice) {
  StoreDir s;
  const fs::path spool = s.dir.path("spool");
  fs::create_directory(spool);
  ::chmod(spool.c_str(), 0700);
  // Another user's file, holding a run: a link to it is not sent.
  const fs::path theirs = s.dir.path("theirs.run");
  std::ofstream(theirs) << results::spoolText({s.db, sampleRun(IdA)});
  fs::create_symlink(theirs, spool / (IdA + ".run"));
  // A lock that is a link: nothing is made where it points.
  const fs::path pointed = s.dir.path("made-by-the-flush");
  std::ofstream(spool / (IdB + ".run")) << results::spoolText({s.db, sampleRun(IdB)});
  fs::create_symlink(pointed, spool / (IdB + ".lock"));
  // A pipe and a device would hang a flush that opened them.
  const std::string fifo = "2c6e3f5a-8d4b-4c0a-9e3f-4a5b6c7d8e9f";
  ASSERT_EQ(::mkfifo((spool / (fifo + ".run")).c_str(), 0600), 0);
  const std::string device = "3d7f4a6b-9e5c-4d1b-8f4a-5b6c7d8e9fa0";
  fs::create_symlink("/dev/zero", spool / (device + ".run"));

  const auto report = results::flushSpool(spool, std::nullopt);
  EXPECT_EQ(report.sent, 0);
  EXPECT_EQ(report.kept, 3);
  EXPECT_EQ(report.problems, (std::vector<std::string>{IdA + ".run: не обычный файл", fifo + ".run: не обычный файл",
                                                       device + ".run: не обычный файл"}));
  EXPECT_FALSE(fs::exists(pointed));
  EXPECT_EQ(sqlValue(s.db, "SELECT count(*) FROM runs"), "<error>") << "no store was even made";
}

TEST(SpoolSafety, ConcurrentFlushesSendEachRunOnceAndLeaveNoLock) {
  StoreDir s;
  const fs::path spool = s.dir.path("spool");
  constexpr int Runs = 40;
  for (int i = 0; i < Runs; ++i) {
    char id[37];
    std::snprintf(id, sizeof id, "%08x-6b2f-4a8e-9c1d-2e3f4a5b6c7d", i);
    results::SpoolEntry(spool, id).keep({s.db, sampleRun(id, 179817870327 + i)});
  }
  std::vector<results::FlushReport> reports(4);
  {
    std::vector<std::jthread> flushes;
    for (auto& r : reports) flushes.emplace_back([&r, &spool] { r = results::flushSpool(spool, std::nullopt); });
  }
  int sent = 0;
  for (const auto& r : reports) sent += r.sent + r.already;
  EXPECT_EQ(sent, Runs);
  EXPECT_EQ(sqlValue(s.db, "SELECT count(*) FROM runs"), std::to_string(Runs));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(spool)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{}) << "no lock of a run already sent is left";
}

}  // namespace
