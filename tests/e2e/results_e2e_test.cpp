// Runs of the real program recorded into a results store: a whole run as
// the screen shows it, a run left by Esc, a program killed during a run, a
// run past its time limit.
#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "program_fixture.h"
#include "results/run_identity.h"
#include "results/store.h"
#include "results_e2e_fixture.h"
#include "sample_run.h"

namespace {

using namespace e2e::sample;
using results::RunRecord;

TEST_F(ResultsEndToEnd, AWholeRunLeavesOneRunWithWhatTheScreenShowed) {
  e2e::PtySession s(e2e::binPath("tst"), {"--results-db", "r.db", "--respondent", "Иванова Анна"}, options);
  startTheRun(s);
  if (HasFatalFailure()) return;
  answerEveryQuestion(s);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(s.waitFor([&] { return resultShown(s); })) << s.dump();
  std::vector<std::string> screen;  // the viewer's rows, 76 cells each
  // Taken before Esc closes the viewer, for comparison with the stored lines once the program has
  // ended.
  for (int y = 3; y <= 20; ++y) screen.push_back(s.text(3, y, 76));
  s.send(e2e::keys::Esc);
  ASSERT_TRUE(s.waitForText("Результаты успешно выведены в файл tstout.txt")) << s.dump();
  leaveByAltX(s);

  const auto runs = stored();
  ASSERT_EQ(runs.size(), 1u);
  const RunRecord& run = runs[0];
  const results::RunHeader& h = run.header;
  EXPECT_EQ(h.respondent, "Иванова Анна");
  // The child's environment names no user, so the expected login comes from the account database.
  EXPECT_EQ(h.login, ::getpwuid(::getuid())->pw_name);
  // Zero-filled and passed one byte short, so even a cut name stays terminated.
  std::array<char, 256> host{};
  ::gethostname(host.data(), host.size() - 1);
  EXPECT_EQ(h.host, host.data());
  // The number after the prefix differs from run to run.
  EXPECT_TRUE(h.terminal.starts_with("/dev/pts/")) << h.terminal;
  EXPECT_EQ(h.libraryPath, std::filesystem::canonical(dir + "/tst.bib").string());
  // Hashes the original sample, of which the fixture put a copy in the working directory.
  EXPECT_EQ(h.librarySha256, results::fileSha256(TST_SAMPLE_LIBRARY));
  EXPECT_EQ(h.testNumber, 1);
  EXPECT_EQ(h.testTitle, Title);
  EXPECT_EQ(h.programVersion, "1.0");

  // Questions 1, 2, 3, the hint (4) and back to 3, then 5, 6 and 7.
  const std::vector<std::array<int, 2>> given{{1, 1}, {2, 1}, {3, 4}, {4, 1}, {3, 1}, {5, 1}, {6, 2}, {7, 1}};
  ASSERT_EQ(run.answers.size(), given.size());
  for (std::size_t i = 0; i < given.size(); ++i) {
    const results::AnswerRecord& a = run.answers[i];
    // Numbering follows the order of answering, so question 3, answered twice, has entries 3 and
    // 5.
    EXPECT_EQ(a.seq, int(i) + 1);
    EXPECT_EQ((std::array<int, 2>{a.question, a.answer}), given[i]) << i;
    EXPECT_TRUE(a.scored);
    if (i > 0) {
      // Equal times are allowed: two quick answers can fall into the same hundredth of a second.
      EXPECT_GE(a.elapsedCs, run.answers[i - 1].elapsedCs) << i;
    }
  }
  // Index 6 is the seventh answer given, the {6, 2} above.
  EXPECT_EQ(run.answers[6].label, "10-30");

  ASSERT_TRUE(run.end);
  EXPECT_EQ(run.end->ending, results::Ending::End);
  // All five scales are stored, those without a name with a total of 0.
  EXPECT_EQ(run.end->totals, (std::vector<results::ScaleTotal>{
                                 {1, "Организованность", 6}, {2, "Бодрость", 6}, {3, "", 0}, {4, "", 0}, {5, "", 0}}));
  EXPECT_EQ(run.end->ranges, (std::vector<results::MatchedRange>{{1, 3, 5, 65535, "Вы прекрасно организованы!"},
                                                                {2, 3, 6, 65535, "Вы полны энергии!"}}));
  ASSERT_EQ(run.end->resultLines.size(), 8u);
  for (std::size_t i = 0; i < run.end->resultLines.size(); ++i) {
    std::string line = run.end->resultLines[i];
    // The screen pads each line to the window's width.
    const std::size_t cells = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
    line += std::string(76 - cells, ' ');
    EXPECT_EQ(line, screen[i]) << i;
  }
  // The padding in the loop would hide trailing blanks missing from the store, so this line is
  // compared exactly as stored.
  EXPECT_EQ(run.end->resultLines[0], std::string(28, ' ') + Heading + std::string(28, ' ')) << "blanks kept";
  EXPECT_GE(run.end->endedAt.unixCs, h.startedAt.unixCs);
}

// Both sessions write to one store, one after the other. Runs come back oldest first, so index 0
// is the run left by Esc and index 1 the killed one.
TEST_F(ResultsEndToEnd, EscLeavesAnInterruptedRunAndSigkillARunWithNoEnding) {
  {
    // The store named by the environment this time.
    e2e::PtyOptions withVariable = options;
    // Set on a copy, so the second session starts without the variable and names the store by its
    // argument.
    withVariable.environment["TST_RESULTS_DB"] = "r.db";
    e2e::PtySession s(e2e::binPath("tst"), {}, withVariable);
    startTheRun(s);
    if (HasFatalFailure()) return;
    answer(s, FirstQuestion, "1");
    answer(s, "Вы записываете свои планы", e2e::keys::Esc, FirstQuestion);
    ASSERT_TRUE(s.waitForText("Тестирование прервано по инициативе пользователя")) << s.dump();
    leaveByAltX(s);
  }
  {
    e2e::PtySession s(e2e::binPath("tst"), {"--results-db", "r.db"}, options);
    startTheRun(s);
    if (HasFatalFailure()) return;
    answer(s, FirstQuestion, "1");
    answer(s, "Вы записываете свои планы", "2", FirstQuestion);
    answer(s, "Во сколько вы обычно встаёте?", "1", "Вы записываете свои планы");
    // Killed once the store holds what was given.
    ASSERT_TRUE(s.waitFor([&] {
      // The store is read while the program still has it in use. A failed read gives no runs, so
      // the condition is false and is tried again; the size is checked before runs[1] is touched.
      const auto runs = stored();
      return runs.size() == 2 && runs[1].answers.size() == 3;
    })) << s.dump();
    // SIGKILL cannot be caught, so the program has no chance to write an ending.
    s.signal(SIGKILL);
    ASSERT_EQ(s.waitExit(), (e2e::ExitStatus{true, SIGKILL}));
  }
  const auto runs = stored();
  ASSERT_EQ(runs.size(), 2u);
  ASSERT_TRUE(runs[0].end);
  EXPECT_EQ(runs[0].end->ending, results::Ending::Interrupted);
  // An interrupted run keeps its answers but gets no evaluation.
  EXPECT_TRUE(runs[0].end->totals.empty() && runs[0].end->ranges.empty() && runs[0].end->resultLines.empty());
  // Esc at the second question counts as no answer; only the first question's is there.
  EXPECT_EQ(runs[0].answers.size(), 1u);
  EXPECT_FALSE(runs[1].end);
  ASSERT_EQ(runs[1].answers.size(), 3u);
  EXPECT_EQ(runs[1].answers[2].question, 3);

  results::RunFilter incomplete;
  incomplete.incompleteOnly = true;
  std::vector<std::string> ids;
  results::openStore(db(), results::OpenMode::ReadOnly)->forEachRun(incomplete, [&](const RunRecord& r) {
    ids.push_back(r.header.runId);
  });
  // Comparing the whole list shows two things: the killed run is found, and the interrupted one,
  // which has an ending, is not.
  EXPECT_EQ(ids, std::vector<std::string>{runs[1].header.runId});
}

TEST_F(ResultsEndToEnd, AnAnswerPastTheTimeLimitIsRecordedAsNotScored) {
  e2e::PtySession s(e2e::binPath("tst"), {"--results-db", "r.db"}, options);
  startTheRun(s, 1);
  if (HasFatalFailure()) return;
  // The limit is a second: the answer comes once more than that has passed
  // since the question stood on the screen (the run's start lies before).
  const auto shown = std::chrono::steady_clock::now();
  // waitFor serves as a clock here: the condition ignores the screen, but the program's output is
  // still read meanwhile. 1100 ms leaves 100 ms beyond the limit.
  ASSERT_TRUE(s.waitFor([&] { return std::chrono::steady_clock::now() - shown > std::chrono::milliseconds(1100); }));
  s.send("1");
  ASSERT_TRUE(s.waitForText("Testing overtime!")) << s.dump();
  s.send(" ");
  // The result is still shown after the overtime message, so the run ends through its normal
  // evaluation.
  ASSERT_TRUE(s.waitFor([&] { return s.row(3).find(Heading) != std::string::npos; })) << s.dump();
  s.send(e2e::keys::Esc);
  ASSERT_TRUE(s.waitForText("Результаты успешно выведены в файл tstout.txt")) << s.dump();
  leaveByAltX(s);

  const auto runs = stored();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].header.timeLimitS, 1);
  // The late answer is kept, and it is the only one: the run ended with it, before the second
  // question was answered.
  ASSERT_EQ(runs[0].answers.size(), 1u);
  EXPECT_FALSE(runs[0].answers[0].scored);
  // Counted in hundredths of a second, so 100 is the limit of one second.
  EXPECT_GT(runs[0].answers[0].elapsedCs, 100);
  ASSERT_TRUE(runs[0].end);
  EXPECT_EQ(runs[0].end->ending, results::Ending::TimeLimit);
  EXPECT_EQ(runs[0].end->totals[0].total, 0) << "the late answer scored nowhere";
}

}  // namespace
