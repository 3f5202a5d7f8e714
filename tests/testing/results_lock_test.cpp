// Two copies of the program writing one results file at the same moment:
// each result lands whole, none is lost, and a copy that cannot get the
// lock waits a bounded time and then writes anyway.
#include "files/directory_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "kit/cp866.h"
#include "library/recording_console.h"
#include "testing/results_file.h"
#include "testing/work_directory.h"

namespace testrun {
namespace {

using namespace kit::literals;
using library::testing::RecordingConsole;
using testing::readFile;
using testing::WorkDirectory;

const kit::LocalTime StartDay{1999, 3, 5, 23, 59, 0, 0};
constexpr int Rounds = 15;

// A result far larger than a stream buffer, so that it reaches the file in
// many writes, which two unlocked writers would interleave.
ResultLines bigResult(char mark) {
  return ResultLines(150, std::string(120, mark));
}

std::string appendedBlock(char mark) {
  std::string block = "\r\n";
  for (const auto& line : bigResult(mark)) block += line + "\r\n";
  return block;
}

void writeResult(char mark, bool append) {
  RecordingConsole log;
  WriteResultsFile(ResultsFileJob{log, "tstout.txt", append, StartDay, "banner", bigResult(mark)});
}

// Runs `work(i)` in `count` child processes released at one moment; true
// when every child ended with status 0.
template <typename Work>
bool inChildrenTogether(int count, Work work) {
  int gate[2];
  if (::pipe(gate) != 0) return false;
  std::vector<pid_t> children;
  for (int i = 0; i < count; ++i) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::close(gate[1]);
      char c;
      while (::read(gate[0], &c, 1) < 0) {
      }
      int status = 0;
      try {
        work(i);
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    children.push_back(pid);
  }
  ::close(gate[0]);
  ::close(gate[1]);  // end of file opens the gate for all of them
  bool ok = true;
  for (const pid_t pid : children) {
    int status = 0;
    ok = ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0 && ok;
  }
  return ok;
}

struct ResultsLockTest : ::testing::Test {
  WorkDirectory dir;
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
};

TEST_F(ResultsLockTest, TwoCopiesAppendingAtOnceEachLandWholeAndNoneIsLost) {
  const std::string marks = "ab";
  ASSERT_TRUE(inChildrenTogether(2, [&](int i) {
    for (int r = 0; r < Rounds; ++r) writeResult(marks[i], true);
  }));
  const std::string file = readFile("tstout.txt");
  std::vector<int> seen(2, 0);
  std::size_t at = 0;
  while (at < file.size()) {
    const std::size_t i = marks.find(file.size() > at + 2 ? file[at + 2] : '?');
    ASSERT_NE(i, std::string::npos) << "an interleaved block at byte " << at;
    const std::string block = appendedBlock(marks[i]);
    ASSERT_EQ(file.compare(at, block.size(), block), 0) << "an interleaved block at byte " << at;
    ++seen[i];
    at += block.size();
  }
  EXPECT_EQ(seen, (std::vector<int>{Rounds, Rounds}));
}

TEST_F(ResultsLockTest, TwoCopiesOverwritingAtOnceLeaveAWholeFileAndAWholeBackup) {
  const std::string marks = "ab";
  const auto whole = [](char mark) {
    return "banner\r\n\r\nДата: 5.3.1999"_866 + "\r\n" + appendedBlock(mark);
  };
  ASSERT_TRUE(inChildrenTogether(2, [&](int i) {
    for (int r = 0; r < Rounds; ++r) writeResult(marks[i], false);
  }));
  for (const std::string name : {"tstout.txt", "tstout.bak"}) {
    const std::string contents = readFile(name);
    EXPECT_TRUE(contents == whole('a') || contents == whole('b')) << name << " is not one whole result";
  }
}

TEST_F(ResultsLockTest, ACopyWaitsWhileTheOtherWritesThenWritesAfterIt) {
  auto holder = std::make_unique<files::DirectoryLock>("tstout.txt");
  ASSERT_TRUE(holder->held());
  std::thread second([] { writeResult('b', true); });
  // Written under the lock after the second copy started: it must come first.
  testing::writeFile("tstout.txt", "first\r\n");
  holder.reset();
  second.join();
  EXPECT_EQ(readFile("tstout.txt"), "first\r\n" + appendedBlock('b'));
}

TEST_F(ResultsLockTest, ACopyGivesUpWaitingAfterItsPatienceAndWritesAlone) {
  const files::DirectoryLock holder("tstout.txt");
  ASSERT_TRUE(holder.held());
  const auto start = std::chrono::steady_clock::now();
  const files::DirectoryLock late("tstout.txt", std::chrono::milliseconds(100));
  EXPECT_FALSE(late.held());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
}

// The program's pause throws when an end request comes: the wait ends there
// and keeps no descriptor.
TEST_F(ResultsLockTest, APauseThatThrowsEndsTheWaitAndKeepsNoDescriptor) {
  const files::DirectoryLock holder("tstout.txt");
  ASSERT_TRUE(holder.held());
  const auto openDescriptors = [] {
    return std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {});
  };
  const auto before = openDescriptors();
  int pauses = 0;
  const auto endRequest = [&](std::chrono::milliseconds) {
    if (++pauses == 3) throw std::runtime_error("end requested");
  };
  EXPECT_THROW(files::DirectoryLock("tstout.txt", files::DirectoryLock::Patience, endRequest), std::runtime_error);
  EXPECT_EQ(pauses, 3);
  EXPECT_EQ(openDescriptors(), before);
}

TEST_F(ResultsLockTest, TheLockIsGivenBackWithItsHolder) {
  { const files::DirectoryLock first("tstout.txt"); }
  EXPECT_TRUE(files::DirectoryLock("tstout.txt", std::chrono::milliseconds(0)).held());
  EXPECT_TRUE(files::DirectoryLock("sub/none/tstout.txt", std::chrono::milliseconds(0)).held() == false)
      << "a missing directory is no lock, and no wait";
}

}  // namespace
}  // namespace testrun
