// The commands over a real SQLite store in a scratch directory: what they
// print, the files they write, their exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "cli.h"
#include "jsonl_format.h"
#include "results/store.h"
#include "run_text.h"
#include "sample_runs.h"
#include "support/temp_directory.h"

namespace tstres {
namespace {

// A day is 86400 s, or 8640000 hundredths. Start and end move together, so the duration stays as
// it was; a run without an end moves only its start.
results::RunRecord daysLater(results::RunRecord r, int days) {
  const std::int64_t shift = days * 8640000LL;
  r.header.startedAt.unixCs += shift;
  if (r.end) r.end->endedAt.unixCs += shift;
  return r;
}

// Three runs of two tests by two people on three days, stored newest first.
const results::RunRecord first = wholeRun();
// The run id must change too, since wholeRun() gives the same one as for first and merge tells
// runs apart by it.
const results::RunRecord second = [] {
  results::RunRecord r = daysLater(wholeRun(), 1);
  r.header.runId = "b0000000-0000-4000-8000-000000000002";
  r.header.testTitle = "Утро";
  r.header.respondent = "Петров";
  r.header.login = "petrov";
  return r;
}();
const results::RunRecord third = [] {
  results::RunRecord r = daysLater(unfinishedRun(), 2);
  r.header.testTitle = "Утро";
  return r;
}();

// Each test gets its own scratch directory, fills stores in it through the results library, then
// calls runTool in this process and looks at the exit status, the captured streams and the files.
class ToolTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(scratch.ok()); }

  std::string path(const std::string& name) const { return scratch.path(name); }
  // ReadWrite mode makes the store when it is not there yet. A failed ASSERT returns from fill
  // alone: the test is marked failed but runs on.
  void fill(const std::string& name, const std::vector<results::RunRecord>& runs) const {
    const auto store = results::openStore(path(name), results::OpenMode::ReadWrite);
    for (const results::RunRecord& r : runs) ASSERT_TRUE(store->insertRun(r));
  }
  // Both streams are emptied first, so out() and err() hold the last command's text only. A test
  // that needs earlier output must copy it before the next call.
  int tool(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return runTool(args, out_, err_);
  }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }
  // Read in binary, so that comparisons see the bytes as written; a file that cannot be opened
  // reads as an empty string.
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The run ids of list's lines, in order.
  std::vector<std::string> listed() const {
    std::vector<std::string> ids;
    std::istringstream lines(out());
    for (std::string line; std::getline(lines, line);) ids.push_back(line.substr(0, line.find('\t')));
    return ids;
  }

  test_support::TempDirectory scratch{"tstres"};

 private:
  std::ostringstream out_, err_;
};

TEST_F(ToolTest, ListPrintsOneLinePerRunOldestFirstAndEachFilterNarrowsIt) {
  fill("r.db", {third, second, first});
  const std::string a = first.header.runId, b = second.header.runId, c = third.header.runId;
  struct Case {
    std::vector<std::string> filter;
    std::vector<std::string> ids;
  };
  // The runs start at 09:05:03.27+03:00 on 25, 26 and 27 December. --since takes in its own
  // instant and --until leaves it out, so a hundredth of a second decides whether the second run
  // is listed. Dates in Z are compared as instants: 06:05:03.28Z is 09:05:03.28+03:00, just past
  // the second run. Filters given together must all hold.
  const Case cases[] = {
      {{}, {a, b, c}},
      {{"--test", "Утро"}, {b, c}},
      {{"--respondent", "Петров"}, {b}},
      {{"--login", "ivanova"}, {a, c}},
      {{"--since", "2026-12-26T00:00+03:00"}, {b, c}},
      {{"--until", "2026-12-26T09:05:03.27+03:00"}, {a}},  // before, not at
      {{"--until", "2026-12-26T09:05:03.28+03:00"}, {a, b}},
      {{"--since", "2026-12-26T09:05:03.27+03:00", "--until=2026-12-27T00:00Z"}, {b}},
      {{"--since", "2026-12-26T06:05:03.28Z"}, {c}},
      {{"--incomplete"}, {c}},
      {{"--incomplete", "--login", "petrov"}, {}},
      {{"--test", "Нет такого"}, {}},
  };
  for (const Case& k : cases) {
    std::vector<std::string> args{"list", path("r.db")};
    args.insert(args.end(), k.filter.begin(), k.filter.end());
    // A filter that matches nothing still ends as Clean, with no lines.
    ASSERT_EQ(tool(args), Clean) << err();
    EXPECT_EQ(listed(), k.ids) << testing::PrintToString(k.filter);
  }
  ASSERT_EQ(tool({"list", path("r.db"), "--respondent", "Петров"}), Clean);
  // Empty fields keep their tabs, so a column stays in its place whatever is missing: the
  // unfinished run below has no respondent and no seconds, yet its login is still the fourth
  // field.
  EXPECT_EQ(out(), b + "\t2026-12-26T09:05:03.27+03:00\tПетров\tpetrov\tУтро\tend\t83.27\t\n");
  ASSERT_EQ(tool({"list", path("r.db"), "--incomplete"}), Clean);
  EXPECT_EQ(out(), c + "\t2026-12-27T09:05:03.27+03:00\t\tivanova\tУтро\tincomplete\t\t\n");
}

