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

#include "version/version.h"
#include "cli.h"
#include "files.h"
#include "tool_fixture.h"

namespace tstbib {
namespace {

// Takes a library through the commands and back: build, list, dump of one test, build of that
// dump. dump writes the source form that build reads, so the second library must hold the same
// bytes as the second test of the first one.
TEST_F(ToolFixture, BuildThenDumpOneTestThenListAgain) {
  write("a.tst", "title \"Первый\"\nquestion \"q\"\n answer \"Да\"\nend\n");
  write("b.tst", "title \"Второй\"\nquestion \"r\"\n answer \"Нет\"\nend\n");
  ASSERT_EQ(tool({"build", path("a.tst"), path("b.tst"), "-o", path("lib.bib")}), Clean) << err();
  EXPECT_EQ(tool({"list", path("lib.bib")}), Clean);
  // The fields are the number, the title, the offset of the test's first byte and its size. A
  // length of two bytes stands before each test, so the first starts at 2 and, with 23 bytes, ends
  // before 25. The next length takes bytes 25 and 26, and the second test starts at 27.
  EXPECT_EQ(out(), "1\t\"Первый\"\t2\t23\n2\t\"Второй\"\t27\t24\n");
  ASSERT_EQ(tool({"dump", path("lib.bib"), "-t", "2"}), Clean);
  write("two.tst", out());
  ASSERT_EQ(tool({"build", path("two.tst"), "-o", path("two.bib")}), Clean) << err();
  const auto lib = read("lib.bib");
  // 25 is the length field of 2 bytes plus the 23 bytes of the first test. What is left is the
  // second test with its own length, which is all that two.bib should hold.
  EXPECT_EQ(read("two.bib"), lib.substr(25));
  EXPECT_EQ(tool({"dump", path("lib.bib"), "-t", "3"}), Errors);
  EXPECT_NE(err().find("lists no test 3"), std::string::npos);
  // A whole library dumps clean; one the program refuses still dumps, with a note.
  EXPECT_EQ(tool({"dump", path("lib.bib")}), Clean);
  // The failed dump above wrote a message, so this passes only if err() holds the output of the
  // last run alone.
  EXPECT_EQ(err(), "");
  // One byte is too short for a library. dump keeps it as a tail statement and still ends Clean,
  // whereas list and check end with Errors on a file refused for its size.
  write("short.bib", "\x01");
  EXPECT_EQ(tool({"dump", path("short.bib")}), Clean);
  // rfind with position 0 can match at the start only, which makes this a test of the prefix.
  EXPECT_EQ(out().rfind("tail 01", 0), 0u) << out();
  EXPECT_EQ(err(), "tstbib dump: " + path("short.bib") + ": the program does not load this library; its message: " +
                       "\"Неверный размер файла " + path("short.bib") + "\"\n");
}

// The library named by -o is read again after the build failed on its source: it must still hold
// its old bytes, neither emptied nor half written.
TEST_F(ToolFixture, AFailedBuildLeavesTheOldLibrary) {
  write("lib.bib", "old");
  write("bad.tst", "question\n answer \"a\" next nowhere\n");
  EXPECT_EQ(tool({"build", path("bad.tst"), "-o", path("lib.bib")}), Errors);
  // Lines and columns count from 1. In the second line the leading space, the answer, its label
  // and the word next with their spaces fill columns 1 to 17, so the unknown name starts at 18.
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
  // The old contents match neither result accepted below, so the test also fails if no build
  // replaced the file.
  write("lib.bib", "old");
  ASSERT_EQ(::chmod(path("lib.bib").c_str(), 0640), 0);
  std::vector<pid_t> builds;
  // One process per letter, each filling the whole library with its own letter, so that a mix of
  // two builds shows in the contents.
  for (const char mark : {'a', 'b'}) {
    const pid_t pid = ::fork();
    // The child writes the library 50 times, which gives the two processes many chances to
    // overlap. It must leave through _exit: going on would run the rest of the test, and the
    // fixture's cleanup, in a second process.
    if (pid == 0) {
      const std::vector<kit::Byte> bytes(64 * 1024, static_cast<kit::Byte>(mark));
      std::string why;
      for (int i = 0; i < 50; ++i) {
        // The text in why stays in the child; the parent learns of a failure from exit status 1.
        if (!tstbib::writeWholeFile(path("lib.bib"), bytes, why)) ::_exit(1);
      }
      ::_exit(0);
    }
    builds.push_back(pid);
  }
  // Both writers must have ended before the file, its mode and the directory are looked at.
  for (const pid_t pid : builds) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a build failed";
  }
  const std::string lib = read("lib.bib");
  EXPECT_TRUE(lib == std::string(64 * 1024, 'a') || lib == std::string(64 * 1024, 'b'));
  struct stat st {};
  ASSERT_EQ(::stat(path("lib.bib").c_str(), &st), 0);
  // The mask drops the file type that st_mode also carries and keeps the permission bits, with the
  // set-user, set-group and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  // Lists the entire scratch directory: a temporary file left by one of the hundred writes would
  // appear beside lib.bib.
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"lib.bib"});
}

