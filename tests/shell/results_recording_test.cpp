// A testing run recorded into a real SQLite store, driven with scripted keys
// and the virtual clock: what the store holds after each way a run ends, and
// that a store that cannot take the run costs the run nothing.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "library/library_bytes.h"
#include "library/recording_console.h"
#include "library/test_builder.h"
#include "results/store.h"
#include "shell/command_line.h"
#include "shell/menu_codes.h"
#include "shell/shell_windows.h"
#include "shell/testing_wiring.h"
#include "shell_rig.h"
#include "support/temp_directory.h"

namespace shell {
namespace {

using namespace kit::literals;
using library::testing::Bytes;
using results::RunRecord;

// Runs the testing command on a small built test and reads back what the store holds. The fixture
// fills the context by hand: log and testing windows, results setup, loaded test and its
// structure. A test then calls run() with keys and pauses, and stored() to read the records, or
// looks at the log rows for what the user was told. Times come from the virtual clock, so answer
// times are exact; run ids are random and are taken from the record found. The last test stands
// apart and checks only how options and variable become the setup.
const std::string Title = "Тест \"Характер\", часть 1";

// Answer 1 ("Да") scores 1 on scale 1, answer 2 ("Нет") 2 on scale 2.
// Scale 1 has two overlapping ranges; scale 2 has no name, so its range is
// not in the result; scale 3 is named and its range is not reached.
Bytes characterTest() {
  Bytes body = Bytes{}.title(kit::cp866::fromUtf8(Title));
  body.answers({{"Да"_866, '1'}, {"Нет"_866, '2'}}).points({{1, 1}, {2, 2}});
  body.question("Q1").question("Q2").question("Q3").endMark();
  body.scale(1).scaleName("Общительность"_866);
  // A total of 1 lies in both ranges, 0 to 1 and 1 to 5, so one scale yields two texts. The
  // carriage return splits the first into two lines.
  body.range(0, 1).rangeText("Мало\rсовсем"_866).range(1, 5).rangeText("Немного"_866);
  body.scale(2).range(0, 100).rangeText("Скрыто"_866);
  body.scale(3).scaleName("Третья"_866).range(50, 60).rangeText("Нет"_866);
  return body;
}

class RecordedRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    installTestingCommands(rig.ctx.commands);
    makeLogWindow(rig.ctx);
    makeTestingWindows(rig.ctx);
    rig.kit.windows.show(rig.ctx.windows.log);
    rig.kit.screen.clearWindow();
    // A marker row: when it is still the last row after a run, the run has written nothing to the
    // log.
    rig.ctx.log().writeLine("Строка журнала"_866);
    rig.ctx.results = {db, "Иванова Анна", "ivanova", "class-1", "/dev/pts/7", "1.0", dir.path("spool")};
    rig.ctx.loadedTest = {"/srv/tests/tst.bib", std::string(64, 'b'), 3};
    rig.clock.setLocalTime({2026, 12, 25, 9, 0, 0, 0});
    load(characterTest());
  }

  void load(const Bytes& body) {
    library::TestImage image(body.bytes());
    library::WorkBuffer work;
    library::testing::RecordingConsole quiet;
    library::buildTestStructure(image, work, rig.ctx.testStructure, quiet);
  }

  // Runs code 21 on the keys: names, single characters typed, or +N for N
  // milliseconds of the user's thinking. False while it still waits.
  bool run(const std::string& keys) {
    // "+1500 2 Esc" becomes a pause of 1500 ms, a typed 2 and the key Esc. The '+' is looked at
    // first, so a plus sign can't be typed this way, and a one-letter key name would be typed as a
    // character.
    std::istringstream words(keys);
    for (std::string w; words >> w;) {
      if (w[0] == '+') rig.backend.pause(std::stoull(w.substr(1)));
      else if (w.size() == 1) rig.backend.type(w);
      else rig.backend.keys(w);
    }
    const bool ended = rig.until([&] { rig.ctx.commands.run(code::RunTest, rig.ctx); });
    // The log checks read the last presented screen, so what was written after the last wait has
    // to be presented first.
    rig.kit.screen.flush();
    return ended;
  }

  std::vector<RunRecord> stored() const {
    std::vector<RunRecord> runs;
    // Opens the database anew, read-only, so the records come from the file and not from anything
    // the run still holds.
    results::openStore(db, results::OpenMode::ReadOnly)->forEachRun({}, [&](const RunRecord& r) {
      runs.push_back(r);
    });
    return runs;
  }

