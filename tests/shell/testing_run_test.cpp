// The testing run behind code 21 and the last result behind code 22, driven
// with scripted keys and the virtual clock: what the user sees at every key
// wait, the totals scored and the log lines after the run.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "library/library_bytes.h"
#include "library/recording_console.h"
#include "library/test_builder.h"
#include "shell/banner.h"
#include "shell/menu_codes.h"
#include "shell/shell_windows.h"
#include "shell/testing_wiring.h"
#include "shell_rig.h"
#include "testing/work_directory.h"

namespace shell {
namespace {

using namespace kit::literals;
using library::testing::Bytes;
using testing::Frame;
using testing::ShellRig;

// In UTF-8, because it is looked up in text that textOf has already converted. The stored result
// lines stay in CP866 and are compared with a _866 literal instead.
const std::string Heading = "ВНИМАНИЕ! РЕЗУЛЬТАТ!";

// UTF-8 glyphs of n cells of a frame.
std::string textOf(const Frame& f, int x, int y, int n) {
  std::string out;
  // n counts screen cells, not bytes of the result: one Cyrillic cell adds two bytes to out.
  for (int i = 0; i < n; ++i) kit::cp866::appendUtf8(out, kit::cp866::glyph(f.cell(x + i, y).ch));
  return out;
}

std::string trimmed(std::string s) {
  // For a string of blanks find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // string is erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// Answers "Да" (key 1: a point on scale 1) and "Нет" (key 2: two on scale 2).
Bytes yesNo() {
  // Answers and points go together by position. In a points pair the score comes first and the
  // scale second, so {2, 2} could mislead where {255, 1} would not.
  return Bytes{}.answers({{"Да"_866, '1'}, {"Нет"_866, '2'}}).points({{1, 1}, {2, 2}});
}

// Questions Q1..Qn in order, ending after the last.
Bytes plainTest(int n) {
  Bytes body = yesNo();
  for (int i = 1; i <= n; ++i) body.question("Q" + std::to_string(i));
  return body.endMark();
}

// A test usually loads a body, adjusts the settings and calls run with scripted keys. What stood
// on the screen during the run is read from rig.backend.waits, one frame per key wait, because the
// run's windows are gone when it returns; the log rows, totals and result lines are read from the
// rig afterwards.
class TestingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    installTestingCommands(rig.ctx.commands);
    makeLogWindow(rig.ctx);
    makeTestingWindows(rig.ctx);
    rig.kit.windows.show(rig.ctx.windows.log);
    rig.kit.screen.clearWindow();
    // A known line under the testing windows: finding it again in logRows shows that the log came
    // back intact after a run.
    rig.ctx.log().writeLine("Строка журнала"_866);
  }

  void load(const Bytes& body) {
    library::TestImage image(body.bytes());
    library::WorkBuffer work;
    library::testing::RecordingConsole quiet;
    library::buildTestStructure(image, work, rig.ctx.testStructure, quiet);
  }

  // Runs a code on the keys (names, or single characters typed); false
  // while it still waits for one.
  bool run(const std::string& keys, kit::MenuCode code = code::RunTest) {
    // Drops the frames of an earlier run, so the helpers below see this run alone. Keys an earlier
    // run did not take stay in the script.
    rig.backend.waits.clear();
    std::istringstream words(keys);
    // Words are split at blanks, so a blank cannot be typed as a character and is given by its
    // name, Space.
    for (std::string w; words >> w;) {
      if (w.size() == 1) rig.backend.type(w);
      else rig.backend.keys(w);
    }
    const bool ended = rig.until([&] { rig.ctx.commands.run(code, rig.ctx); });
    rig.kit.screen.flush();
    return ended;
  }

