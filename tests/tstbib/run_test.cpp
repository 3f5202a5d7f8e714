// tstbib run gives the result lines the program gives: the same sample
// library, the same answers, once through the tool and once through the
// program's own library scan, test load and code 21 over the headless backend.
#include <gtest/gtest.h>

#include <sstream>

#include <nlohmann/json.hpp>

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

// Names the one library that both sides read: the tool gets it as an argument, `programResult`
// opens it itself. It is also the prefix of the expected error messages, so it has to reach the
// tool unchanged.
const std::string Sample = TST_SAMPLE_LIBRARY;

// Scan and load both want a console to report to. This one drops the text, so a failure shows only
// through their return values, which `programResult` checks.
class QuietLog : public kit::Console {
 public:
  // Takes the text and keeps nothing, so no assertion can rest on what was logged.
  void write(std::string_view) override {}
};

// The program: scan, load test `number`, run it typing the key of each
// answer at the question the tool says it was asked at.
std::vector<std::string> programResult(int number, const std::vector<std::pair<int, int>>& path) {
  // A fresh rig for each call, so no library table, loaded test or queued key carries over from
  // the path before.
  shell::testing::ShellRig rig;
  shell::installTestingCommands(rig.ctx.commands);
  shell::makeLogWindow(rig.ctx);
  shell::makeTestingWindows(rig.ctx);
  // The log window has to be made, as above, before it can be shown here.
  rig.kit.windows.show(rig.ctx.windows.log);
  QuietLog log;
  // The `&&` keeps a failed open from being dereferenced by the scan. The checks are `EXPECT`, not
  // `ASSERT`, because a fatal assertion returns without a value and does not compile in a function
  // that returns lines.
  auto file = library::FileLibraryReader::open(files::DiskPath{Sample});
  EXPECT_TRUE(file && library::scanLibrary(*file, kit::cp866::fromUtf8(Sample), rig.ctx.libraryTable, log));
  // `loadTest` gets the table but no reader, so the table must carry the library's path before the
  // load below.
  rig.ctx.libraryTable.diskPath = files::DiskPath{Sample};
  EXPECT_TRUE(library::loadTest(rig.ctx.libraryTable, number, rig.ctx.testStructure, log));
  // The keys are queued before the run starts, one for each step. Step (2, 3) types the key of
  // question 2's third answer: answers count from 1 in the path and from 0 in the vector. A step
  // with answer 0, the Enter of a question without answers, would index before the start, so paths
  // given here must not hold one.
  for (const auto& [q, a] : path) {
    const kit::Byte key = rig.ctx.testStructure.question(q).answers[a - 1].key;
    // The key is stored as a CP866 byte, while the backend is typed to in UTF-8.
    rig.backend.type(kit::cp866::toUtf8(kit::Text(1, static_cast<char>(key))));
  }
  // Queued last, after every answer key, since keys are taken in the order given.
  rig.backend.keys("Esc");  // leaves the result viewer
  EXPECT_TRUE(rig.until([&] { rig.ctx.commands.run(shell::code::RunTest, rig.ctx); })) << rig.dump();
  std::vector<std::string> lines;
  // Back to UTF-8, so that the lines compare byte for byte with the tool's output.
  for (const kit::Text& line : rig.ctx.resultLines) lines.push_back(kit::cp866::toUtf8(line));
  return lines;
}

// Builds the value of `--answers` or `--questions`: {3, 1} gives "3,1", and an empty vector gives
// an empty string.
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
  // Each path runs twice through the tool: as text for the lines to compare, then as JSON for the
  // questions it went through. With branches, the answers alone don't tell which question each one
  // belongs to, and `programResult` needs that to look up the keys.
  for (const Path& p : paths) {
    const std::vector<std::string> run{"run", Sample, "-t", std::to_string(p.test), "--answers", joined(p.answers)};
    ASSERT_EQ(tool(run), Clean) << err();
    std::vector<std::string> lines;
    // The text is read before the second call of the tool, after which `out()` gives the JSON.
    std::istringstream in(out());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<std::string> json = run;
    json.push_back("--json");
    ASSERT_EQ(tool(json), Clean);
    std::vector<std::pair<int, int>> path;
    const auto taken = nlohmann::json::parse(out());
    for (const auto& step : taken["path"]) path.emplace_back(step["question"], step["answer"]);
    // One step for each answer given; otherwise the program would be typed a different run.
    ASSERT_EQ(path.size(), p.answers.size());
    const std::vector<std::string> program = programResult(p.test, path);
    // Keeps two empty or cut-off results from passing as equal.
    ASSERT_GT(program.size(), 2u);
    EXPECT_EQ(lines, program) << "test " << p.test << " answers " << joined(p.answers);
  }
}

