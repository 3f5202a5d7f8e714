// -o FILE: what stands at the name stays what it was (a device, a link, a
// file's mode and owner), "-" is the standard output, and a write that fails
// part-way (a file-size limit) leaves FILE as it was and nothing beside it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>

#include <filesystem>
#include <cstring>
#include <fstream>
#include <sstream>

#include "cli.h"
#include "results/store.h"
#include "sample_runs.h"
#include "support/temp_directory.h"
#include "support/unprivileged.h"

namespace tstres {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.ok());
    const auto store = results::openStore(path("r.db"), results::OpenMode::ReadWrite);
    ASSERT_TRUE(store->insertRun(wholeRun()));
  }
  std::string path(const std::string& name) const { return scratch.path(name); }
  int tool(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return runTool(args, out_, err_);
  }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::size_t entries() const { return static_cast<std::size_t>(std::distance(fs::directory_iterator(scratch.root()), {})); }

  test_support::TempDirectory scratch{"tstres"};

 private:
  std::ostringstream out_, err_;
};

TEST_F(OutputFileTest, ADeviceALinkAndAPrivateFileStayWhatTheyWere) {
  ASSERT_EQ(tool({"export", path("r.db"), "--format", "csv"}), Clean) << err();
  const std::string csv = out();
  // A device of the test's own (the null device's numbers), a link to a
  // private file of another user's.
  ASSERT_EQ(::mknod(path("null").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0) << std::strerror(errno);
  std::ofstream(path("private.csv")) << "old";
  ASSERT_EQ(::chmod(path("private.csv").c_str(), 0600), 0);
  ASSERT_TRUE(test_support::handOver(path("private.csv").c_str()));
  fs::create_symlink("private.csv", path("link.csv"));
  struct stat before {};
  ASSERT_EQ(::stat(path("private.csv").c_str(), &before), 0);
  const std::size_t count = entries();

  for (const char* command : {"export", "report"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args{command, path("r.db")};
    if (std::string(command) == "export") args.insert(args.end(), {"--format", "csv"});
    args.insert(args.end(), {"-o", path("null")});
    ASSERT_EQ(tool(args), Clean) << err();
    struct stat device {};
    ASSERT_EQ(::lstat(path("null").c_str(), &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
    EXPECT_EQ(device.st_rdev, makedev(1, 3));
    EXPECT_EQ(entries(), count);  // nothing left beside it
  }

  ASSERT_EQ(tool({"export", path("r.db"), "--format", "csv", "-o", path("link.csv")}), Clean) << err();
  EXPECT_TRUE(fs::is_symlink(path("link.csv")));
  EXPECT_EQ(read("private.csv"), csv);
  struct stat after {};
  ASSERT_EQ(::stat(path("private.csv").c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  EXPECT_EQ(entries(), count);

  ASSERT_EQ(tool({"export", path("r.db"), "--format", "csv", "-o", "-"}), Clean) << err();
  EXPECT_EQ(out(), csv);
  EXPECT_FALSE(fs::exists("-"));
}

std::string toolPath() {
  if (const char* dir = std::getenv("TST_BIN_DIR")) return std::string(dir) + "/tstres";
  return (fs::read_symlink("/proc/self/exe").parent_path() / "../bin/tstres").string();
}

// The real binary: a signal's default action would kill it (status 153 from
// the shell) with its temporary file left.
TEST_F(OutputFileTest, AFileSizeLimitFailsTheWriteAndLeavesFileAsItWas) {
  {
    // Enough runs that their export outgrows the limit, which must leave
    // room for the store's own 32 KB shared-memory file.
    const auto store = results::openStore(path("r.db"), results::OpenMode::ReadWrite);
    results::RunRecord r = wholeRun();
    for (int n = 0; n < 200; ++n) {
      r.header.runId = "0f3c2a9e-1b7d-4c55-9a61-" + std::to_string(100000000000 + n);
      ASSERT_TRUE(store->insertRun(r));
    }
  }
  ASSERT_EQ(tool({"export", path("r.db"), "--format", "jsonl"}), Clean) << err();
  ASSERT_GT(out().size(), 64u << 10);
  std::ofstream(path("runs.jsonl")) << "old";
  const std::size_t count = entries();
  const std::string command = "ulimit -f 48; exec '" + toolPath() + "' export '" + path("r.db") +
                              "' --format jsonl -o '" + path("runs.jsonl") + "' 2>'" + path("err") + "'";
  const int status = std::system(("bash -c \"" + command + "\"").c_str());
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), Errors);
  EXPECT_EQ(read("runs.jsonl"), "old");
  EXPECT_EQ(read("err"), "tstres export: cannot write " + path("runs.jsonl") + ": File too large\n");
  EXPECT_EQ(entries(), count + 1);  // the message's file only
}

}  // namespace
}  // namespace tstres
