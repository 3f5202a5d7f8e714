// The real program in a terminal smaller than its screen (80 x 24, the usual
// default): the notice names the size needed, the size now and the ways out;
// Ctrl+C ends the program as the break does, Alt+X asks the exit question in
// the notice; every other key is dropped; grown to 80 x 25 it goes on. The
// same after a shrink during a run.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "program_fixture.h"

namespace {

constexpr std::string_view ResizeRequest = "\x1b[8;25;80t";

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class SmallTerminalEndToEnd : public e2e::ProgramTest {
 public:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::copy_file(TST_SAMPLE_LIBRARY, dir + "/tst.bib");
  }

  static bool noticeShown(e2e::PtySession& s, const std::string& now) {
    return s.waitFor([&] {
      return s.row(1) == "Увеличьте окно терминала до 80 x 25" && s.row(2) == "Сейчас: " + now &&
             s.row(3) == "Enlarge the terminal window to 80 x 25" && s.row(4) == "Now: " + now &&
             s.row(6) == "Ctrl+C - прервать работу / break off" && s.row(7) == "Alt+X - выход / leave";
    });
  }

  // Started in 80 x 24.
  static void atStart(e2e::PtySession& s) {
    ASSERT_TRUE(noticeShown(s, "80 x 24")) << s.dump();
  }
  // Started in 80 x 25, shrunk to 80 x 24 at the first question of a run.
  static void duringARun(e2e::PtySession& s) {
    s.resize(80, 25);
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    openOfferedLibraryAndTestCommand(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Тест успешно сформирован")) << s.dump();
    startTheRunWithFileOutput(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitForText(" Окно тестирования ")) << s.dump();
    s.resize(80, 24);
    ASSERT_TRUE(noticeShown(s, "80 x 24")) << s.dump();
  }

  e2e::PtySession start() {
    options.columns = 80;
    options.rows = 24;
    return e2e::PtySession(e2e::binPath("tst"), {}, options);
  }
};

struct Stage {
  const char* name;
  std::function<void(e2e::PtySession&)> reach;
  bool started;  // past the start-up: the end saves config.tst
  const char* shownWhenGrown;
};
void PrintTo(const Stage& stage, std::ostream* out) { *out << stage.name; }

struct SmallTerminalAt : SmallTerminalEndToEnd, ::testing::WithParamInterface<Stage> {
  void SetUp() override { SmallTerminalEndToEnd::SetUp(); }
};

TEST_P(SmallTerminalAt, CtrlCEndsTheProgramAsTheBreakDoes) {
  e2e::PtySession s = start();
  GetParam().reach(s);
  if (HasFatalFailure()) return;
  s.send(e2e::keys::CtrlC);
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 130}));
  EXPECT_TRUE(s.normalMode()) << s.output();
}

TEST_P(SmallTerminalAt, AltXAsksTheExitQuestionInTheNoticeAndYesLeaves) {
  e2e::PtySession s = start();
  GetParam().reach(s);
  if (HasFatalFailure()) return;
  const auto asking = [&] {
    return s.waitFor([&] {
      return s.row(6) == "Вы хотите уйти? Y/N" && s.row(7) == "Leave the program? Y/N" && s.row(2) == "Сейчас: 80 x 24";
    });
  };
  s.send(e2e::keys::AltX);
  ASSERT_TRUE(asking()) << s.dump();
  s.send("n");
  ASSERT_TRUE(noticeShown(s, "80 x 24")) << s.dump();
  s.send(e2e::keys::AltX);
  ASSERT_TRUE(asking()) << s.dump();
  s.send("y");
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
  EXPECT_TRUE(s.normalMode()) << s.output();
  // Behind the notice the splash is passed over, so the program waits at the
  // about window, its exit procedure installed: the banner lines are written.
  EXPECT_TRUE(s.contains("Система тестирования TST, версия 1.0")) << s.dump();
  EXPECT_EQ(std::filesystem::exists(dir + "/config.tst"), GetParam().started);
}

TEST_P(SmallTerminalAt, GrownTo80x25ItGoesOnAndTheTerminalWasAskedOnceToGrow) {
  e2e::PtySession s = start();
  GetParam().reach(s);
  if (HasFatalFailure()) return;
  s.resize(100, 20);
  ASSERT_TRUE(noticeShown(s, "100 x 20")) << s.dump();
  s.send(" \r1");  // typed blind: dropped
  s.resize(80, 25);
  ASSERT_TRUE(s.waitFor([&] { return s.contains(GetParam().shownWhenGrown); })) << s.dump();
  EXPECT_FALSE(s.contains("Увеличьте")) << s.dump();
  EXPECT_EQ(count(s.output(), ResizeRequest), 1u);
}

const Stage Stages[] = {
    {"Start", SmallTerminalEndToEnd::atStart, false, "Система тестирования TST"},
    // Still the first question: the answer typed blind was not taken.
    {"Run", SmallTerminalEndToEnd::duringARun, true, "Вы планируете свой день заранее?"}};
INSTANTIATE_TEST_SUITE_P(Stages, SmallTerminalAt, ::testing::ValuesIn(Stages),
                         [](const auto& param) { return std::string(param.param.name); });

// The window operation is asked only of terminal types that name themselves xterm.
TEST_F(SmallTerminalEndToEnd, OnlyAnXtermIsAskedToGrow) {
  for (const auto& [term, asked] : {std::pair{"xterm-256color", 1u}, {"xterm", 1u}, {"screen-256color", 0u},
                                    {"tmux-256color", 0u}, {"linux", 0u}}) {
    SCOPED_TRACE(term);
    options.environment["TERM"] = term;
    e2e::PtySession s = start();
    ASSERT_TRUE(noticeShown(s, "80 x 24")) << s.dump();
    s.send(e2e::keys::CtrlC);
    ASSERT_TRUE(s.waitExit().has_value());
    EXPECT_EQ(count(s.output(), ResizeRequest), asked);
  }
}

}  // namespace
