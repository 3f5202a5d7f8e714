// The real tstbib binary: arguments in, output and exit status out.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// build/bin/tstbib, beside this test's build/tests/.
std::string toolPath() {
  // The environment variable wins; otherwise the path starts from the running test's own
  // executable, so the current directory does not matter.
  if (const char* dir = std::getenv("TST_BIN_DIR")) return std::string(dir) + "/tstbib";
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../bin/tstbib").string();
}

// A status of -1 means that no command could be started or that it did not exit normally.
struct Ran {
  int status = -1;
  std::string out;
};

Ran run(const std::string& args) {
  Ran r;
  // The shell parses this string, so callers must quote paths in `args`. Error output is discarded
  // and never reaches `out`.
  FILE* p = popen((toolPath() + " " + args + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  // Output is drained to its end before pclose, so the tool is not cut off while it still writes.
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) r.out.append(buf, n);
  const int w = pclose(p);
  r.status = WIFEXITED(w) ? WEXITSTATUS(w) : -1;
  return r;
}

TEST(TstbibBinary, ExitStatusesAndOutput) {
  ASSERT_TRUE(std::filesystem::exists(toolPath())) << toolPath();
  const Ran help = run("--help");
  EXPECT_EQ(help.status, 0);
  // A search from the end limited to position 0 matches only when the output begins with this
  // text.
  EXPECT_EQ(help.out.rfind("usage: tstbib COMMAND", 0), 0u);
  EXPECT_EQ(run("").status, 2);
  const std::string sample = std::string("'") + TST_SAMPLE_LIBRARY + "'";
  EXPECT_EQ(run("check " + sample).status, 0);
  // A source without its end mark warns.
  const auto source = std::filesystem::temp_directory_path() / ("tstbib_binary_" + std::to_string(getpid()) + ".tst");
  // The temporary stream closes at the end of this statement, so the source is complete on disk
  // before the tool reads it.
  std::ofstream(source) << "title \"T\"\nquestion \"q\"\n  answer \"a\"\n";
  EXPECT_EQ(run("check '" + source.string() + "'").status, 1);
  std::filesystem::remove(source);
  const Ran result = run("run " + sample + " -t 3 --answers 2,1,3");
  EXPECT_EQ(result.status, 0);
  EXPECT_NE(result.out.find("Отлично!"), std::string::npos) << result.out;
}

}  // namespace
