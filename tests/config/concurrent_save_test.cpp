// Two copies saving config.tst at the same moment: each save writes a new
// file of its own name beside it and renames it over the old one, so a
// reader at any moment and the file at the end are one whole save.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "files/replace_file.h"
#include "config_dir.h"

namespace config {
namespace {

constexpr int Saves = 200;

// Larger than a page, so a half-written file would show.
std::string contents(char mark) { return std::string(64 * 1024, mark); }

TEST(ConcurrentSave, TwoCopiesSavingAtOnceLeaveOneWholeFileAndNoStrayOne) {
  testing::ConfigDir dir;
  const std::string path = dir.path("config.tst");
  dir.write("config.tst", contents('o'));

  std::vector<pid_t> copies;
  for (const char mark : {'a', 'b'}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      int status = 0;
      try {
        for (int i = 0; i < Saves; ++i) files::replaceFile(path, contents(mark));
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    copies.push_back(pid);
  }
  // Meanwhile every read sees one whole save.
  int reads = 0;
  int copiesLeft = 2;
  while (copiesLeft > 0) {
    const std::string seen = dir.read("config.tst");
    ++reads;
    ASSERT_TRUE(seen == contents('o') || seen == contents('a') || seen == contents('b'))
        << "a read of " << seen.size() << " bytes saw no whole save";
    int status = 0;
    for (const pid_t pid : copies) {
      if (::waitpid(pid, &status, WNOHANG) == pid) {
        --copiesLeft;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
      }
    }
  }
  const std::string last = dir.read("config.tst");
  EXPECT_TRUE(last == contents('a') || last == contents('b'));
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"config.tst"})) << "no temporary file is left";
  EXPECT_GT(reads, 0);
}

}  // namespace
}  // namespace config