TEST_F(ToolTest, ShowPrintsHeaderAnswersWithTimesTotalsRangesAndResultLines) {
  fill("r.db", {first, third, interruptedRun()});
  ASSERT_EQ(tool({"show", path("r.db"), first.header.runId}), Clean) << err();
  const std::string text = out();
  // The parts are looked for one by one, so their order and the text between them are left open.
  // The duration is end less start: 09:06:26.54 - 09:05:03.27 = 83.27 s. Result lines are expected
  // with their trailing spaces and empty lines kept.
  for (const char* part :
       {"run         0f3c2a9e-1b7d-4c55-9a61-3e8f0d2b7c14\n", "started     2026-12-25T09:05:03.27+03:00\n",
        "ended       2026-12-25T09:06:26.54+03:00 (end, 83.27 s)\n", "respondent  Иванова \"Аня\", 7;Б\n",
        "test        2 Тест: \"Утро\", вторая строка; конец\n", "time limit  600 s\nrecorded by \n",
        "  1\t1\t2\t0:03.25\tНет\n  2\t3\t1\t0:12.10\tДа, \"конечно\"\n", "  1\t12\tШкала 1\n",
        "  1\t2\t10..20\tВы бодры;  и \"веселы\"\n", "\nresult lines\n  Результат:  \n\nВы бодры\n"}) {
    EXPECT_NE(text.find(part), std::string::npos) << part << "\nin\n" << text;
  }
  // Two kinds of run lack results and are told apart: one that never ended has no result lines
  // section at all, while an interrupted one has an end and closes with a line saying why nothing
  // follows.
  ASSERT_EQ(tool({"show", path("r.db"), third.header.runId}), Clean) << err();
  EXPECT_NE(out().find("ended       never (incomplete)\n"), std::string::npos);
  EXPECT_EQ(out().find("result lines"), std::string::npos);
  ASSERT_EQ(tool({"show", path("r.db"), interruptedRun().header.runId}), Clean) << err();
  EXPECT_TRUE(out().ends_with("  1\t1\t2\t0:03.25\tНет\n\nno totals, ranges or result lines (interrupted)\n"))
      << out();
  EXPECT_EQ(tool({"show", path("r.db"), "no-such-run"}), Errors);
  EXPECT_EQ(err(), "tstres show: " + path("r.db") + " holds no run no-such-run\n");
}