  // The header a run of this fixture has, but for its id and time.
  results::RunHeader expectedHeader(const RunRecord& got) const {
    const auto& s = rig.ctx.settings;
    // Id and start time are copied from the record itself, so comparing headers doesn't test them.
    // The random count is 0 unless the questions are randomised, whatever the setting holds.
    return {got.header.runId, got.header.startedAt, "Иванова Анна", "ivanova", "class-1", "/dev/pts/7", "1.0",
            "/srv/tests/tst.bib", std::string(64, 'b'), 3, Title, s.randomiseQuestions != 0,
            s.randomiseQuestions ? int{s.randomCount} : 0, int{s.timeLimit}};
  }

  std::string lastLogRow() const {
    for (int y = 24; y >= 2; --y) {
      std::string r = rig.shown(2, y, 78);
      // For a blank row find_last_not_of gives npos, and npos + 1 is 0, so the whole row is erased
      // and the search goes on upwards.
      r.erase(r.find_last_not_of(' ') + 1);
      if (!r.empty()) return r;
    }
    return "";
  }

  // The last n rows written, each without its trailing blanks, joined.
  std::string lastLogRows(int n) const {
    int last = 24;
    while (last >= 2 && rig.shown(2, last, 78).find_first_not_of(' ') == std::string::npos) --last;
    std::string joined;
    // With the last written row 5 and n = 2, rows 4 and 5 are joined with nothing between them.
    // The log must have at least n written rows.
    for (int y = last - n + 1; y <= last; ++y) {
      std::string r = rig.shown(2, y, 78);
      joined += r.erase(r.find_last_not_of(' ') + 1);
    }
    return joined;
  }

  // Order matters: db and the rig's results setup use paths in dir, so dir is made first and,
  // being destroyed last, outlives the rig.
  test_support::TempDirectory dir{"tstrec"};
  std::string db = dir.path("r.db");
  testing::ShellRig rig;
};

TEST_F(RecordedRun, AWholeRunLeavesItsAnswersTimesTotalsRangesAndResultLines) {
  // Pauses add up from the start: 1000, 2500 and 2750 ms are stored as 100, 250 and 275
  // hundredths. The answers give 1 on scale 1 and 2 + 2 = 4 on scale 2.
  ASSERT_TRUE(run("+1000 1 +1500 2 +250 2 Esc"));
  const auto runs = stored();
  ASSERT_EQ(runs.size(), 1u);
  const RunRecord& got = runs[0];
  ASSERT_TRUE(got.end);

  std::vector<std::string> lines;
  for (const kit::Text& line : rig.ctx.resultLines) lines.push_back(kit::cp866::toUtf8(line));
  RunRecord expected{expectedHeader(got),
                     {{1, 1, 1, "Да", 100, true}, {2, 2, 2, "Нет", 250, true}, {3, 3, 2, "Нет", 275, true}},
                     results::RunEnd{got.end->endedAt,
                                     results::Ending::End,
                                     {{1, "Общительность", 1}, {2, "", 4}, {3, "Третья", 0}, {4, "", 0}, {5, "", 0}},
                                     {{1, 1, 0, 1, "Мало\nсовсем"}, {1, 2, 1, 5, "Немного"}},
                                     lines}};
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.header.runId.size(), 36u);
  EXPECT_LE(got.header.startedAt.unixCs, got.end->endedAt.unixCs);
  // The result lines as the screen has them, blanks kept.
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[2], kit::cp866::toUtf8(kit::centre("Общительность"_866, 76)));
  EXPECT_EQ(lines[3], "Мало");
  EXPECT_EQ(lines[4], "совсем");
  EXPECT_EQ(lastLogRow(), "Строка журнала") << "nothing more in the log";
}

TEST_F(RecordedRun, ARunPastTheTimeLimitRecordsTheLateAnswerAsNotScored) {
  rig.ctx.settings.timeLimit = 10;
  // 10010 ms is 1001 hundredths, just past the limit of 10 s. The answer is kept but marked as not
  // scored, and the third question gets no answer.
  ASSERT_TRUE(run("1 +10010 2 Space Esc"));
  const auto runs = stored();
  ASSERT_EQ(runs.size(), 1u);
  ASSERT_TRUE(runs[0].end);
  EXPECT_EQ(runs[0].header.timeLimitS, 10);
  EXPECT_EQ(runs[0].answers,
            (std::vector<results::AnswerRecord>{{1, 1, 1, "Да", 0, true}, {2, 2, 2, "Нет", 1001, false}}));
  EXPECT_EQ(runs[0].end->ending, results::Ending::TimeLimit);
  EXPECT_EQ(runs[0].end->totals[1].total, 0) << "the late answer scored nowhere";
}

