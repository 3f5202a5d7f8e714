// How the program ends: a confirmed exit gives back the start screen with the
// banner lines; a run-time error leaves the last screen with the error lines
// and ends with its number; a break ends properly too.
#include <gtest/gtest.h>

#include <string>

#include "kit/runtime_error.h"
#include "shell/banner.h"
#include "shell/menu_codes.h"
#include "shell/program.h"
#include "shell_rig.h"

namespace shell {
namespace {

using namespace kit::literals;
using testing::ShellRig;
using testing::utf8;

// Runs the whole program on scripted keys and looks at what it leaves behind: the returned ending
// (status, lines, optional last screen) and the last presented screen. The fixture paints a
// recognisable start screen and replaces the save command with a counter. A test then swaps in a
// command that throws, opens a window or queues keys, to make something happen at a known point of
// the run. Commands must be set before runProgram is called, and the Esc in a script is meant for
// the about window of start-up.
const std::string ErrorLine = "Программа экстренно прекратила работу в результате ошибки";

class ProgramEnd : public ::testing::Test {
 protected:
  // Dots in 0x1E differ from blanks and from attribute 7, so a restored start screen can be told
  // from a cleared one. The cursor at column 10, row 20 fixes where the closing lines must begin.
  void SetUp() override {
    for (int y = 1; y <= 25; ++y) rig.kit.screen.writeAt(kit::Text(80, '.'), y, 1, 0x1E);
    rig.kit.screen.moveCursorScreen(10, 20);
    rig.ctx.commands.saveConfig = [this](AppContext&) { ++saves; };
  }
  void leaveWithYes() { rig.backend.keys("Esc AltX").type("y"); }
  // The row of the log window whose text starts with `text`, or 0.
  int logRowOf(const std::string& text) const {
    // Rows 2 to 24 lie inside the log window's frame, so 0 can't be a match. The topmost matching
    // row is returned.
    for (int y = 2; y <= 24; ++y) {
      if (rig.shown(2, y, static_cast<int>(kit::cp866::fromUtf8(text).size())) == text) return y;
    }
    return 0;
  }

