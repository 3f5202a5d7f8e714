// The commands as the shell runs them: files in a scratch directory, the
// standard output and error, the exit status.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "shell/version.h"
#include "cli.h"
#include "files.h"
#include "tool_fixture.h"

namespace tstbib {
namespace {

TEST_F(ToolFixture, BuildThenDumpOneTestThenListAgain) {
  write("a.tst", "title \"Первый\"\nquestion \"q\"\n answer \"Да\"\nend\n");
  write("b.tst", "title \"Второй\"\nquestion \"r\"\n answer \"Нет\"\nend\n");
  ASSERT_EQ(tool({"build", path("a.tst"), path("b.tst"), "-o", path("lib.bib")}), Clean) << err();
  EXPECT_EQ(tool({"list", path("lib.bib")}), Clean);
  EXPECT_EQ(out(), "1\tПервый\t(offset 2, length 23)\n2\tВторой\t(offset 27, length 24)\n");
  ASSERT_EQ(tool({"dump", path("lib.bib"), "-t", "2"}), Clean);
  write("two.tst", out());
  ASSERT_EQ(tool({"build", path("two.tst"), "-o", path("two.bib")}), Clean) << err();
  const auto lib = read("lib.bib");
  EXPECT_EQ(read("two.bib"), lib.substr(25));
  EXPECT_EQ(tool({"dump", path("lib.bib"), "-t", "3"}), Errors);
  EXPECT_NE(err().find("lists no test 3"), std::string::npos);
}

TEST_F(ToolFixture, AFailedBuildLeavesTheOldLibrary) {
  write("lib.bib", "old");
  write("bad.tst", "question\n answer \"a\" next nowhere\n");
  EXPECT_EQ(tool({"build", path("bad.tst"), "-o", path("lib.bib")}), Errors);
  EXPECT_EQ(err(), path("bad.tst") + ":2:18: no question is named 'nowhere'\n");
  EXPECT_EQ(read("lib.bib"), "old");
  EXPECT_EQ(tool({"build", path("missing.tst"), "-o", path("lib.bib")}), Errors);
  EXPECT_EQ(err(), "tstbib: cannot read " + path("missing.tst") + "\n");
  EXPECT_EQ(tool({"build", path("bad.tst"), "-o", dir.string()}), Errors);
}

// Two builds of one library at once each write a file of their own beside
// it: the library is always one whole build, never a mix, no temporary file
// stays, and the library keeps its mode.
TEST_F(ToolFixture, TwoBuildsAtOnceLeaveOneWholeLibraryWithItsMode) {
  write("lib.bib", "old");
  ASSERT_EQ(::chmod(path("lib.bib").c_str(), 0640), 0);
  std::vector<pid_t> builds;
  for (const char mark : {'a', 'b'}) {
    const pid_t pid = ::fork();
    if (pid == 0) {
      const std::vector<kit::Byte> bytes(64 * 1024, static_cast<kit::Byte>(mark));
      std::string why;
      for (int i = 0; i < 50; ++i) {
        if (!tstbib::writeWholeFile(path("lib.bib"), bytes, why)) ::_exit(1);
      }
      ::_exit(0);
    }
    builds.push_back(pid);
  }
  for (const pid_t pid : builds) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a build failed";
  }
  const std::string lib = read("lib.bib");
  EXPECT_TRUE(lib == std::string(64 * 1024, 'a') || lib == std::string(64 * 1024, 'b'));
  struct stat st {};
  ASSERT_EQ(::stat(path("lib.bib").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"lib.bib"});
}

TEST_F(ToolFixture, ListReportsWhatTheScanRefuses) {
  write("short.bib", "ab");
  EXPECT_EQ(tool({"list", path("short.bib")}), Errors);
  EXPECT_EQ(err(), path("short.bib") + ": Неверный размер файла " + path("short.bib") + "\n");
  write("stray.bib", std::string("\x03\x00\x09\x01X\x07", 6));
  EXPECT_EQ(tool({"list", path("stray.bib")}), Errors);
  EXPECT_EQ(err(), path("stray.bib") + ": Произошла ошибка чтения диска!\n");
}

TEST_F(ToolFixture, VersionIsTheProgramsAndGoesToStandardOutput) {
  EXPECT_EQ(tool({"--version"}), Clean);
  EXPECT_EQ(out(), "tstbib " + std::string(shell::programVersion()) + "\n");
  EXPECT_EQ(err(), "");
}

TEST_F(ToolFixture, HelpForTheToolAndEveryCommand) {
  EXPECT_EQ(tool({"--help"}), Clean);
  EXPECT_NE(out().find("usage: tstbib COMMAND"), std::string::npos);
  for (const char* command : {"build", "dump", "list", "check", "run"}) {
    EXPECT_EQ(tool({command, "--help"}), Clean) << command;
    EXPECT_EQ(out().rfind(std::string("usage: tstbib ") + command, 0), 0u) << out();
    EXPECT_EQ(tool({"help", command}), Clean);
  }
  EXPECT_EQ(tool({}), Errors);
  EXPECT_EQ(tool({"frobnicate"}), Errors);
  EXPECT_EQ(err(), "tstbib: no command 'frobnicate'; try tstbib --help\n");
  EXPECT_EQ(tool({"build", "x.tst"}), Errors);  // no -o
  EXPECT_EQ(tool({"build", "x.tst", "-o"}), Errors);
  EXPECT_EQ(err(), "tstbib build: -o needs the library's file name\n");
  EXPECT_EQ(tool({"dump", "x.bib", "-t", "0"}), Errors);
}

// The complete example of docs/authoring.md builds and checks clean.
std::string documentedExample() {
  std::ifstream in(std::string(TST_SOURCE_DIR) + "/docs/authoring.md");
  std::ostringstream s;
  s << in.rdbuf();
  const std::string doc = s.str();
  const std::size_t start = doc.find("```\n# Что вы за путешественник?");
  const std::size_t end = doc.find("```", start + 3);
  return start == std::string::npos ? "" : doc.substr(start + 4, end - start - 4);
}

TEST_F(ToolFixture, CheckExitStatusCleanWarningsErrors) {
  write("example.tst", documentedExample());
  EXPECT_EQ(tool({"check", path("example.tst")}), Clean) << out();
  EXPECT_EQ(out(), path("example.tst") + ": no warnings\n");
  ASSERT_EQ(tool({"build", path("example.tst"), "-o", path("example.bib")}), Clean);
  EXPECT_EQ(tool({"check", "--random", "10", path("example.bib")}), Clean) << out();

  // Warnings on sources point at the question's line, or at the test's.
  write("loose.tst", "title \"T\"\nquestion\n answer \"Очень длинный\"\n");
  EXPECT_EQ(tool({"check", path("loose.tst")}), Warnings);
  EXPECT_EQ(out(), path("loose.tst") + ":2: test 1 \"T\": question 1, answer 1: the label \"Очень длинный\" has 13 " +
                       "characters; the program keeps 10\n" +
                       path("loose.tst") + ":1: test 1 \"T\": no end mark after the last question\n2 warnings\n");

  write("bad.tst", "title \"T\n");
  EXPECT_EQ(tool({"check", path("bad.tst")}), Errors);
  EXPECT_EQ(err(), path("bad.tst") + ":1:7: the string is not closed on its line\n");
  EXPECT_EQ(tool({"check", path("none.bib")}), Errors);
  write("short.bib", "ab");
  EXPECT_EQ(tool({"check", path("short.bib")}), Errors);
  EXPECT_EQ(tool({"check", "--random", "100", path("example.bib")}), Errors);
}

// The short test of the README builds, checks clean and runs as shown there.
TEST_F(ToolFixture, TheReadmeExample) {
  std::ifstream in(std::string(TST_SOURCE_DIR) + "/README.md");
  std::string source;
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line == "    title \"Утро\"") inside = true;
    if (inside && !line.starts_with("    ")) break;
    if (inside) source += line.substr(4) + "\n";
  }
  ASSERT_FALSE(source.empty());
  write("utro.tst", source);
  ASSERT_EQ(tool({"build", path("utro.tst"), "-o", path("utro.bib")}), Clean) << err();
  EXPECT_EQ(tool({"check", "--random", "10", path("utro.bib")}), Clean) << out();
  ASSERT_EQ(tool({"run", path("utro.bib"), "-t", "1", "--answers", "1,2"}), Clean) << err();
  EXPECT_NE(out().find("Вы бодры!"), std::string::npos) << out();
}

TEST_F(ToolFixture, TheSampleLibraryChecks) {
  // The whole sample is clean; the tests made for a random order stay
  // clean in random runs too.
  const std::string examples = std::string(TST_SOURCE_DIR) + "/examples/";
  EXPECT_EQ(tool({"check", TST_SAMPLE_LIBRARY}), Clean) << out();
  EXPECT_EQ(out(), std::string(TST_SAMPLE_LIBRARY) + ": no warnings\n");
  EXPECT_EQ(tool({"check", "--random", "10", examples + "01_daily_routine.tst", examples + "04_traveller.tst",
                  examples + "05_proverbs.tst"}),
            Clean)
      << out();
}

}  // namespace
}  // namespace tstbib