// The whole shape of --json, pinned: an ordered run and a random one.
TEST_F(ToolFixture, RunJsonHasEveryDocumentedField) {
  // Compared as text, not parsed, because parsing into `nlohmann::json` would lose the order of
  // the fields. `totals` has five entries although this test has one scale.
  ASSERT_EQ(tool({"run", Sample, "-t", "3", "--answers", "2,1,3", "--json"}), Clean);
  const std::string heading = "                            ВНИМАНИЕ! РЕЗУЛЬТАТ!                            ";
  EXPECT_EQ(out(),
            "{\"test\":3,\"title\":\"Столицы\",\"scales\":[{\"scale\":1,\"name\":\"Правильные ответы\"}],"
            "\"path\":[{\"question\":1,\"answer\":2},{\"question\":2,\"answer\":1},{\"question\":3,\"answer\":3}],"
            "\"totals\":[3,0,0,0,0],"
            "\"ranges\":[{\"scale\":1,\"range\":3,\"low\":3,\"high\":3,\"text\":\"Отлично!\"}],"
            "\"result\":[\"" + heading + "\",\"                                  Столицы                                   \","
            "\"                             Правильные ответы                              \",\"Отлично!\",\"\"],"
            "\"random\":null}\n");
  ASSERT_EQ(tool({"run", Sample, "-t", "3", "--random", "2", "--seed", "7", "--answers", "1,1", "--json"}), Clean);
  const auto random = nlohmann::json::parse(out());
  ASSERT_EQ(random["path"].size(), 2u);
  // The draws are checked against the path of the same output, so no particular draw for seed 7 is
  // pinned. In the braces, a list of pairs that start with a string becomes an object, and a list
  // of numbers an array.
  EXPECT_EQ(random["random"], (nlohmann::json{{"questions", 2}, {"seed", 7},
                                               {"drawn", {random["path"][0]["question"], random["path"][1]["question"]}}}));
  // With the draws given there is no seed, hence null, and the question count comes from the
  // length of the list.
  ASSERT_EQ(tool({"run", Sample, "-t", "3", "--questions", "3,1", "--answers", "1,1", "--json"}), Clean) << err();
  EXPECT_EQ(nlohmann::json::parse(out())["random"], (nlohmann::json{{"questions", 2}, {"seed", nullptr}, {"drawn", {3, 1}}}));
}

TEST_F(ToolFixture, RunRefusesAnswersAndDrawsThatDoNotFit) {
  // A question without answers, for the cases where 0 is the only answer that fits.
  write("bare.tst", "title \"T\"\nquestion \"q\"\nend\n");
  ASSERT_EQ(tool({"build", path("bare.tst"), "-o", path("bare.bib")}), Clean) << err();
  // `error` is only the end of the message; the loop puts the command and `library` before it.
  struct Case {
    std::vector<std::string> args;
    std::string library, error;
  };
  const std::vector<Case> cases{
      {{"-t", "3", "--answers", "2,1"}, Sample, "the run asks for more than the 2 answers given"},
      {{"-t", "3", "--answers", "2,1,3,1"}, Sample, "the run ended after 3 answers of the 4 given"},
      {{"-t", "3", "--answers", "2,4"}, Sample, "the 2nd answer given, 4, is not an answer of question 2, which has 3 answers"},
      {{"-t", "9", "--answers", "1"}, Sample, "the library lists no test 9"},
      {{"-t", "1", "--answers", "1"}, path("bare.bib"),
       "the 1st answer given, 1, is not an answer of question 1, which has no answers (give 0 for Enter there)"},
      {{"-t", "3", "--questions", "1,1", "--answers", "1,1"}, Sample,
       "the 2nd question given, 1, repeats the one before; a random run never asks a question twice in a row"},
      {{"-t", "3", "--questions", "1,4", "--answers", "1,1"}, Sample,
       "the 2nd question given, 4, is not a question of the test, which has 3 questions"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"run", c.library};
    args.insert(args.end(), c.args.begin(), c.args.end());
    EXPECT_EQ(tool(args), Errors);
    EXPECT_EQ(err(), "tstbib run: " + c.library + ": " + c.error + "\n");
  }
  // The 0 refused nowhere above is accepted here and stays 0 in the path.
  ASSERT_EQ(tool({"run", path("bare.bib"), "-t", "1", "--answers", "0", "--json"}), Clean) << err();
  EXPECT_EQ(nlohmann::json::parse(out())["path"], nlohmann::json::parse(R"([{"question":1,"answer":0}])"));
  // Kept out of the table because this message names no library: the two options contradict each
  // other.
  EXPECT_EQ(tool({"run", Sample, "-t", "3", "--random", "3", "--questions", "1,2", "--answers", "1,1"}), Errors);
  EXPECT_EQ(err(), "tstbib run: --random 3 asks for 3 questions, but --questions gives 2\n");
}

