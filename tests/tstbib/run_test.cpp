// tstbib run gives the result lines the program gives: the same sample
// library, the same answers, once through the tool and once through the
// program's own library scan, test load and code 21 over the headless backend.
#include <gtest/gtest.h>

#include <sstream>

#include "kit/cp866.h"
#include "library/library_reader.h"
#include "library/library_scan.h"
#include "library/test_load.h"
#include "shell/menu_codes.h"
#include "shell/shell_windows.h"
#include "shell/shell_rig.h"
#include "shell/testing_wiring.h"
#include "tool_fixture.h"

namespace tstbib {
namespace {

const std::string Sample = TST_SAMPLE_LIBRARY;

class QuietLog : public kit::Console {
 public:
  void write(std::string_view) override {}
};

// The program: scan, load test `number`, run it typing the key of each
// answer at the question the tool says it was asked at.
std::vector<std::string> programResult(int number, const std::vector<std::pair<int, int>>& path) {
  shell::testing::ShellRig rig;
  shell::installTestingCommands(rig.ctx.commands);
  shell::makeLogWindow(rig.ctx);
  shell::makeTestingWindows(rig.ctx);
  rig.kit.windows.show(rig.ctx.windows.log);
  QuietLog log;
  auto file = library::FileLibraryReader::open(files::DiskPath{Sample});
  EXPECT_TRUE(file && library::scanLibrary(*file, kit::cp866::fromUtf8(Sample), rig.ctx.libraryTable, log));
  rig.ctx.libraryTable.diskPath = files::DiskPath{Sample};
  EXPECT_TRUE(library::loadTest(rig.ctx.libraryTable, number, rig.ctx.testStructure, log));
  for (const auto& [q, a] : path) {
    const kit::Byte key = rig.ctx.testStructure.question(q).answers[a - 1].key;
    rig.backend.type(kit::cp866::toUtf8(kit::Text(1, static_cast<char>(key))));
  }
  rig.backend.keys("Esc");  // leaves the result viewer
  EXPECT_TRUE(rig.until([&] { rig.ctx.commands.run(shell::code::RunTest, rig.ctx); })) << rig.dump();
  std::vector<std::string> lines;
  for (const kit::Text& line : rig.ctx.resultLines) lines.push_back(kit::cp866::toUtf8(line));
  return lines;
}

std::string joined(const std::vector<int>& v) {
  std::string out;
  for (int a : v) out += (out.empty() ? "" : ",") + std::to_string(a);
  return out;
}

TEST_F(ToolFixture, RunGivesTheResultLinesOfTheProgramOnSeveralPaths) {
  struct Path {
    int test;
    std::vector<int> answers;
  };
  // Branches both ways, a loop back taken twice, every test of the sample.
  const std::vector<Path> paths{
      {1, {1, 1, 1, 1, 2, 1}}, {1, {3, 3, 2, 2}}, {1, {2, 2, 4, 1, 4, 1, 2, 1, 3, 3}},
      {2, {1, 1, 1, 1}}, {2, {3, 2, 2, 2}}, {3, {2, 1, 3}}, {3, {1, 2, 1}}};
  for (const Path& p : paths) {
    const std::vector<std::string> run{"run", Sample, "-t", std::to_string(p.test), "--answers", joined(p.answers)};
    ASSERT_EQ(tool(run), Clean) << err();
    std::vector<std::string> lines;
    std::istringstream in(out());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<std::string> json = run;
    json.push_back("--json");
    ASSERT_EQ(tool(json), Clean);
    std::vector<std::pair<int, int>> path;
    for (std::size_t at = out().find("{\"question\": "); at != std::string::npos; at = out().find("{\"question\": ", at + 1)) {
      const int q = std::stoi(out().substr(at + 13));
      path.emplace_back(q, std::stoi(out().substr(out().find("\"answer\": ", at) + 10)));
    }
    ASSERT_EQ(path.size(), p.answers.size());
    const std::vector<std::string> program = programResult(p.test, path);
    ASSERT_GT(program.size(), 2u);
    EXPECT_EQ(lines, program) << "test " << p.test << " answers " << joined(p.answers);
  }
}

TEST_F(ToolFixture, RunJsonAndAnswersThatDoNotFit) {
  ASSERT_EQ(tool({"run", Sample, "-t", "3", "--answers", "2,1,3", "--json"}), Clean);
  EXPECT_EQ(out(),
            "{\"path\": [{\"question\": 1, \"answer\": 2}, {\"question\": 2, \"answer\": 1}, "
            "{\"question\": 3, \"answer\": 3}], \"totals\": [3, 0, 0, 0, 0], \"ranges\": "
            "[{\"scale\": 1, \"range\": 3, \"low\": 3, \"high\": 3, \"text\": \"Отлично!\"}]}\n");
  EXPECT_EQ(tool({"run", Sample, "-t", "3", "--answers", "2,1"}), Errors);
  EXPECT_EQ(err(), "tstbib run: " + Sample + ": the run asks for more than the 2 answers given\n");
  EXPECT_EQ(tool({"run", Sample, "-t", "3", "--answers", "2,1,3,1"}), Errors);
  EXPECT_EQ(err(), "tstbib run: " + Sample + ": the run ended after 3 answers of the 4 given\n");
  EXPECT_EQ(tool({"run", Sample, "-t", "3", "--answers", "2,4"}), Errors);
  EXPECT_EQ(err(), "tstbib run: " + Sample + ": answer 2 is 4, but question 2 has 3 answers\n");
  EXPECT_EQ(tool({"run", Sample, "-t", "9", "--answers", "1"}), Errors);
  EXPECT_EQ(err(), "tstbib run: " + Sample + ": the library lists no test 9\n");
}

TEST_F(ToolFixture, AnswerZeroIsEnterOnAQuestionWithoutAnswers) {
  write("bare.tst", "title \"T\"\nquestion \"q\"\nend\n");
  ASSERT_EQ(tool({"build", path("bare.tst"), "-o", path("bare.bib")}), Clean) << err();
  ASSERT_EQ(tool({"run", path("bare.bib"), "-t", "1", "--answers", "0", "--json"}), Clean) << err();
  EXPECT_EQ(out().rfind("{\"path\": [{\"question\": 1, \"answer\": 0}]", 0), 0u) << out();
  EXPECT_EQ(tool({"run", path("bare.bib"), "-t", "1", "--answers", "1"}), Errors);
  EXPECT_EQ(err(), "tstbib run: " + path("bare.bib") + ": answer 1 is 1, but question 1 has 0 answers\n");
}

TEST_F(ToolFixture, RandomRunsRepeatWithTheirSeed) {
  const std::vector<std::string> args{"run", Sample, "-t", "3", "--random", "5", "--seed", "42",
                                      "--answers", "1*5", "--json"};
  ASSERT_EQ(tool(args), Clean) << err();
  const std::string first = out();
  ASSERT_EQ(tool(args), Clean);
  EXPECT_EQ(out(), first);
  // Five questions asked, never the same twice in a row.
  std::vector<int> asked;
  for (std::size_t at = first.find("\"question\": "); at != std::string::npos;
       at = first.find("\"question\": ", at + 1))
    asked.push_back(std::stoi(first.substr(at + 12)));
  ASSERT_EQ(asked.size(), 5u);
  for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_NE(asked[i], asked[i - 1]);
}

}  // namespace
}  // namespace tstbib