TEST_F(ToolTest, ExportReplacesItsFileOnlyWhenWrittenWhole) {
  fill("r.db", {first, second});
  std::ofstream(path("out.csv")) << "old";
  ASSERT_EQ(tool({"export", path("r.db"), "--format", "csv", "--test", "Утро", "-o", path("out.csv")}), Clean)
      << err();
  EXPECT_EQ(out(), "");
  // Kept as the yardstick for the failing export below, which must leave these very bytes in
  // place.
  const std::string csv = read("out.csv");
  EXPECT_TRUE(csv.starts_with("run_id,started_at,"));
  EXPECT_NE(csv.find("\n" + second.header.runId + ","), std::string::npos);
  EXPECT_EQ(csv.find(first.header.runId), std::string::npos);
  // A store that is not one: the old file stays and nothing is left beside it.
  std::ofstream(path("junk.db")) << "not a database, not at all";
  // The store fails after the command line has been accepted, with -o naming a file that exists;
  // an export that opened its target first would have emptied it.
  EXPECT_EQ(tool({"export", path("junk.db"), "--format", "jsonl", "-o", path("out.csv")}), Errors);
  EXPECT_NE(err().find("tstres export: "), std::string::npos);
  EXPECT_EQ(read("out.csv"), csv);
  EXPECT_EQ(tool({"export", path("r.db"), "--format", "jsonl", "-o", path("no/such/dir/x.jsonl")}), Errors);
  EXPECT_NE(err().find("cannot write " + path("no/such/dir/x.jsonl") + ": No such file"), std::string::npos) << err();
  // A name starting with a dot would be a temporary file left behind by one of the exports above,
  // whether it succeeded or failed.
  for (const auto& e : std::filesystem::directory_iterator(scratch.root())) {
    EXPECT_FALSE(e.path().filename().string().starts_with(".")) << e.path();
  }
}

TEST_F(ToolTest, TextThatIsNotUtf8IsReplacedInJsonNeverAFailure) {
  results::RunRecord odd = first;
  // The bytes FF and FE occur nowhere in UTF-8, and each becomes a U+FFFD of its own. The space
  // after them also ends the hex escape, which would otherwise take in the b of byte.
  odd.header.respondent = "Bad\xff\xfe byte";
  fill("r.db", {odd, second});
  ASSERT_EQ(tool({"export", path("r.db"), "--format", "jsonl"}), Clean) << err();
  const std::string text = out();
  // The newline is counted in, so the rest of the text begins at the second object. Parsing that
  // rest as one value also shows that nothing but white space follows it.
  const std::string firstLine = text.substr(0, text.find('\n') + 1);
  EXPECT_EQ(nlohmann::json::parse(firstLine).at("respondent"), "Bad\uFFFD\uFFFD byte");
  EXPECT_EQ(nlohmann::json::parse(text.substr(firstLine.size())).at("run_id"), second.header.runId);
}

TEST_F(ToolTest, ReadingCommandsNeverCreateAStore) {
  // SQLite by default creates a database that is missing, so a mistyped name could leave an empty
  // store behind. The commands that only read must fail instead, naming the store.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"list", path("none.db")}, {"show", path("none.db"), "x"}, {"export", path("none.db"), "--format=csv"}}) {
    EXPECT_EQ(tool(args), Errors) << args[0];
    EXPECT_TRUE(err().starts_with("tstres " + args[0] + ": " + path("none.db") + ": ")) << err();
    EXPECT_FALSE(std::filesystem::exists(path("none.db"))) << args[0];
  }
}

TEST_F(ToolTest, MergeTwiceAddsNothingAndADifferingCopyIsAWarning) {
  fill("a.db", {first, third});
  fill("b.db", {second, first});
  // Sources are taken in the order given: a.db brings first and third, then b.db adds second and
  // finds first already there.
  ASSERT_EQ(tool({"merge", path("a.db"), path("b.db"), "-o", path("d.db")}), Clean) << err();
  EXPECT_EQ(out(), path("a.db") + ": 2 runs added, 0 already in " + path("d.db") + "\n" + path("b.db") +
                       ": 1 runs added, 1 already in " + path("d.db") + "\n");
  ASSERT_EQ(tool({"export", path("d.db"), "--format", "jsonl"}), Clean);
  const std::string once = out();
  // The sources are swapped this time, to show that neither their order nor a repeat changes what
  // is exported.
  ASSERT_EQ(tool({"merge", path("b.db"), path("a.db"), "-o", path("d.db")}), Clean) << err();
  ASSERT_EQ(tool({"export", path("d.db"), "--format", "jsonl"}), Clean);
  EXPECT_EQ(out(), once);
  std::string lines;
  // The export follows the start times, not the order of arrival, in which third came before
  // second.
  for (const results::RunRecord& r : {first, second, third}) lines += runJson(r).dump() + "\n";
  EXPECT_EQ(once, lines);

  // The same run, copied before it ended, in another store.
  results::RunRecord early = third;
  // The id stays that of third but the answers are cut to one, so the two copies disagree. The one
  // already in the destination wins, and the status is Warnings, not Errors, since the merge
  // itself went through.
  early.answers.resize(1);
  fill("early.db", {early});
  EXPECT_EQ(tool({"merge", path("early.db"), "-o", path("d.db")}), Warnings);
  EXPECT_EQ(err(), "tstres merge: warning: run " + third.header.runId + " of " + path("early.db") +
                       " differs from the one in " + path("d.db") + "; " + path("d.db") + "'s is kept\n");
  ASSERT_EQ(tool({"export", path("d.db"), "--format", "jsonl"}), Clean);
  EXPECT_EQ(out(), once);
}