TEST_F(ToolFixture, RandomRunsRepeatWithTheirSeedAndReplayWithTheirDraws) {
  const std::vector<std::string> args{"run", Sample, "-t", "3", "--random", "5", "--seed", "42",
                                      "--answers", "1,2,3,1,2", "--json"};
  ASSERT_EQ(tool(args), Clean) << err();
  const std::string first = out();
  ASSERT_EQ(tool(args), Clean);
  EXPECT_EQ(out(), first);
  // Five questions asked, never the same twice in a row.
  const auto run = nlohmann::json::parse(first);
  // Five draws from a test of three questions must repeat some question, so only neighbours are
  // compared below.
  std::vector<int> asked = run["random"]["drawn"];
  ASSERT_EQ(asked.size(), 5u);
  for (std::size_t i = 1; i < asked.size(); ++i) EXPECT_NE(asked[i], asked[i - 1]);
  // The same draws given: the same path, totals and result.
  ASSERT_EQ(tool({"run", Sample, "-t", "3", "--questions", joined(asked), "--answers", "1,2,3,1,2", "--json"}), Clean)
      << err();
  const auto replay = nlohmann::json::parse(out());
  // `random` is left out on purpose: its seed is 42 in the first run and null in the replay.
  for (const char* field : {"path", "totals", "ranges", "result"}) EXPECT_EQ(replay[field], run[field]) << field;
}

// The preview's rows as the run drew them: a later question reached by a
// shortest path, the result of a path, and what it refuses.
TEST_F(ToolFixture, PreviewShowsTheScreenOfAQuestionOrOfAResult) {
  // No answers are given, so the tool has to find its own way to question 4.
  ASSERT_EQ(tool({"preview", Sample, "-t", "1", "-q", "4"}), Clean) << err();
  std::vector<std::string> rows;
  std::istringstream in(out());
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  ASSERT_EQ(rows.size(), 25u);
  // `rfind` from position 0 matches only at the start of the row.
  EXPECT_EQ(rows[2].rfind("││Если вы встаёте в разное время, ", 0), 0u) << out();
  EXPECT_NE(rows[22].find("│ Хорошо "), std::string::npos) << out();
  // Three of seven is 42.86 percent, shown rounded as 43%.
  EXPECT_NE(rows[22].find("43%"), std::string::npos) << "question 3 answered of 7" << out();

  ASSERT_EQ(tool({"preview", Sample, "-t", "3", "--result", "--answers", "2,1,3"}), Clean) << err();
  EXPECT_NE(out().find("ВНИМАНИЕ! РЕЗУЛЬТАТ!"), std::string::npos) << out();
  EXPECT_NE(out().find("││Отлично!  "), std::string::npos) << out();

  // On a source, -q takes a question's name: the traveller's "mountains" is its third.
  const std::string traveller = std::string(TST_SOURCE_DIR) + "/examples/04_traveller.tst";
  // Test 4 of the sample is the traveller test, so its third question must draw the same screen
  // from the library as from the source.
  ASSERT_EQ(tool({"preview", Sample, "-t", "4", "-q", "3"}), Clean) << err();
  const std::string third = out();
  ASSERT_EQ(tool({"preview", traveller, "-t", "1", "-q", "mountains"}), Clean) << err();
  EXPECT_EQ(out(), third);
  EXPECT_EQ(tool({"preview", traveller, "-t", "1", "-q", "nowhere"}), Errors);
  EXPECT_EQ(err(), "tstbib preview: test 1 has no question named 'nowhere'\n");

  // Here the second part is the whole of the error output, since some refusals name the library
  // and others only the option.
  const std::vector<std::pair<std::vector<std::string>, std::string>> refused{
      {{"-t", "3", "-q", "start"},
       "tstbib preview: -q takes a question number 1..350; a library keeps no question names (give the test's source for a name)\n"},
      {{"-t", "3", "-q", "9"}, "tstbib preview: " + Sample + ": the test has no question 9\n"},
      {{"-t", "3", "--result", "--answers", "2,1"},
       "tstbib preview: " + Sample + ": the run asks for more than the 2 answers given\n"},
      {{"-t", "3", "--result"}, "tstbib preview: --result needs the path's --answers\n"},
      // Answers past the end are the run's, not the result viewer's key.
      {{"-t", "3", "--result", "--answers", "1,1,1,0,0,0"},
       "tstbib preview: " + Sample + ": the run ended after 3 answers of the 6 given\n"},
      {{"-t", "3", "--result", "--answers", "1,1,1,1"},
       "tstbib preview: " + Sample + ": the run ended after 3 answers of the 4 given\n"},
      {{"-t", "3", "--answers", "1,1,1,1"}, "tstbib preview: " + Sample + ": the run ended after 3 answers of the 4 given\n"},
  };
  for (const auto& [args, error] : refused) {
    std::vector<std::string> all{"preview", Sample};
    all.insert(all.end(), args.begin(), args.end());
    EXPECT_EQ(tool(all), Errors);
    EXPECT_EQ(err(), error);
  }
}

}  // namespace
}  // namespace tstbib