TEST_F(RecordedRun, AnInterruptedRunHasItsAnswersSoFarAndNoTotals) {
  rig.ctx.settings.randomiseQuestions = 1;
  rig.ctx.settings.randomCount = 3;
  ASSERT_TRUE(run("1 +300 Esc"));
  const auto runs = stored();
  ASSERT_EQ(runs.size(), 1u);
  const RunRecord& got = runs[0];
  EXPECT_EQ(got.header, expectedHeader(got));
  EXPECT_TRUE(got.header.randomised);
  // Which question comes first is random here, so only the number of answers is checked.
  ASSERT_EQ(got.answers.size(), 1u);
  ASSERT_TRUE(got.end);
  EXPECT_EQ(got.end->ending, results::Ending::Interrupted);
  EXPECT_TRUE(got.end->totals.empty() && got.end->ranges.empty() && got.end->resultLines.empty());
  EXPECT_EQ(lastLogRow(), "Тестирование прервано по инициативе пользователя");
}

TEST_F(RecordedRun, EachRunIsARunOfItsOwn) {
  ASSERT_TRUE(run("1 1 1 Esc"));
  ASSERT_TRUE(run("2 Esc"));
  auto runs = stored();
  ASSERT_EQ(runs.size(), 2u);
  // Both runs start at the same virtual moment, so the store's order between them is the
  // order of their random ids: tell them apart by what they hold.
  if (runs[0].answers.size() < runs[1].answers.size()) std::swap(runs[0], runs[1]);
  EXPECT_NE(runs[0].header.runId, runs[1].header.runId);
  EXPECT_EQ(runs[0].answers.size(), 3u);
  EXPECT_EQ(runs[1].answers.size(), 1u);
  EXPECT_EQ(runs[1].answers[0].seq, 1) << "numbered afresh";
}

TEST_F(RecordedRun, WithoutAStoreNothingIsMadeAndNothingSaid) {
  rig.ctx.results.target.reset();
  ASSERT_TRUE(run("1 1 1 Esc"));
  EXPECT_TRUE(std::filesystem::is_empty(dir.root()));
  EXPECT_EQ(lastLogRow(), "Строка журнала");
}

TEST_F(RecordedRun, AStoreThatCannotTakeTheRunCostsItNothingAndTheLogSaysWhy) {
  // The stream is a temporary, closed at the end of the statement, so the text is in the file
  // before it is read back.
  std::ofstream(db) << "not a database, only text that is long enough to be looked at by SQLite";
  const std::string before = [&] {
    std::ifstream in(db, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  ASSERT_TRUE(run("1 1 1 Esc"));
  EXPECT_EQ(lastLogRows(2), "Результат не записан в базу данных: файл не является базой данных"
                            "Результат сохранён локально и будет отправлен позже");
  EXPECT_EQ(rig.ctx.testStructure.scaleTotals[0], 3) << "the run went on";
  EXPECT_FALSE(rig.ctx.resultLines.empty());
  std::ifstream in(db, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path("spool")), {}), 2)
      << "the run's file and its lock";
}

TEST(ResultsSetup, TheOptionWinsOverTheVariableAndAnEmptyVariableNamesNone) {
  struct Case {
    std::vector<std::string_view> args;
    const char* variable;
    std::optional<std::string> target;
  };
  const Case cases[] = {
      {{}, nullptr, std::nullopt},
      {{}, "", std::nullopt},
      {{}, "env.db", "env.db"},
      {{"--results-db", "opt.db"}, "env.db", "opt.db"},
      {{"--results-db", "opt.db"}, nullptr, "opt.db"},
  };
  for (const Case& c : cases) {
    const ResultsSetup setup = resultsSetup(parseCommandLine(c.args), c.variable);
    EXPECT_EQ(setup.target, c.target) << ::testing::PrintToString(c.args) << (c.variable ? c.variable : "unset");
  }
  const std::string_view named[] = {"--respondent", "Петров Пётр"};
  const ResultsSetup setup = resultsSetup(parseCommandLine(named), nullptr);
  EXPECT_EQ(setup.respondent, "Петров Пётр");
  // The login comes from the user id of the running process, looked up in the password database,
  // so the expected value depends on the machine.
  EXPECT_EQ(setup.login, ::getpwuid(::getuid())->pw_name);
  EXPECT_EQ(setup.programVersion, "1.0");
}

}  // namespace
}  // namespace shell