TEST_F(ToolTest, MergeRefusesBeforeWritingAnything) {
  fill("a.db", {first});
  std::ofstream(path("junk.db")) << "not a database, not at all";
  // a.db is sound and comes first, yet d.db must not appear: all sources have to be opened before
  // the destination is created.
  EXPECT_EQ(tool({"merge", path("a.db"), path("junk.db"), "-o", path("d.db")}), Errors);
  EXPECT_FALSE(std::filesystem::exists(path("d.db")));
  // A store merged into itself is refused by name. The two calls after it lack a source and a
  // destination.
  EXPECT_EQ(tool({"merge", path("a.db"), "-o", path("a.db")}), Errors);
  EXPECT_EQ(err(), "tstres merge: " + path("a.db") + " is DEST itself\n");
  EXPECT_EQ(tool({"merge", "-o", path("d.db")}), Errors);
  EXPECT_EQ(tool({"merge", path("a.db")}), Errors);
}

TEST_F(ToolTest, UsageMistakesAreErrorsWithTheCommandsHelp) {
  fill("r.db", {first});
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // Reasons are compared as the start of the error text, which leaves the wording after "takes a
  // date: " open. The usage line of the same command must follow, and standard output stays empty
  // so that a pipe receives nothing.
  const Case cases[] = {
      {{"list"}, "tstres list: give one store\n"},
      {{"list", path("r.db"), path("r.db")}, "tstres list: give one store\n"},
      {{"list", path("r.db"), "--since", "tomorrow"}, "tstres list: --since takes a date: "},
      {{"list", path("r.db"), "--json"}, "tstres list: no option --json\n"},
      {{"export", path("r.db")}, "tstres export: --format takes csv or jsonl\n"},
      {{"export", path("r.db"), "--format", "xml"}, "tstres export: --format takes csv or jsonl\n"},
      {{"export", path("r.db"), "--format", "jsonl", "--excel"}, "tstres export: --excel goes with --format csv\n"},
      {{"show", path("r.db")}, "tstres show: give a store and a run id\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tool(c.args), Errors) << c.reason;
    EXPECT_TRUE(err().starts_with(c.reason)) << err();
    EXPECT_NE(err().find("usage: tstres " + c.args[0]), std::string::npos) << err();
    EXPECT_EQ(out(), "");
  }
  // An unknown command has no help of its own to show, so the message points to --help and the
  // whole text is compared.
  EXPECT_EQ(tool({"lsit"}), Errors);
  EXPECT_EQ(err(), "tstres: no command 'lsit'; try tstres --help\n");
  // No arguments at all print the usage as an error, on the error stream; asking with --help
  // prints to standard output and is Clean.
  EXPECT_EQ(tool({}), Errors);
  EXPECT_TRUE(err().starts_with("usage: tstres COMMAND"));
}

TEST_F(ToolTest, EveryCommandAnswersHelp) {
  ASSERT_EQ(tool({"--help"}), Clean);
  const std::string overview = out();
  // The loop runs over the tool's own table, so a command added there is held to these rules
  // without a change here.
  for (const Command* c : commandTable()) {
    EXPECT_NE(overview.find(std::string("  ") + c->name + " "), std::string::npos) << c->name;
    for (const std::string form : {"--help", "-h"}) {
      // Help wins over the other arguments: "any" is no store, and the command must not try to
      // open it.
      ASSERT_EQ(tool({c->name, "any", form}), Clean) << c->name;
      EXPECT_TRUE(out().starts_with(std::string("usage: tstres ") + c->name + " ")) << out();
    }
    ASSERT_EQ(tool({"help", c->name}), Clean);
    EXPECT_EQ(out(), c->help);
  }
  EXPECT_EQ(tool({"help", "nothing"}), Errors);
}

// The real binary's exports read by Python's csv and json modules.
std::string toolPath() {
  // TST_BIN_DIR decides when it is set. Otherwise the binary is looked for in the bin directory
  // beside the one this test runs from, found through /proc, which ties it to Linux.
  if (const char* dir = std::getenv("TST_BIN_DIR")) return std::string(dir) + "/tstres";
  return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "../bin/tstres").string();
}