  ShellRig rig;
  int saves = 0;
};

TEST_F(ProgramEnd, AConfirmedExitSavesAndGivesBackTheStartScreenWithTheBannerLines) {
  leaveWithYes();
  const Ending ending = runProgram(rig.ctx);

  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(saves, 1);
  EXPECT_FALSE(ending.lastScreen.has_value());
  const auto banner = bannerLines();
  EXPECT_EQ(ending.lines, (std::vector<kit::Text>{banner[0], banner[1]}));
  EXPECT_EQ(rig.row(1), std::string(80, '.')) << rig.dump();
  EXPECT_EQ(rig.attr(1, 1), 0x1E);
  // The first banner line starts at the saved cursor, column 10, and leaves the nine dots before
  // it; the second starts at column 1 of the next row.
  EXPECT_EQ(rig.shown(1, 20, 9), std::string(9, '.'));
  EXPECT_EQ(rig.shown(10, 20, static_cast<int>(banner[0].size())), utf8(banner[0]));
  EXPECT_EQ(rig.attr(10, 20), 7) << "written in the attribute saved at start-up";
  EXPECT_EQ(rig.shown(1, 21, static_cast<int>(banner[1].size())), utf8(banner[1]));
  EXPECT_EQ(rig.kit.windows.top(), kit::NoWindow);
  for (const auto& line : banner) EXPECT_LE(line.size(), 38u);
}

TEST_F(ProgramEnd, TheLogWindowIsRemovedByItsHandleWhateverIsOnTopAtTheEnd) {
  kit::WindowHandle stray = kit::NoWindow;
  // The save runs during the exit, so this window is on top of the log window when the shell takes
  // its own away.
  rig.ctx.commands.saveConfig = [&](AppContext& ctx) {
    kit::WindowLayout layout;
    layout.frame = kit::Rect{30, 10, 50, 14};
    ASSERT_TRUE(ctx.kit.windows.create(stray, layout) && ctx.kit.windows.show(stray));
  };
  leaveWithYes();
  EXPECT_EQ(runProgram(rig.ctx).status, 0);
  const kit::WindowHandle log = rig.ctx.windows.log;
  EXPECT_TRUE(log == kit::NoWindow || !rig.kit.windows.exists(log)) << "the log window is freed";
  EXPECT_TRUE(rig.kit.windows.exists(stray)) << "a window that is not the shell's is left alone";
  EXPECT_EQ(rig.row(1), std::string(80, '.')) << rig.dump();
}

TEST_F(ProgramEnd, ARunTimeErrorLeavesTheLastScreenWithTheErrorLinesAndEndsWithItsNumber) {
  rig.ctx.commands.saveConfig = [](AppContext&) {
    kit::throwRunTimeError(EIO, true, "config.tst");
  };
  leaveWithYes();
  const Ending ending = runProgram(rig.ctx);

  EXPECT_EQ(ending.status, 101);
  ASSERT_TRUE(ending.lastScreen.has_value());
  const int question = logRowOf("Вы хотите уйти? ");
  ASSERT_GT(question, 0) << rig.dump();
  EXPECT_EQ(rig.row(question + 1), "│" + std::string(78, ' ') + "│");
  EXPECT_EQ(logRowOf(ErrorLine), question + 2);
  EXPECT_EQ(rig.row(question + 3), "│" + std::string(78, ' ') + "│");
  const auto banner = bannerLines();
  EXPECT_EQ(logRowOf(utf8(banner[0])), question + 4);
  EXPECT_EQ(logRowOf(utf8(banner[1])), question + 5);
  EXPECT_EQ(logRowOf("Runtime error 101: config.tst"), question + 6);
  EXPECT_EQ(rig.shown(1, 1, 1), "╒") << "the start screen is not restored";

  // The lines match the screen rows from question + 1 on: index 1 is the error line at question +
  // 2, index 5 the run-time error at question + 6.
  ASSERT_EQ(ending.lines.size(), 6u);
  EXPECT_EQ(ending.lines[1], kit::cp866::fromUtf8(ErrorLine));
  EXPECT_TRUE(ending.lines[5].starts_with("Runtime error 101: config.tst"));
  // Cells are stored row by row, 80 to a row, from 0: column 2 of row 5 would be 4 * 80 + 1 = 321.
  const kit::Cell lastQuestionCell = (*ending.lastScreen)[(question - 1) * 80 + 1];
  EXPECT_EQ(lastQuestionCell.ch, kit::Byte("Вы"_866[0])) << "the screen before the error lines";
}

// A configuration file or directory that may not be written (another
// user's, in a shared directory) never ends the use with a run-time error:
// the exit completes, and says the colours were not saved.
TEST_F(ProgramEnd, ASaveAtExitRefusedByTheFileSystemIsReportedAndTheExitCompletes) {
  for (const int refusal : {EACCES, EPERM, EROFS}) {
    SCOPED_TRACE(refusal);
    ShellRig r;
    r.ctx.commands.saveConfig = [refusal](AppContext&) {
      kit::throwRunTimeError(refusal, true, "config.tst");
    };
    r.backend.keys("Esc AltX").type("y");
    const Ending ending = runProgram(r.ctx);
    EXPECT_EQ(ending.status, 0);
    EXPECT_FALSE(ending.lastScreen.has_value());
    ASSERT_FALSE(ending.lines.empty());
    EXPECT_EQ(utf8(ending.lines.back()), "Конфигурация не сохранена: нет права записи в файл config.tst");
    EXPECT_EQ(ending.lines.size(), bannerLines().size() + 1) << "no error lines";
  }
}

TEST_F(ProgramEnd, NoSaveAtExitWhenTheFileAlreadyHoldsTheSettings) {
  for (const bool unchanged : {true, false}) {
    ShellRig r;
    int calls = 0;
    r.ctx.commands.saveConfig = [&](AppContext&) { ++calls; };
    r.ctx.commands.configUnchanged = [unchanged](AppContext&) { return unchanged; };
    r.backend.keys("Esc AltX").type("y");
    EXPECT_EQ(runProgram(r.ctx).status, 0);
    EXPECT_EQ(calls, unchanged ? 0 : 1) << "unchanged " << unchanged;
  }
}

TEST_F(ProgramEnd, ARunTimeErrorBeforeTheExitProcedureReportsOnlyTheError) {
  // Loading the configuration belongs to start-up, before there is a log window, so neither banner
  // nor blank lines come with the message. The return type is spelled out because the body returns
  // no value to deduce bool from.
  rig.ctx.commands.loadConfig = [](AppContext&) -> bool {
    kit::throwRunTimeError(ENOENT, false, "config.tst");
  };
  const Ending ending = runProgram(rig.ctx);

  EXPECT_EQ(ending.status, 2);
  ASSERT_EQ(ending.lines.size(), 1u);
  EXPECT_TRUE(ending.lines[0].starts_with("Runtime error 2"));
  EXPECT_TRUE(rig.row(1).starts_with("Runtime error 2")) << rig.dump();
  EXPECT_EQ(rig.row(2), "");
}

TEST_F(ProgramEnd, ABreakRequestEndsThroughTheExitProcedure) {
  // Start-up runs this command after the about window closes, so the break comes from inside a
  // command and not from a key.
  rig.ctx.commands.set(code::OpenLibrary, [](AppContext&) { throw kit::BreakRequested(); });
  rig.backend.keys("Esc");
  const Ending ending = runProgram(rig.ctx);

  EXPECT_EQ(ending.status, BreakExitStatus);
  EXPECT_EQ(rig.row(1), std::string(80, '.'));
  EXPECT_EQ(ending.lines.size(), 2u);
}

TEST_F(ProgramEnd, CtrlCInTheMainLoopIsAnOrdinaryKey) {
  // Typed once start-up is over: the script grows at the library prompt.
  rig.ctx.commands.set(code::OpenLibrary,
                       [this](AppContext&) { rig.backend.keys("CtrlC AltX").type("y"); });
  // Only Esc is queued at first: a CtrlC already in the script would be met during the splash and
  // end the program there, as the next test shows.
  rig.backend.keys("Esc");
  const Ending ending = runProgram(rig.ctx);
  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(saves, 1);
}

TEST_F(ProgramEnd, CtrlCTypedDuringTheSplashEndsTheProgramAndAnswersNothingLater) {
  bool prompted = false;
  rig.ctx.commands.set(code::OpenLibrary, [&](AppContext&) { prompted = true; });
  rig.backend.keys("CtrlC Esc");
  const Ending ending = runProgram(rig.ctx);
  EXPECT_EQ(ending.status, BreakExitStatus);
  EXPECT_EQ(rig.backend.scriptLeft(), 1u) << "the about window never read a key";
  EXPECT_FALSE(prompted);
  EXPECT_EQ(saves, 0);
}

TEST_F(ProgramEnd, AFailedMenuSystemEndsTheRunInsteadOfSpinning) {
  // The memory is taken away only after start-up, so the main menu is what fails. No AltX is
  // queued: the loop has to end by itself, and the exit still saves and restores the screen.
  rig.ctx.commands.set(code::OpenLibrary, [this](AppContext&) { rig.memory.largest = 0; });
  rig.backend.keys("Esc");
  const Ending ending = runProgram(rig.ctx);

  EXPECT_TRUE(rig.kit.menus.failed());
  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(rig.row(1), std::string(80, '.'));
}

}  // namespace
}  // namespace shell
