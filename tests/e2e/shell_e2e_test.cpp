// The real program in a pseudo-terminal: the splash, the about window, the
// log window with the menu bar, and the two ways it ends.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "pty_harness.h"

namespace {

namespace fs = std::filesystem;

class ShellEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(e2e::binPath("tst"))) GTEST_SKIP() << "build/bin/tst is not built";
    char pattern[] = "/tmp/e2eshellXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    options.workingDirectory = dir = pattern;
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  // From the start to the main menu over the log window; the library prompt
  // at start-up is cancelled.
  void startToMenu(e2e::PtySession& s) {
    ASSERT_TRUE(s.waitForText("Система тестирования TST")) << s.dump();
    ASSERT_TRUE(s.waitFor([&] { return s.cell(20, 11).text == "╒" && s.cell(60, 16).text == "╛"; }))
        << s.dump();
    ASSERT_TRUE(s.waitForText("Тесты с ветвлением и пятью шкалами")) << s.dump();
    s.send(" ");
    ASSERT_TRUE(s.waitForText("Введите имя файла библиотеки:")) << s.dump();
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

  std::string dir;
  e2e::PtyOptions options;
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

TEST_F(ShellEndToEnd, ARunTimeErrorEndsWithTheErrorLinesAndItsNumber) {
  options.environment["TST_FORCE_RUNTIME_ERROR"] = "101";
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  startToMenu(s);
  leave(s);
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 101}));
  s.pump();
  EXPECT_TRUE(s.normalMode());
  EXPECT_TRUE(s.contains("Программа экстренно прекратила работу в результате ошибки")) << s.dump();
  EXPECT_TRUE(s.contains("Runtime error 101")) << s.dump();
  // The program's last screen was written first; its top rows have scrolled off.
  const auto& gone = s.scrollback();
  EXPECT_TRUE(std::any_of(gone.begin(), gone.end(),
                          [](const std::string& row) { return row.find("Вы хотите уйти?") != row.npos; }))
      << s.dump();
}

}  // namespace
