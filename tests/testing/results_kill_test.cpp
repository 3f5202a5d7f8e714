// SIGKILL at random moments of results writes, in both forms: after the
// next writer has come (and cut back a torn append), the results file holds
// whole results only and the backup is a whole earlier file. The writes are
// paced: the writer in the child hands over each small piece only when the
// test lets it, so the kill lands exactly between two pieces of a write.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>

#include "files/directory_lock.h"
#include "files/whole_append.h"
#include "files/write_all.h"
#include "library/recording_console.h"
#include "testing/results_file.h"
#include "testing/work_directory.h"

namespace testrun {
namespace {

using library::testing::RecordingConsole;
using testing::readFile;
using testing::WorkDirectory;

constexpr int Rounds = 20;
constexpr std::size_t Piece = 512;
constexpr int LinesPerResult = 40;
const kit::LocalTime StartDay{1999, 3, 5, 23, 59, 0, 0};

std::string lineOf(int round, int i) {
  std::string line = "round " + std::to_string(round) + " line " + std::to_string(i) + " ";
  return line + std::string(100 - line.size(), '.');
}

ResultLines resultOf(int round) {
  ResultLines lines;
  for (int i = 0; i < LinesPerResult; ++i) lines.push_back(lineOf(round, i));
  return lines;
}

std::string blockOf(int round) {
  std::string block = "\r\n";
  for (const auto& line : resultOf(round)) block += line + "\r\n";
  return block;
}

const std::string Header = "banner\r\n\r\n" + std::string("\x84\xA0\xE2\xA0: 5.3.1999") + "\r\n";

// The rounds whose whole blocks make up `text`, in order; nothing when any
// part of it is not a whole block.
std::optional<std::vector<int>> wholeBlocks(std::string_view text) {
  std::vector<int> rounds;
  while (!text.empty()) {
    const auto at = text.find("round ");
    if (at != 2) return std::nullopt;
    const int round = std::stoi(std::string(text.substr(at + 6, 3)));
    const std::string block = blockOf(round);
    if (text.substr(0, block.size()) != block) return std::nullopt;
    rounds.push_back(round);
    text.remove_prefix(block.size());
  }
  return rounds;
}

bool wholeOverwrite(const std::string& text) {
  if (text.substr(0, Header.size()) != Header) return false;
  const auto blocks = wholeBlocks(std::string_view(text).substr(Header.size()));
  return blocks && blocks->size() == 1;
}

// Two pipes: the child reports each piece it is about to write and waits
// for the go before writing it.
struct Pacing {
  int ready[2];
  int go[2];
};

files::ByteWriter pacedWriter(const Pacing& p) {
  return [p](int fd, std::string_view bytes) {
    while (!bytes.empty()) {
      const char mark = 'p';
      char c;
      if (::write(p.ready[1], &mark, 1) != 1 || ::read(p.go[0], &c, 1) != 1) ::_exit(3);
      const std::size_t n = std::min(bytes.size(), Piece);
      if (!files::writeAll(fd, bytes.substr(0, n))) return false;
      bytes.remove_prefix(n);
    }
    return true;
  };
}

// Writes round's result in a child killed before its piece number `killAt`
// (or ending on its own when it has fewer); true when it was killed.
bool writeKilled(int round, bool append, int killAt) {
  Pacing p{};
  if (::pipe(p.ready) != 0 || ::pipe(p.go) != 0) return false;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p.ready[0]);
    ::close(p.go[1]);
    RecordingConsole log;
    const ResultLines lines = resultOf(round);
    try {
      WriteResultsFile(ResultsFileJob{log, "tstout.txt", append, StartDay, "banner", lines, {}, pacedWriter(p)});
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  ::close(p.ready[1]);
  ::close(p.go[0]);
  bool killed = false;
  for (int piece = 0;; ++piece) {
    char c;
    if (::read(p.ready[0], &c, 1) != 1) break;  // the write is done
    if (piece == killAt) {
      ::kill(pid, SIGKILL);
      killed = true;
      break;
    }
    const char go = 'g';
    if (::write(p.go[1], &go, 1) != 1) break;
  }
  ::close(p.ready[0]);
  ::close(p.go[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return killed;
}

class ResultsKill : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.ok()); }
  WorkDirectory dir;
  std::mt19937 random{20240305};
};

TEST_P(ResultsKill, AKillAtAnyPieceLeavesOnlyWholeResults) {
  const bool append = GetParam();
  std::uniform_int_distribution<int> moment(0, append ? 9 : 18);
  int kills = 0;
  std::vector<int> landed;
  for (int round = 100; round < 100 + Rounds; ++round) {
    const bool killed = writeKilled(round, append, moment(random));
    kills += killed ? 1 : 0;
    // The next writer of the file comes first to what the killed one left.
    {
      const files::DirectoryLock lock("tstout.txt");
      files::repairTornAppends("tstout.txt");
    }
    const std::string file = readFile("tstout.txt");
    if (append) {
      const auto blocks = wholeBlocks(file);
      ASSERT_TRUE(blocks) << "round " << round << (killed ? " killed" : "") << ": a torn result";
      if (!killed) {
        EXPECT_EQ(blocks->back(), round);
      }
    } else {
      EXPECT_TRUE(file.empty() || wholeOverwrite(file)) << "round " << round;
      const std::string backup = readFile("tstout.bak");
      EXPECT_TRUE(backup.empty() || wholeOverwrite(backup)) << "backup, round " << round;
      EXPECT_TRUE(killed || file == Header + blockOf(round)) << "round " << round;
    }
  }
  EXPECT_GT(kills, 0) << "no write was interrupted";
  // A last write, whole, finds and removes what the killed ones left.
  RecordingConsole log;
  const ResultLines last = resultOf(999);
  WriteResultsFile(ResultsFileJob{log, "tstout.txt", append, StartDay, "banner", last});
  const std::string file = readFile("tstout.txt");
  EXPECT_TRUE(append ? wholeBlocks(file).has_value() : file == Header + blockOf(999));
  const std::set<std::string> expected =
      append ? std::set<std::string>{"tstout.txt"} : std::set<std::string>{"tstout.txt", "tstout.bak"};
  EXPECT_EQ(dir.names(), expected) << "every temporary file a killed writer left is gone";
}

INSTANTIATE_TEST_SUITE_P(BothForms, ResultsKill, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& form) { return form.param ? "Append" : "Overwrite"; });

}  // namespace
}  // namespace testrun