// Two refusals with different messages: a file too short to be a library, and one whose entries do
// not fill it exactly.
TEST_F(ToolFixture, ListReportsWhatTheScanRefuses) {
  write("short.bib", "ab");
  EXPECT_EQ(tool({"list", path("short.bib")}), Errors);
  EXPECT_EQ(err(), "tstbib list: " + path("short.bib") + ": the program does not load this library; its message: "
                   "\"Неверный размер файла " + path("short.bib") + "\"\n");
  // Length 3, low byte first, then the three bytes of that entry, then a lone 07 that is too short
  // to be another length. The explicit size 6 is needed because the second byte is zero, where a
  // plain C string would end.
  write("stray.bib", std::string("\x03\x00\x09\x01X\x07", 6));
  EXPECT_EQ(tool({"list", path("stray.bib")}), Errors);
  EXPECT_EQ(err(), "tstbib list: " + path("stray.bib") +
                       ": the program does not load this library; its message: \"Произошла ошибка чтения диска!\"\n");
}

// What the program would refuse, cut or misread never builds from the
// readable statements, and the output of list splits into fields.
TEST_F(ToolFixture, BuildRefusesWhatTheProgramWouldNotTakeAsWritten) {
  write("lib.bib", "old");
  const std::string q = "question \"q\"\n";
  std::string eleven = q;
  for (int a = 1; a <= 11; ++a) eleven += "  answer \"a" + std::to_string(a) + "\" key \"" + static_cast<char>('a' + a) + "\"\n";
  struct Case {
    std::string source, error;  // error after "t.tst:"
  };
  // An error about a statement starts with file, line and column; one about the sources as a whole
  // starts with the command's name.
  const std::vector<Case> cases{
      {"", "tstbib build: the sources hold no test; the program does not load an empty library, so nothing is written"},
      {"# only a comment\n\n", "tstbib build: the sources hold no test; the program does not load an empty library, so nothing is written"},
      {"title \"T\"\nrange 9 3 \"x\"\n" + q + "  answer \"a\"\nend\n",
       "t.tst:2:7: the range 9 3 is empty: its low bound is above its high bound, so no total falls in it"},
      {eleven + "end\n", "t.tst:12:3: a question has at most 10 answers; the program would drop this one and those after it"},
      {"scale 6 \"S\"\n", "t.tst:1:7: scale 6 does not exist; there are scales 1..5"},
      {q + "  answer \"a\" points 1 scale 9\n", "t.tst:2:29: scale 9 does not exist; there are scales 1..5"},
  };
  for (const Case& c : cases) {
    write("t.tst", c.source);
    EXPECT_EQ(tool({"build", path("t.tst"), "-o", path("lib.bib")}), Errors) << c.source;
    // Positions are printed with the path as it was passed, so the scratch directory goes in front
    // of the errors that start with t.tst and not in front of the others.
    EXPECT_EQ(err(), (c.error.starts_with("t.tst") ? dir.string() + "/" : "") + c.error + "\n");
    EXPECT_EQ(read("lib.bib"), "old");
  }
  // Check of sources says what the sources hold, not what a library would.
  write("t.tst", "");
  EXPECT_EQ(tool({"check", path("t.tst")}), Errors);
  EXPECT_EQ(err(), "tstbib check: the sources hold no test; there is nothing to check\n");
  write("t.tst", "tail 00\n");
  // The tail statement alone compiles to one byte and no test. The source itself is valid, so the
  // message is the one the program would give for the resulting library, with the source's name in
  // it.
  EXPECT_EQ(tool({"check", path("t.tst")}), Errors);
  EXPECT_EQ(err(), "tstbib check: the program would not load what the sources build; its message: "
                   "\"Неверный размер файла " + path("t.tst") + "\"\n");

  // The lower-level statements still express an empty range; check names it.
  write("t.tst", "title \"T\"\nbytes 07 09 00 03 00\n" + q + "  answer \"a\"\nend\n");
  // Code 07 starts a range, and its bounds follow as two-byte numbers, low byte first: 9 and 3.
  // Written as bytes this builds, while the statement range 9 3 was refused above.
  ASSERT_EQ(tool({"build", path("t.tst"), "-o", path("lib.bib")}), Clean) << err();
  EXPECT_EQ(tool({"check", path("lib.bib")}), Warnings);
  EXPECT_NE(out().find("test 1 \"T\": scale 1, range 1: 9-3 is empty (its low bound is above its high bound); no total falls in it"),
            std::string::npos) << out();

  // A title with a tab and a line break stays on its line and in its field.
  write("t.tst", "title \"a\tb\\x0Dc\\\\\"\n" + q + "  answer \"a\"\nend\n");
  // A raw tab inside the quotes is refused. The next source differs in writing it as an escape,
  // and that one builds.
  ASSERT_EQ(tool({"build", path("t.tst"), "-o", path("lib.bib")}), Errors);
  write("t.tst", "title \"a\\x09b\\x0Dc\\\\\"\n" + q + "  answer \"a\"\nend\n");
  ASSERT_EQ(tool({"build", path("t.tst"), "-o", path("lib.bib")}), Clean) << err();
  ASSERT_EQ(tool({"list", path("lib.bib")}), Clean);
  // list prints the title escaped again. A raw tab would add a field to the line, which a reader
  // splits at tabs.
  EXPECT_EQ(out(), "1\t\"a\\x09b\\x0Dc\\\\\"\t2\t22\n");
}

