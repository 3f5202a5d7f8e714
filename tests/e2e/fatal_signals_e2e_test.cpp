// Fatal signals at every stage of the real program: the terminal is given
// back in the modes it had before (tty modes, the primary screen, mouse
// reporting off, the cursor shown) and the program ends by the signal itself.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "program_fixture.h"

namespace {

// Starts tst in a pseudo-terminal, brings it to a chosen point, sends one signal, then compares
// the exit status and the terminal's modes. Each stage function takes a fresh session and returns
// once the screen shows its stage, or with a fatal failure recorded, which callers must check
// before going on. SIGQUIT is tried at every listed stage, the other five signals only in the
// menu.
struct Stage {
  const char* name;
  std::function<void(e2e::PtySession&)> reach;
};

class FatalSignals : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::copy_file(TST_SAMPLE_LIBRARY, dir + "/tst.bib");
  }

 public:
  // The stages are reached through the fixture's own steps.
  static void aboutWindow(e2e::PtySession& s) {
    // Opposite corners of the frame, columns 20 to 60 and rows 11 to 16: seeing both means the
    // window is drawn down to its last row.
    ASSERT_TRUE(s.waitFor([&] { return s.cell(20, 11).text == "╒" && s.cell(60, 16).text == "╛"; },
                          std::chrono::seconds(20)))
        << s.dump();
  }
  static void prompt(e2e::PtySession& s) { passAboutWindow(s); }
  static void listing(e2e::PtySession& s) {
    passAboutWindow(s);
    // A failed ASSERT returns only from the helper it stands in, so without this check keys would
    // go to a program in the wrong place.
    if (HasFatalFailure()) return;
    s.send("*.*\r");
    ASSERT_TRUE(s.waitForText("tst.bib")) << s.dump();
  }
  static void menu(e2e::PtySession& s) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; })) << s.dump();
  }
  static void question(e2e::PtySession& s) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    openOfferedLibraryAndTestCommand(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Тест успешно сформирован")) << s.dump();
    startTheRunWithFileOutput(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitForText(" Окно тестирования ")) << s.dump();
  }
  static void exitQuestion(e2e::PtySession& s) {
    menu(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::AltX);
    ASSERT_TRUE(s.waitForText("Вы хотите уйти? Yes No")) << s.dump();
  }
  static void tooSmall(e2e::PtySession& s) {
    menu(s);
    if (HasFatalFailure()) return;
    // One column and one row short of the 80 by 25 screen.
    s.resize(79, 24);
    ASSERT_TRUE(s.waitForText("Увеличьте окно терминала")) << s.dump();
  }
  static void afterAStop(e2e::PtySession& s) {
    menu(s);
    if (HasFatalFailure()) return;
    s.signal(SIGTSTP);
    // SIGCONT must wait for the real stop; sent sooner, the next wait could be met by the menu
    // still showing from before.
    ASSERT_TRUE(s.waitFor([&] { return s.stopped() && s.normalMode(); })) << s.output();
    s.signal(SIGCONT);
    ASSERT_TRUE(s.waitFor([&] { return s.altScreen() && s.contains(" Выбор тестов "); })) << s.dump();
  }

  void expectEndByTheSignal(int sig, const std::function<void(e2e::PtySession&)>& reach) {
    e2e::PtySession s(e2e::binPath("tst"), {}, options);
    reach(s);
    if (HasFatalFailure()) return;
    s.signal(sig);
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    // The first field is true for death by a signal: SIGQUIT must give {true, 3}, so a handler
    // that exits with code 131 instead fails here.
    EXPECT_EQ(*status, (e2e::ExitStatus{true, sig}));
    EXPECT_TRUE(s.ttyModesRestored());
    EXPECT_FALSE(s.altScreen());
    EXPECT_EQ(s.mouseMode(), 0);
    EXPECT_TRUE(s.normalMode()) << s.output();
  }
};

// GoogleTest finds this by argument type; without it a failing parameter would be printed as raw
// bytes.
void PrintTo(const Stage& stage, std::ostream* out) { *out << stage.name; }

struct QuitAt : FatalSignals, ::testing::WithParamInterface<Stage> {};

TEST_P(QuitAt, GivesTheTerminalBackAndEndsBySigquit) {
  expectEndByTheSignal(SIGQUIT, GetParam().reach);
}

const Stage Stages[] = {
    {"Splash", [](e2e::PtySession& s) { ASSERT_TRUE(s.waitForText("Система тестирования TST")) << s.dump(); }},
    {"AboutWindow", FatalSignals::aboutWindow},
    {"LibraryPrompt", FatalSignals::prompt},
    {"Listing", FatalSignals::listing},
    {"Menu", FatalSignals::menu},
    {"QuestionOfARun", FatalSignals::question},
    {"ExitQuestion", FatalSignals::exitQuestion},
    {"TooSmallNotice", FatalSignals::tooSmall},
    {"AfterAStopAndContinue", FatalSignals::afterAStop},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Stages, QuitAt, ::testing::ValuesIn(Stages),
                         [](const auto& param) { return std::string(param.param.name); });

struct FatalSignalInTheMenu : FatalSignals, ::testing::WithParamInterface<int> {};

TEST_P(FatalSignalInTheMenu, GivesTheTerminalBackAndEndsByTheSignal) {
  expectEndByTheSignal(GetParam(), [](e2e::PtySession& s) { FatalSignals::menu(s); });
}

// sigabbrev_np gives "ABRT" for SIGABRT, and null for a number it does not know, which std::string
// cannot take.
INSTANTIATE_TEST_SUITE_P(Signals, FatalSignalInTheMenu,
                         ::testing::Values(SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL),
                         [](const auto& param) { return std::string(sigabbrev_np(param.param)); });

}  // namespace
