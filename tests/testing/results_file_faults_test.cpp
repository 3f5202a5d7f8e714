// The results file and its backup where the system refuses: unreadable and
// read-only files, a read-only directory. Each outcome is a log line or the
// run-time error, and no file that was there loses its contents. Run without
// root's privileges (root writes whatever the mode bits say).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <filesystem>
#include <string>

#include "kit/cp866.h"
#include "kit/runtime_error.h"
#include "library/recording_console.h"
#include "support/unprivileged.h"
#include "testing/results_file.h"
#include "testing/work_directory.h"

namespace testrun {
namespace {

namespace fs = std::filesystem;
using namespace kit::literals;
using library::testing::RecordingConsole;
using testing::readFile;
using testing::WorkDirectory;
using testing::writeFile;

// Puts WriteResultsFile before files and directories it may not use, and before a file-size limit,
// then checks both how it ended and what is on disk. writeResults() folds every ending into an
// Outcome, so a log line and a run-time error compare alike. The permission tests fill and hand
// over the files, set the modes, write through asUnprivileged and open the modes again to read
// back. The size test lowers the limit only around the write itself.
constexpr auto ReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// A directory needs the execute bits for the names in it to be reached at all. With them, files
// already there can be opened and only adding or removing names is refused.
constexpr auto ReadOnlyDir =
    ReadOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr auto Open = ReadOnlyDir | fs::perms::owner_write;

// What one write of the results file ended in: the last log line, or the
// run-time error's number.
struct Outcome {
  std::string lastLine;
  // 0 when no run-time error was raised; lastLine is empty when one was.
  int error = 0;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

Outcome writeResults(const char* name, bool append) {
  RecordingConsole log;
  try {
    WriteResultsFile(ResultsFileJob{log, name, append, kit::LocalTime{2024, 3, 5, 12, 0, 0, 0},
                                    "banner", ResultLines{"new line"}});
  } catch (const kit::RunTimeError& e) {
    // The log is dropped here, so a case that ends in an error is compared by its number alone.
    return {"", e.code()};
  }
  return {kit::cp866::toUtf8(log.shownLines().back()), 0};
}

TEST(ResultsFileFaults, RefusedFilesAndDirectoriesLoseNothing) {
  // Doubles as the mark for a case without a backup; as the mode of the file itself it makes it
  // unreadable.
  const auto none = fs::perms::none;
  const std::string earlier = "earlier\r\n", older = "older\r\n", gone = "(none)";
  const std::string appended = earlier + "\r\nnew line\r\n";
  const std::string rewritten =
      "banner\r\n\r\n" + kit::cp866::fromUtf8("Дата: 5.3.2024") + "\r\n\r\nnew line\r\n";
  const std::string cannotOpen = "Невозможно открыть файл!",
                    done = "Результаты успешно выведены в файл tstout.txt";
  struct Case {
    const char* what;
    bool append;
    fs::perms file, backup, directory;  // backup none: there is none
    Outcome outcome;
    std::string fileAfter, backupAfter;
  };
  // The backup comes before the file is opened for overwriting, so a read-only file is refused
  // with a new backup already made. In a read-only directory existing files can still be written
  // in place, and only the case that needs a new name, the missing backup, ends in error 5.
  const Case cases[] = {
      {"unreadable, appended to",  //
       true, none, Open, Open, {cannotOpen, 0}, earlier, older},
      {"unreadable, overwritten: the backup cannot read it",  //
       false, none, Open, Open, {"", 5}, earlier, older},
      {"read-only, appended to: refused at the opening test",  //
       true, ReadOnly, Open, Open, {cannotOpen, 0}, earlier, older},
      {"read-only, overwritten: the backup is made",  //
       false, ReadOnly, Open, Open, {cannotOpen, 0}, earlier, earlier},
      {"a read-only backup",  //
       false, Open, ReadOnly, Open, {"", 5}, earlier, older},
      {"a read-only directory, appended to",  //
       true, Open, Open, ReadOnlyDir, {done, 0}, appended, older},
      {"a read-only directory, overwritten over a backup",  //
       false, Open, Open, ReadOnlyDir, {done, 0}, rewritten, earlier},
      {"a read-only directory, overwritten: no backup can be made",  //
       false, Open, none, ReadOnlyDir, {"", 5}, earlier, gone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDirectory dir;
    ASSERT_TRUE(dir.ok());
    // Contents go in first and the directory's mode is changed last, because a read-only directory
    // would refuse the new files.
    writeFile("tstout.txt", earlier);
    if (c.backup != none) writeFile("tstout.bak", older);
    for (const char* p : {".", "tstout.txt", "tstout.bak"})
      ASSERT_TRUE(!fs::exists(p) || test_support::handOver(p));
    fs::permissions("tstout.txt", c.file);
    if (c.backup != none) fs::permissions("tstout.bak", c.backup);
    fs::permissions(".", c.directory);
    // The comparison is made inside the call, so only a yes or no has to come out of it.
    EXPECT_TRUE(test_support::asUnprivileged(
        [&] { return writeResults("tstout.txt", c.append) == c.outcome; }));

    // Without this the file of the "unreadable" cases could not be read back.
    fs::permissions(".", Open);
    fs::permissions("tstout.txt", Open);
    EXPECT_EQ(readFile("tstout.txt"), c.fileAfter);
    if (fs::exists("tstout.bak")) fs::permissions("tstout.bak", Open);
    EXPECT_EQ(fs::exists("tstout.bak") ? readFile("tstout.bak") : gone, c.backupAfter);
  }
}

TEST(ResultsFileFaults, AMissingFileInAReadOnlyDirectoryCannotBeMade) {
  for (const bool append : {true, false}) {
    WorkDirectory dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_TRUE(test_support::handOver("."));
    fs::permissions(".", ReadOnlyDir);
    EXPECT_TRUE(test_support::asUnprivileged([&] {
      // Overwriting ends in the same log line as appending: with no file there is nothing to back
      // up, so error 5 does not come up.
      return writeResults("tstout.txt", append) == Outcome{"Невозможно открыть файл!", 0};
    })) << "append "
        << append;
    fs::permissions(".", Open);
    EXPECT_FALSE(fs::exists("tstout.txt"));
  }
}

// A file-size limit makes writes past it fail as a full disk would (the
// process's limit; every test runs in a process of its own).
class FileSizeLimit {
 public:
  // SIGXFSZ would by default end the process at the first write past the limit. Ignored, it lets
  // that write fail with an error instead.
  explicit FileSizeLimit(rlim_t bytes) : previous_(::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    struct rlimit small = saved_;
    // Only the soft limit is lowered. A process without privileges could not raise a lowered hard
    // limit again, and the destructor has to restore it.
    small.rlim_cur = bytes;
    ok_ = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, previous_);
  }
  bool ok() const { return ok_; }

 private:
  struct rlimit saved_ {};
  void (*previous_)(int);
  bool ok_ = false;
};

TEST(ResultsFileFaults, AFullDiskPartWayLosesNeitherTheFileNorTheBackup) {
  const std::string earlier(200, 'e'), older = "older\r\n";
  struct Case {
    const char* what;
    bool append;
    rlim_t limit;
  };
  // The file has 200 bytes, so a limit of 100 stops its copy half-way. An append adds 12 bytes,
  // "\r\nnew line\r\n": with 205 the first 5 fit and have to be taken back, with 200 none do.
  const Case cases[] = {
      {"the backup copy cut short", false, 100},
      {"an append cut short part-way", true, 205},
      {"an append with no room at all", true, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WorkDirectory dir;
    ASSERT_TRUE(dir.ok());
    writeFile("tstout.txt", earlier);
    writeFile("tstout.bak", older);
    Outcome outcome;
    {
      // The files are made before the limit is set, and it is lifted at the closing brace, before
      // they are read back.
      const FileSizeLimit limit(c.limit);
      ASSERT_TRUE(limit.ok());
      outcome = writeResults("tstout.txt", c.append);
    }
    EXPECT_EQ(outcome, (Outcome{"", 101}));
    EXPECT_EQ(readFile("tstout.txt"), earlier);
    EXPECT_EQ(readFile("tstout.bak"), older);
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(".")) ++entries;
    EXPECT_EQ(entries, 2u) << "no temporary file is left";
  }
}

}  // namespace
}  // namespace testrun