  // The question text at the top of the testing window at every key wait
  // of the answer bar, in order.
  std::vector<std::string> asked() const {
    std::vector<std::string> out;
    for (const Frame& f : rig.backend.waits) {
      // Question texts in these tests start with Q so that the result viewer's frames, which have
      // the heading here, drop out. A question that waits for several keys is listed once per
      // wait.
      const std::string t = trimmed(textOf(f, 3, 3, 20));
      if (t.starts_with("Q")) out.push_back(t);
    }
    return out;
  }
  // The progress window's interior at every key wait.
  std::vector<std::string> progress() const {
    std::vector<std::string> out;
    // The five cells are left uncut, so a digit surviving from a wider figure would show up in the
    // comparison.
    for (const Frame& f : rig.backend.waits) out.push_back(textOf(f, 72, 23, 5));
    return out;
  }
  // What the user saw at the last key wait (the run's windows go when the
  // script runs out, however the run stood).
  std::string seen(int x, int y, int n) const { return textOf(rig.backend.waits.back(), x, y, n); }
  bool resultShownAtLastWait() const {
    // The empty check must come first: some runs end without a key wait, and back() on an empty
    // vector is undefined.
    return !rig.backend.waits.empty() &&
           textOf(rig.backend.waits.back(), 3, 3, 76).find(Heading) != std::string::npos;
  }
  // The log window's rows as shown, blanks cut.
  std::vector<std::string> logRows() const {
    std::vector<std::string> rows;
    for (int y = 2; y <= 24; ++y) {
      const std::string r = trimmed(rig.shown(2, y, 78));
      if (!r.empty()) rows.push_back(r);
    }
    return rows;
  }
  bool windowsGone() const {
    // The two cells lie where frames stand during a run: 2,21 shows ╘ under the result window, and
    // 71,22 is diagonally next to the progress interior that starts at 72,23.
    return rig.kit.windows.top() == rig.ctx.windows.log && rig.shown(2, 21, 1) == " " &&
           rig.shown(71, 22, 1) == " ";
  }
  // Scales are numbered from 1 and the array from 0, so scale must be 1 to 5.
  std::uint16_t total(int scale) const { return rig.ctx.testStructure.scaleTotals[scale - 1]; }
  config::Settings& settings() { return rig.ctx.settings; }