// Each warning on a source points at the statement it comes from.
TEST_F(ToolFixture, WarningsOnSourcesPointAtTheirOwnStatement) {
  write("w.tst",
        "# a comment first\n"                                  // 1
        "title \"T\"\n"                                          // 2
        "scale 1 \"S\"\n"                                        // 3
        "  range 0 0 \"" + std::string(77, 'r') + "\"\n"        // 4
        "scale 3\n"                                              // 5
        "  range 0 1\n"                                          // 6
        "bytes 07 05 00 02 00\n"                                 // 7
        "question \"q\"\n"                                       // 8
        "  answer \"Ровно10сим\"\n"                               // 9
        "  answer \"b\" key \"1\" points 1\n"                     // 10
        "   answer \"c\" next 7\n"                                // 11
        "question \"r\"\n"                                       // 12
        "end\n");
  EXPECT_EQ(tool({"check", path("w.tst")}), Warnings);
  // The order is that of the output, not of the lines: 5:1 and 3:1 come last. Totals 1 and 2 arise
  // because the second answer gives 1 point and question 2 takes the same answers: 2,1 ends with 1
  // and 2,2 with 2, while scale 1 has a valid range for 0 alone.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"4:3", "scale 1, range 1: a line of the text has 77 characters; the result shows 76"},
      {"7:1", "scale 3, range 2: 5-2 is empty (its low bound is above its high bound); no total falls in it"},
      {"9:3", "question 1, answer 1: the label \"Ровно10сим\" has 10 characters; the answer bar shows 9"},
      {"10:3", "question 1, answer 2 has the key of answer 1 (\"1\"); that key chooses answer 1"},
      {"11:4", "question 1, answer 3 leads to question 7, which does not exist; the run ends there"},
      // Question 2 takes the answers of question 1, as in the program.
      {"12:1", "question 2, answer 2 has the key of answer 1 (\"1\"); that key chooses answer 1"},
      {"5:1", "scale 3 has ranges but no name; the result leaves it out"},
      {"3:1", "scale 1 \"S\": totals 1-2 match no range; e.g. --answers 2,1 ends with 1"},
  };
  std::string lines;
  for (const auto& [at, text] : expected) lines += path("w.tst") + ":" + at + ": test 1 \"T\": " + text + "\n";
  // The whole output is compared, so a further line or a wrong count fails the test as well.
  EXPECT_EQ(out(), lines + "8 warnings\n");
}