// std::system returns a wait status, not an exit code, so it has to be decoded; -1 stands for a
// shell that did not exit normally.
int shell(const std::string& command) {
  const int w = std::system(command.c_str());
  return WIFEXITED(w) ? WEXITSTATUS(w) : -1;
}

// Single quotes keep the shell from touching spaces and the like; the path itself must not contain
// one.
std::string quoted(const std::string& path) { return "'" + path + "'"; }

TEST_F(ToolTest, ExportsOpenInPythonsCsvAndJsonModules) {
  results::RunRecord guarded = interruptedRun();  // a respondent that looks like a formula
  results::RunRecord plusName = wholeRun();
  // A minute later than first, at both ends, so that the exports' order by start is known and the
  // duration stays 83.27 s.
  plusName.header.startedAt.unixCs += 6000;
  plusName.end->endedAt.unixCs += 6000;
  plusName.header.runId = "c0000000-0000-4000-8000-000000000003";
  // Values beginning with + or - are what a spreadsheet takes for formulas. The title and result
  // lines below add quotes, both separators and both kinds of line break, which a CSV field has to
  // carry unharmed.
  plusName.header.respondent = "+7 (495) 000-00-00";
  plusName.header.host = "-host";
  plusName.header.testTitle = "Кавычки \"\" и ;;, запятые,,\r\nи\nстроки";
  plusName.end->resultLines = {"строка, с \"кавычками\"", "", "; и точкой с запятой"};
  const std::vector<results::RunRecord> runs{first, guarded, plusName, second, third};
  fill("r.db", runs);
  nlohmann::json expected = nlohmann::json::array();
  for (const results::RunRecord& r : runs) {
    nlohmann::json j = runJson(r);
    // The expected duration is put as the text secondsText gives, since a CSV field is text. Runs
    // without a duration are passed over, so the dereference has a value.
    if (j["duration_s"].is_number()) j["duration_s"] = secondsText(*durationCs(r));
    expected.push_back(j);
  }
  // The temporary stream closes at the end of the statement, so the file is complete before Python
  // reads it.
  std::ofstream(path("expected.json")) << expected.dump();
  const std::string db = quoted(path("r.db"));
  ASSERT_EQ(shell(toolPath() + " export " + db + " --format csv -o " + quoted(path("plain.csv"))), 0);
  // This export goes through standard output and the other two through -o, so both ways of writing
  // meet the Python check. ASSERT stops the test if one fails, as the script would have nothing to
  // read.
  ASSERT_EQ(shell(toolPath() + " export " + db + " --format=csv --excel > " + quoted(path("excel.csv"))), 0);
  ASSERT_EQ(shell(toolPath() + " export " + db + " --format jsonl -o " + quoted(path("runs.jsonl"))), 0);
  EXPECT_EQ(shell("python3 " + quoted(TST_SOURCE_DIR "/tests/tstres/check_exports.py") + " " +
                  quoted(path("plain.csv")) + " " + quoted(path("excel.csv")) + " " + quoted(path("runs.jsonl")) +
                  " " + quoted(path("expected.json")) + " >&2"),
            0);
  // --excel with one --format csv passed above, so it is the second --format that makes the
  // command exit with 2.
  EXPECT_EQ(shell(toolPath() + " export " + db + " --format csv --excel --format=csv 2>/dev/null"), 2);
}

}  // namespace
}  // namespace tstres