  // googletest builds a new fixture for each test, so settings, last result and clock do not carry
  // over between tests.
  ShellRig rig;
};

TEST_F(TestingRun, BranchesAndLoopsByNextWithTheProgressFallingAndEndsAt351) {
  // Q1: 1 leads to Q4, 2 to Q2; Q2 to Q3; Q3 ends the test; Q4 leads back to Q1.
  Bytes body = yesNo();
  // A next table holds for the one question after it; Q2 and Q3 simply lead on to their
  // successors. Q4 stands behind the end mark, so it is reached by Q1's jump alone.
  body.nextTable({4, 2}).question("Q1").question("Q2").question("Q3").endMark();
  body.nextTable({1, 1}).question("Q4");
  body.scale(1).scaleName("Шкала"_866).range(3, 3).rangeText("Три балла"_866);
  load(body);

  // Key 1 is pressed at Q1, Q4 and Q2, giving 3 points on scale 1; key 2 at Q1 and Q3 gives 2 + 2
  // = 4 on scale 2. Esc closes the result viewer.
  ASSERT_TRUE(run("1 1 2 1 2 Esc"));
  EXPECT_EQ(asked(), (std::vector<std::string>{"Q1", "Q4", "Q1", "Q2", "Q3"}));
  // The figure is the number of the question just answered out of four: after Q4 it is 100%, and
  // after going back to Q1 it falls to 25%. The sixth entry is the viewer's wait.
  EXPECT_EQ(progress(),
            (std::vector<std::string>{" 0%  ", " 25% ", " 100%", " 25% ", " 50% ", " 75% "}))
      << "a figure narrower than the one before leaves nothing of it behind";
  EXPECT_TRUE(resultShownAtLastWait()) << rig.dump();
  EXPECT_EQ(total(1), 3);
  EXPECT_EQ(total(2), 4);
  // The total of 3 falls in the range 3 to 3, which selects this text.
  EXPECT_EQ(seen(3, 6, 10), "Три балла ");

  EXPECT_TRUE(windowsGone()) << rig.dump();
  EXPECT_EQ(logRows(), std::vector<std::string>{"Строка журнала"});
  EXPECT_FALSE(rig.ctx.run.workBuffer) << "released with the run";
  EXPECT_EQ(rig.ctx.resultLines[0], kit::centre("ВНИМАНИЕ! РЕЗУЛЬТАТ!"_866, 76));
}

TEST_F(TestingRun, ClearingBeforeEachQuestionOnAndOff) {
  load(plainTest(2));
  for (const kit::Byte clear : {1, 0}) {
    SCOPED_TRACE(int(clear));
    settings().clearBeforeQuestion = clear;
    // One key for two questions: the run is left waiting at Q2, so false is the expected outcome.
    ASSERT_FALSE(run("2"));
    // Off: the new text follows the previous one without a line end.
    EXPECT_EQ(seen(3, 3, 5), clear ? "Q2   " : "Q1Q2 ");
    // The setting concerns the question text; the answer bar starts afresh either way.
    EXPECT_EQ(trimmed(seen(3, 23, 67)), " Да  Нет") << "the second question's bar";
  }
}

TEST_F(TestingRun, EveryCrOfAQuestionTextStartsANewLine) {
  // Two CRs in a row must leave row 4 empty between QA and B, not merge into one line end.
  load(yesNo().question("QA\r\rB").endMark());
  ASSERT_FALSE(run(""));
  EXPECT_EQ(seen(3, 3, 3), "QA ");
  EXPECT_EQ(seen(3, 4, 3), "   ");
  EXPECT_EQ(seen(3, 5, 3), "B  ");
}

TEST_F(TestingRun, RandomisedRunsAskExactlyNQuestionsNeverTheSameTwiceInARow) {
  settings().randomiseQuestions = 1;
  settings().randomCount = 12;
  load(plainTest(3));
  // Twelve answers and no Esc: the questions are done, and it is the result viewer that still
  // waits.
  ASSERT_FALSE(run("1 1 1 1 1 1 1 1 1 1 1 1"));
  const auto order = asked();
  ASSERT_EQ(order.size(), 12u);
  for (std::size_t i = 1; i < order.size(); ++i) EXPECT_NE(order[i], order[i - 1]) << i;
  EXPECT_GT(std::set<std::string>(order.begin(), order.end()).size(), 1u);
  EXPECT_TRUE(resultShownAtLastWait());
  // Each answer was key 1, worth one point, so the total also counts the questions scored.
  EXPECT_EQ(total(1), 12);
}

TEST_F(TestingRun, ARandomisedRunOfNOneAsksOneQuestion) {
  settings().randomiseQuestions = 1;
  settings().randomCount = 1;
  load(plainTest(5));
  ASSERT_FALSE(run("2"));
  EXPECT_EQ(asked().size(), 1u);
  EXPECT_TRUE(resultShownAtLastWait());
  // The last frame is the viewer's, after one answer of one.
  EXPECT_EQ(progress().back(), " 100%");
}

TEST_F(TestingRun, ARandomisedRunIsReseededFromTheTimeOfDayOrAGivenSeed) {
  settings().randomiseQuestions = 1;
  settings().randomCount = 8;
  load(plainTest(6));
  const std::string keys = "1 1 1 1 1 1 1 1 Esc";
  const kit::LocalTime at{2026, 12, 22, 14, 30, 15, 42};

  rig.clock.setLocalTime(at);
  ASSERT_TRUE(run(keys));
  const auto first = asked();
  // Put back to the same moment, so that the second run starts from an equal time of day however
  // far the first one moved the clock.
  rig.clock.setLocalTime(at);
  ASSERT_TRUE(run(keys));
  EXPECT_EQ(asked(), first) << "the same time of day draws the same order";

  rig.ctx.random.fixedSeed = 4711;
  rig.clock.setLocalTime(at);
  ASSERT_TRUE(run(keys));
  const auto seeded = asked();
  // A different time of day on purpose: were the seed still taken from the clock, the order would
  // be likely to change.
  rig.clock.setLocalTime({2026, 12, 22, 9, 1, 2, 3});
  ASSERT_TRUE(run(keys));
  EXPECT_EQ(asked(), seeded) << "a fixed seed gives the same order at any time";
  EXPECT_EQ(seeded.size(), 8u);
}

TEST_F(TestingRun, RandomisedProgressCountsTheAnswersOfN) {
  settings().randomiseQuestions = 1;
  settings().randomCount = 8;
  load(plainTest(4));
  ASSERT_FALSE(run("1 1 1"));
  // One of eight is 12.5% and shows as 12, three of eight is 37.5% and shows as 38: these halves
  // go to the even figure.
  EXPECT_EQ(progress(), (std::vector<std::string>{" 0%  ", " 12% ", " 25% ", " 38% "}));
}

TEST_F(TestingRun, ARandomisedRunOfAOneQuestionTestAsksItNTimes) {
  settings().randomiseQuestions = 1;
  settings().randomCount = 3;
  load(plainTest(1));
  ASSERT_FALSE(run("1 1 1"));
  // With one question there is no other to draw, so the rule against asking the same twice in a
  // row has to give way.
  EXPECT_EQ(asked(), (std::vector<std::string>{"Q1", "Q1", "Q1"}));
  EXPECT_TRUE(resultShownAtLastWait());
}

TEST_F(TestingRun, TheTimeLimitIsLookedAtOncePerAnswer) {
  struct Case {
    const char* name;
    // In seconds, while the pause is in milliseconds; 0 switches the limit off.
    std::uint16_t limit;
    kit::LocalTime start;
    std::uint64_t answerAfterMs;
    bool inTime;
  };
  const kit::LocalTime ten{2026, 12, 22, 10, 0, 0, 0};
  // The limit itself is still in time, and one hundredth more is late. From 23:59:55, an answer
  // 10.01 s later comes at 00:00:05.01, a smaller time of day than the start, yet must count as
  // 10.01 s elapsed.
  const std::vector<Case> cases{
      {"exactly at the limit", 10, ten, 10000, true},
      {"a hundredth late", 10, ten, 10010, false},
      {"at the limit from a start with hundredths", 10, {2026, 12, 22, 10, 0, 0, 37}, 10000, true},
      {"no limit, an hour later", 0, ten, 3600000, true},
      {"across midnight, in time", 10, {2026, 12, 22, 23, 59, 55, 0}, 9990, true},
      {"across midnight, late", 10, {2026, 12, 22, 23, 59, 55, 0}, 10010, false},
  };
  // Loaded once for all cases, so the totals checked below also depend on each run starting again
  // from zero.
  load(plainTest(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings().timeLimit = c.limit;
    rig.clock.setLocalTime(c.start);
    // The backend's count runs on from case to case, so the check compares with the count before
    // this run.
    const int beeps = rig.backend.beeps();
    // Queued ahead of the keys, so the time passes while the first question waits for its answer.
    rig.backend.pause(c.answerAfterMs);
    // Late: the pause takes a key before the result is shown.
    ASSERT_TRUE(run(c.inTime ? "1 Esc" : "1 Space Esc"));
    // A late answer is not scored.
    EXPECT_EQ(total(1), c.inTime ? 1 : 0);
    EXPECT_EQ(rig.backend.beeps(), beeps + (c.inTime ? 0 : 1));
    EXPECT_TRUE(resultShownAtLastWait());
    if (!c.inTime) {
      // Wait 0 is the question's, wait 1 the overtime pause and wait 2 the result viewer's.
      const Frame& pause = rig.backend.waits.at(1);
      EXPECT_EQ(trimmed(textOf(pause, 3, 23, 67)),
                " Да Testing overtime!Для продолжения нажмите любую клавишу...");
    }
  }
}

TEST_F(TestingRun, TheOvertimeMessageAndThePromptAreSeenAfterAnAnswerOfAnyLength) {
  // The message takes 17 columns and the prompt 40, 57 together, in a row of 67. A label with its
  // two blanks may therefore take 9: 66 still leaves a column free, while 10 would fill the row.
  const std::string tail = "Testing overtime!Для продолжения нажмите любую клавишу...";
  struct Case {
    std::string label;  // shown as " label " on the bar
    std::string bar;    // the bar at the pause, blanks cut
  };
  const std::vector<Case> cases{
      {"Вариант", " Вариант " + tail},   // 9 columns: the three fit, as designed
      {"Варианты", tail},                // 10: they would fill the row and scroll away
      {"Очень длинный ответ", tail},
  };
  settings().timeLimit = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The label is converted because the test image holds CP866, while the expected bar stays
    // UTF-8 like the output of textOf.
    load(Bytes{}.answers({{kit::cp866::fromUtf8(c.label), '1'}}).points({{1, 1}}).question("Q").endMark());
    rig.backend.pause(10010);
    ASSERT_TRUE(run("1 Space Esc"));
    EXPECT_EQ(trimmed(textOf(rig.backend.waits.at(1), 3, 23, 67)), c.bar);
  }
}

TEST_F(TestingRun, AUserWhoNeverAnswersIsNotStoppedByTheLimit) {
  settings().timeLimit = 10;
  load(plainTest(1));
  const int beeps = rig.backend.beeps();
  rig.backend.pause(3600000);  // an hour in the bar, then Esc
  // The limit is compared when an answer comes in. Esc is not an answer, so even after an hour the
  // run counts as interrupted, not as overtime.
  ASSERT_TRUE(run("Esc"));
  EXPECT_EQ(asked(), std::vector<std::string>{"Q1"});
  EXPECT_EQ(rig.backend.beeps(), beeps) << "no overtime";
  EXPECT_EQ(logRows().back(), "Тестирование прервано по инициативе пользователя");
}

TEST_F(TestingRun, EscOnTheFirstQuestionKeepsTheOldResultForCode22) {
  load(plainTest(1));
  ASSERT_TRUE(run("1 Esc"));
  // A copy, because the interrupted run below must leave the stored lines exactly as they are.
  const auto old = rig.ctx.resultLines;

  ASSERT_TRUE(run("Esc"));
  EXPECT_TRUE(windowsGone());
  EXPECT_EQ(logRows(), (std::vector<std::string>{"Строка журнала",
                                                 "Тестирование прервано по инициативе пользователя"}));
  EXPECT_EQ(rig.ctx.resultLines, old);
  EXPECT_FALSE(rig.ctx.run.workBuffer);

  // Code 22 shows the result of the finished run, not a trace of the interrupted one.
  ASSERT_TRUE(run("Esc", code::ViewResults));
  EXPECT_TRUE(resultShownAtLastWait());
  EXPECT_NE(seen(2, 2, 78).find(" Окно тестирования "), std::string::npos);
  EXPECT_TRUE(windowsGone());
}

TEST_F(TestingRun, Code22BeforeAnyRunShowsAnEmptyWindow) {
  // The movement keys meet a viewer without lines; they must do no harm, and the window must still
  // close.
  ASSERT_TRUE(run("Home End PgDn Enter Esc", code::ViewResults));
  EXPECT_EQ(trimmed(seen(3, 3, 76)), "");
  // The frame's corner proves that the window is open although its text is blank.
  EXPECT_EQ(seen(2, 21, 1), "╘");
  EXPECT_TRUE(windowsGone());
}

TEST_F(TestingRun, BothOutputsOffBuildTheResultButShowAndWriteNothing) {
  settings().screenOutput = 0;
  settings().fileOutput = 0;
  load(plainTest(1));
  // No Esc is needed after the answer, since no viewer opens.
  ASSERT_TRUE(run("2"));
  EXPECT_TRUE(windowsGone());
  EXPECT_EQ(logRows(), (std::vector<std::string>{"Строка журнала", "Результаты никуда не выведены"}));
  EXPECT_FALSE(rig.ctx.resultLines.empty());
  EXPECT_EQ(total(2), 2);
}

TEST_F(TestingRun, FileOutputWritesTheResultWithTheStartDateOnceTheWindowsAreGone) {
  // The result file has a relative name, so the test works in a directory of its own.
  testrun::testing::WorkDirectory wd;
  ASSERT_TRUE(wd.ok());
  settings().screenOutput = 0;
  settings().fileOutput = 1;
  settings().appendResults = 0;
  // The date in the file comes from here, written day first and without leading zeros: month 3,
  // day 5 gives 5.3.1999.
  rig.ctx.today = {1999, 3, 5, 8, 0, 0, 0};
  load(plainTest(1));
  ASSERT_TRUE(run("1"));
  EXPECT_TRUE(windowsGone());
  kit::Text expected = bannerLines()[0] + "\r\n\r\n" + "Дата: 5.3.1999"_866 + "\r\n\r\n";
  for (const kit::Text& line : rig.ctx.resultLines) expected += line + "\r\n";
  EXPECT_EQ(testrun::testing::readFile("tstout.txt"), expected);
  EXPECT_EQ(logRows().back(), "Результаты успешно выведены в файл tstout.txt");
  for (const std::string& row : logRows()) EXPECT_NE(row, "Результаты никуда не выведены");
}

TEST_F(TestingRun, WithoutALoadedTestNothingRuns) {
  // True without a single key: the command returned instead of waiting.
  ASSERT_TRUE(run(""));
  EXPECT_EQ(logRows(), (std::vector<std::string>{"Строка журнала", "Тест не загружен!"}));
}

TEST_F(TestingRun, WindowsThatCouldNotBeRebuiltKeepTheRunAndTheLastResultOffTheLog) {
  load(plainTest(1));
  ASSERT_TRUE(run("1 Esc"));
  const auto old = rig.ctx.resultLines;
  // The colours were applied while memory was short: no testing window is made.
  dropTestingWindows(rig.ctx);
  rig.memory.largest = 1000;
  makeTestingWindows(rig.ctx);
  // Memory is ample again before the commands run, so what they meet is the lack of windows, not a
  // new shortage.
  rig.memory.largest = 512 * 1024;

  ASSERT_TRUE(run("1"));
  ASSERT_TRUE(run("Esc", code::ViewResults));
  EXPECT_EQ(logRows(), (std::vector<std::string>{"Строка журнала", "Out of memory"})) << rig.dump();
  EXPECT_EQ(rig.kit.windows.top(), rig.ctx.windows.log);
  EXPECT_EQ(rig.ctx.resultLines, old);
  // Still the point from the first run: the refused run neither reset the totals nor scored.
  EXPECT_EQ(total(1), 1);
  EXPECT_EQ(rig.backend.scriptLeft(), 2u) << "neither waited for a key";
}

TEST_F(TestingRun, ATestWithoutQuestionsEndsAtOnceWithZeroTotals) {
  for (const bool randomised : {false, true}) {
    SCOPED_TRACE(randomised);
    settings().randomiseQuestions = randomised;
    load(Bytes{}.title("Пусто"_866));
    // Leftovers from an imagined earlier run; without a reset at the start they would show up in
    // the result.
    rig.ctx.testStructure.scaleTotals = {7, 7, 7, 7, 7};
    ASSERT_TRUE(run("Esc"));
    EXPECT_TRUE(asked().empty());
    EXPECT_EQ(rig.backend.waits.size(), 1u) << "only the result viewer waited";
    EXPECT_TRUE(resultShownAtLastWait());
    EXPECT_EQ(rig.ctx.testStructure.scaleTotals, (library::ScaleTotals{0, 0, 0, 0, 0}));
  }
}

TEST_F(TestingRun, AQuestionWithoutAnswersEndsTheTestOnEnterOrIsInterruptedByEsc) {
  load(Bytes{}.question("Q1").question("Q2").endMark());
  ASSERT_TRUE(run("Left Right End 1 Enter Esc"));
  // Left, Right, End and 1 choose nothing here, so Q1 waits five times, the fifth time for Enter.
  EXPECT_EQ(asked(), (std::vector<std::string>(5, "Q1")));
  EXPECT_TRUE(resultShownAtLastWait()) << "Enter ended the test at its first question";

  ASSERT_TRUE(run("Esc"));
  EXPECT_EQ(logRows().back(), "Тестирование прервано по инициативе пользователя");
}

TEST_F(TestingRun, ANextOutsideTheQuestionsEndsTheRunAsTheEndMarkDoes) {
  // No end mark: the last question leads to QuestionCount + 1. Q1's answer 2 names 400.
  Bytes body = yesNo();
  body.nextTable({2, 400}).question("Q1").question("Q2");
  // The first script passes Q1 and Q2 and arrives at 3 with two questions; the second jumps from
  // Q1 straight to 400.
  for (const char* keys : {"1 1 Esc", "2 Esc"}) {
    SCOPED_TRACE(keys);
    load(body);
    ASSERT_TRUE(run(keys));
    EXPECT_TRUE(resultShownAtLastWait());
    EXPECT_EQ(trimmed(seen(3, 23, 67)), "") << "the answer window was cleared";
  }
}

TEST_F(TestingRun, AScaleNumberAboveFiveScoresNowhere) {
  // Nine points on scale 6, one past the five totals: they must not spill into a neighbouring
  // scale either.
  load(Bytes{}.answers({{"Да"_866, '1'}}).points({{9, 6}}).question("Q1").endMark());
  ASSERT_TRUE(run("1 Esc"));
  EXPECT_EQ(rig.ctx.testStructure.scaleTotals, (library::ScaleTotals{0, 0, 0, 0, 0}));
}

TEST_F(TestingRun, TotalsWrapAtSixtyFiveThousandFiveHundredAndThirtySix) {
  // Answer 1 scores 255 and asks Q1 again; answer 2 ends the test.
  load(Bytes{}
           .answers({{"Ещё"_866, '1'}, {"Всё"_866, '2'}})
           .points({{255, 1}, {0, 1}})
           .nextTable({1, 351})
           .question("Q1"));
  std::string keys;
  // 257 answers make 65535, the largest total that fits in 16 bits; the 258th makes it wrap.
  for (int i = 0; i < 258; ++i) keys += "1 ";
  ASSERT_TRUE(run(keys + "2 Esc"));
  // 258 * 255 = 65790, which leaves 254.
  EXPECT_EQ(total(1), 258 * 255 % 65536);
}

}  // namespace
}  // namespace shell
