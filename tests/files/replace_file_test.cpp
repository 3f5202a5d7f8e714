// The one whole-file replacement: the old file's mode kept, a link followed,
// and the temporaries a killed writer left removed by the next replacement
// of that file, and nothing else.
#include "files/replace_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "support/temp_directory.h"

namespace files {
namespace {

namespace fs = std::filesystem;

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::set<std::string> names(const std::string& dir) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.insert(e.path().filename().string());
  return out;
}

// A process id that no process has any more.
pid_t goneProcess() {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(0);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return pid;
}

TEST(ReplaceFile, TheTemporariesOfAWriterThatIsGoneAreRemovedAndNothingElse) {
  const test_support::TempDirectory dir("repl");
  ASSERT_TRUE(dir.ok());
  const std::string gone = std::to_string(goneProcess()), alive = std::to_string(::getpid());
  const std::set<std::string> stale = {".config.tst." + gone + ".a1B2c3"};
  const std::string old = ".config.tst." + alive + ".Old123";
  const std::set<std::string> kept = {
      ".config.tst." + alive + ".x1y2z3",  // a writer that still runs
      ".config.tst.a1B2c3",                // not of the form
      ".config.tst." + gone + ".short",    // not of the form
      ".config.tst.append." + gone + ".a1B2c3",  // another kind: an append's note
      ".other.tst." + gone + ".a1B2c3",    // another file's
      "config.tst." + gone + ".a1B2c3",    // not hidden
  };
  for (const auto& name : stale) write(dir.path(name), "left");
  for (const auto& name : kept) write(dir.path(name), "kept");
  // A day old and more: its process id is taken to be another's now.
  write(dir.path(old), "left");
  const struct timespec times[2] = {{0, UTIME_OMIT}, {::time(nullptr) - 2 * 24 * 3600, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, dir.path(old).c_str(), times, 0), 0);

  replaceFile(dir.path("config.tst"), "new");
  std::set<std::string> expected = kept;
  expected.insert("config.tst");
  EXPECT_EQ(names(dir.root()), expected);
  EXPECT_EQ(read(dir.path("config.tst")), "new");
}

TEST(ReplaceFile, KeepsTheModeAndReplacesTheFileALinkNames) {
  const test_support::TempDirectory dir("repl");
  ASSERT_TRUE(dir.ok());
  write(dir.path("real"), "old");
  ASSERT_EQ(::chmod(dir.path("real").c_str(), 0640), 0);
  fs::create_symlink("real", dir.path("link"));
  replaceFile(dir.path("link"), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path("link")));
  EXPECT_EQ(read(dir.path("real")), "new");
  struct stat st {};
  ASSERT_EQ(::stat(dir.path("real").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(dir.root()), (std::set<std::string>{"link", "real"}));
}

// Reading the umask must not change it: a file another thread creates
// meanwhile (the store, the spool) would get mode 0666.
TEST(ReplaceFile, TheModeOfANewFileIsReadWithoutChangingTheUmask) {
  const test_support::TempDirectory dir("repl");
  ASSERT_TRUE(dir.ok());
  const mode_t old = ::umask(022);
  std::atomic<bool> done = false;
  std::thread reader([&] {
    for (int n = 0; n < 20000; ++n) EXPECT_EQ(replacementMode(dir.path("new")), 0644u);
    done = true;
  });
  const std::string created = dir.path("created");
  int wrong = 0;
  while (!done) {
    const Descriptor fd(::open(created.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    struct stat st {};
    if (fd && ::fstat(fd.get(), &st) == 0 && (st.st_mode & 0777) != 0644) ++wrong;
    ::unlink(created.c_str());
  }
  reader.join();
  ::umask(old);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(currentUmask(), old);
}

}  // namespace
}  // namespace files