TEST_F(ToolFixture, VersionIsTheProgramsAndGoesToStandardOutput) {
  EXPECT_EQ(tool({"--version"}), Clean);
  // The expected number is taken from version::programVersion(), so the test needs no change when
  // the version does.
  EXPECT_EQ(out(), "tstbib " + std::string(version::programVersion()) + "\n");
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
  // A call without arguments is an error, unlike a request for help.
  EXPECT_EQ(tool({}), Errors);
  EXPECT_EQ(tool({"frobnicate"}), Errors);
  EXPECT_EQ(err(), "tstbib: no command 'frobnicate'; try tstbib --help\n");
  EXPECT_EQ(tool({"build", "x.tst"}), Errors);  // no -o
  // Here -o is given and its value is missing; the message names the option.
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
  // The opening fence is part of the search, so the same words in running text or further down in
  // a block are not taken for the start of the example.
  const std::size_t start = doc.find("```\n# Что вы за путешественник?");
  // Starting 3 characters on steps over the opening fence, which the search would otherwise find
  // again.
  const std::size_t end = doc.find("```", start + 3);
  // The 4 skipped characters are the fence and its line break. If the example is not found the
  // result is empty, and the test that uses it fails, because check ends with Errors on a source
  // that holds no test.
  return start == std::string::npos ? "" : doc.substr(start + 4, end - start - 4);
}

