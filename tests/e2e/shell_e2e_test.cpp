// The real program in a pseudo-terminal: the splash, the about window, the
// log window with the menu bar, and the two ways it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "program_fixture.h"

namespace {

class ShellEndToEnd : public e2e::ProgramTest {
 protected:
  // From the start to the main menu over the log window; the library prompt
  // at start-up is cancelled.
  void startToMenu(e2e::PtySession& s) {
    ASSERT_TRUE(s.waitForText("Система тестирования TST")) << s.dump();
    ASSERT_TRUE(s.waitForText("Тесты с ветвлением и пятью шкалами")) << s.dump();
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitFor([&] {
      return s.text(4, 2, 14) == " Выбор тестов " && s.cell(1, 25).text == "╘" &&
             s.cell(80, 25).text == "╛";
    })) << s.dump();
  }

  void leave(e2e::PtySession& s) {
    s.send(e2e::keys::AltX);
    ASSERT_TRUE(s.waitForText("Вы хотите уйти? Yes No")) << s.dump();
    s.send("y");
  }
};

TEST_F(ShellEndToEnd, StartsThroughTheSplashAndEndsWithTheBannerLinesOnTheNormalTerminal) {
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  startToMenu(s);
  leave(s);
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
  s.pump();
  EXPECT_TRUE(s.normalMode());
  EXPECT_TRUE(s.contains("Система тестирования TST, версия 1.0")) << s.dump();
  EXPECT_TRUE(s.contains("Тесты с ветвлением и пятью шкалами")) << s.dump();
  EXPECT_FALSE(s.contains("Вы хотите уйти?")) << "the program's screen is gone";
}

// A terminal type that cannot place the cursor cannot show the screen: the
// program says so and ends with the status of an unusable terminal, as for an
// unknown type.
TEST_F(ShellEndToEnd, ATerminalWithoutCursorAddressingIsRefused) {
  options.environment["TERM"] = "dumb";
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 69}));
  EXPECT_NE(s.output().find("tst: terminal type 'dumb' cannot place the cursor"), std::string::npos)
      << s.output();
}

TEST_F(ShellEndToEnd, CtrlCDuringTheSplashEndsTheProgramBeforeTheAboutWindow) {
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  ASSERT_TRUE(s.waitForText("Система тестирования TST")) << s.dump();  // the two-second hold
  s.send("\x03");
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 130}));
  s.pump();
  EXPECT_TRUE(s.normalMode());
  EXPECT_FALSE(s.contains("Тесты с ветвлением и пятью шкалами")) << "no about window: " << s.dump();
}

TEST_F(ShellEndToEnd, ARunTimeErrorEndsWithTheErrorLinesAndItsNumber) {
  options.environment["TST_FORCE_RUNTIME_ERROR"] = "101";
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  startToMenu(s);
  leave(s);
  expectEmergencyExit(s, 101);
  if (HasFatalFailure()) return;
  // The program's last screen was written first; its top rows have scrolled off.
  const auto& gone = s.scrollback();
  EXPECT_TRUE(std::any_of(gone.begin(), gone.end(),
                          [](const std::string& row) { return row.find("Вы хотите уйти?") != row.npos; }))
      << s.dump();
}

}  // namespace