TEST_F(ToolFixture, CheckExitStatusCleanWarningsErrors) {
  write("example.tst", documentedExample());
  EXPECT_EQ(tool({"check", path("example.tst")}), Clean) << out();
  EXPECT_EQ(out(), path("example.tst") + ": no warnings\n");
  ASSERT_EQ(tool({"build", path("example.tst"), "-o", path("example.bib")}), Clean);
  // The built library is checked as well, this time with random runs of 10.
  EXPECT_EQ(tool({"check", "--random", "10", path("example.bib")}), Clean) << out();

  // Warnings on sources point at the question's line, or at the test's.
  write("loose.tst", "title \"T\"\nquestion\n answer \"Очень длинный\"\n");
  EXPECT_EQ(tool({"check", path("loose.tst")}), Warnings);
  // The label is reported at its answer, 3:2 after one space, and the lacking text at its
  // question, 2:1. A lacking end mark has no statement to point at, so it is reported where the
  // test starts, 1:1.
  EXPECT_EQ(out(), path("loose.tst") + ":3:2: test 1 \"T\": question 1, answer 1: the label \"Очень длинный\" has 13 " +
                       "characters; the program keeps 10\n" +
                       path("loose.tst") + ":1:1: test 1 \"T\": no end mark after the last question\n" +
                       path("loose.tst") + ":2:1: test 1 \"T\": question 1 has no text; the respondent sees only its answers\n" +
                       "3 warnings\n");
  // A range no run ends in, at its own line.
  write("unshown.tst", "title \"T\"\nscale 1 \"S\"\nrange 0 5 \"a\"\nrange 30 40 \"b\"\nquestion \"q\"\n answer \"a\"\nend\n");
  EXPECT_EQ(tool({"check", path("unshown.tst")}), Warnings);
  // The answer gives no points, so the total is 0: it falls in 0-5, and 30-40 is out of reach.
  // With a single warning the last line is in the singular.
  EXPECT_EQ(out(), path("unshown.tst") + ":4:1: test 1 \"T\": scale 1 \"S\": range 2 (30-40) is never shown: no run " +
                       "ends with a total in it (the highest total a run ends with is 0)\n1 warning\n");

  write("bad.tst", "title \"T\n");
  EXPECT_EQ(tool({"check", path("bad.tst")}), Errors);
  // Column 7 is the opening quote, not the end of the line where the closing one is missed.
  EXPECT_EQ(err(), path("bad.tst") + ":1:7: the string is not closed on its line\n");
  EXPECT_EQ(tool({"check", path("none.bib")}), Errors);
  write("short.bib", "ab");
  EXPECT_EQ(tool({"check", path("short.bib")}), Errors);
  // example.bib passed with --random 10 above, so it is the value 100 that is refused here.
  EXPECT_EQ(tool({"check", "--random", "100", path("example.bib")}), Errors);
}

// The short test of the README builds, checks clean and runs as shown there.
TEST_F(ToolFixture, TheReadmeExample) {
  std::ifstream in(std::string(TST_SOURCE_DIR) + "/README.md");
  std::string source;
  bool inside = false;
  // Collects the indented block that begins at the title line and strips its four spaces. The
  // first line without that indent ends it, and an empty line counts as one, so the example in the
  // README must stay in one piece.
  for (std::string line; std::getline(in, line);) {
    if (line == "    title \"Утро\"") inside = true;
    if (inside && !line.starts_with("    ")) break;
    if (inside) source += line.substr(4) + "\n";
  }
  // If the title line in the README changes, inside never becomes true and source stays empty; the
  // test then stops here instead of at a build error that hides the cause.
  ASSERT_FALSE(source.empty());
  write("utro.tst", source);
  ASSERT_EQ(tool({"build", path("utro.tst"), "-o", path("utro.bib")}), Clean) << err();
  EXPECT_EQ(tool({"check", "--random", "10", path("utro.bib")}), Clean) << out();
  // Takes the first answer to the first question and the second answer to the next one, then looks
  // for the result text that belongs to them.
  ASSERT_EQ(tool({"run", path("utro.bib"), "-t", "1", "--answers", "1,2"}), Clean) << err();
  EXPECT_NE(out().find("Вы бодры!"), std::string::npos) << out();
}

TEST_F(ToolFixture, TheSampleLibraryChecks) {
  // The whole sample is clean; the tests made for a random order stay
  // clean in random runs too.
  const std::string examples = std::string(TST_SOURCE_DIR) + "/examples/";
  EXPECT_EQ(tool({"check", TST_SAMPLE_LIBRARY}), Clean) << out();
  EXPECT_EQ(out(), std::string(TST_SAMPLE_LIBRARY) + ": no warnings\n");
  // Three sources go into one call, so a warning in any of them changes the status from Clean.
  EXPECT_EQ(tool({"check", "--random", "10", examples + "01_daily_routine.tst", examples + "04_traveller.tst",
                  examples + "05_proverbs.tst"}),
            Clean)
      << out();
}

}  // namespace
}  // namespace tstbib
