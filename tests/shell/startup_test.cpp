// Start-up as the user sees it: the splash, the memory refusal, the about
// window and the log window, and the key pause after a rejected configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "shell/banner.h"
#include "shell/main_loop.h"
#include "shell/menu_codes.h"
#include "shell/program.h"
#include "shell/shell_screens.h"
#include "shell/startup.h"
#include "shell_rig.h"

namespace shell {
namespace {

using namespace kit::literals;
using testing::ShellRig;
using testing::utf8;

// Checks start-up through the recorded frames, the tones and the virtual clock, with no real
// waiting. The splash is tested alone, frame by frame; most other tests call startUp or the whole
// program, and many stop where the script runs out, which shows what the user is looking at while
// a key is awaited. The StartUp fixture gives text and frame different colours, so the about and
// log windows can be told apart. Where the main loop is needed, startUp has to return first, and
// for that an Esc must close the about window.
constexpr kit::Byte UpperLeft = 0xD5, LowerRight = 0xBE;  // ╒ ╛

TEST(IntroSplash, TwelveBoxesCloseInThenVanishFromTheOutsideIn) {
  ShellRig rig;
  introSplash(rig.kit);
  // What the screen showed at a moment: the last frame presented by then.
  const auto at = [&](std::uint64_t ms) -> const testing::Frame& {
    // Searches from the newest frame back, so of several frames at one moment the last counts. The
    // moment must not lie before the first frame; the earliest one asked for is 0 ms.
    const auto& frames = rig.backend.frames;
    auto it = std::find_if(frames.rbegin(), frames.rend(), [&](const auto& f) { return f.atMs <= ms; });
    return *it;
  };

  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    // Box i comes at 25 * i ms and is two columns and one row further in on each side: box 11, at
    // 275 ms, has its corners at 23,12 and 58,14.
    const auto& f = at(25u * i);
    EXPECT_EQ(f.cell(1 + 2 * i, 1 + i), (kit::Cell{UpperLeft, 7}));
    EXPECT_EQ(f.cell(80 - 2 * i, 25 - i), (kit::Cell{LowerRight, 7}));
    if (i < 11) {
      EXPECT_EQ(f.cell(3 + 2 * i, 2 + i), (kit::Cell{' ', 7})) << "next box too early";
    }
  }
  const auto& hold = at(2299);
  EXPECT_EQ(hold.cell(23, 12).ch, UpperLeft);  // innermost box 23..58 x 12..14
  EXPECT_EQ(hold.cell(58, 14).ch, LowerRight);
  const kit::Text line = presentationLine();
  ASSERT_EQ(line.size(), 34u);
  // 34 characters fill columns 24 to 57, just the inside of the innermost box.
  for (int i = 0; i < 34; ++i) EXPECT_EQ(hold.cell(24 + i, 13), (kit::Cell{kit::Byte(line[i]), 7}));
  EXPECT_EQ(rig.backend.beeps(), 1);

  for (int i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    const auto& f = at(2300u + 25u * i);
    // A box vanishes by its attribute: 0 is black on black. Only the attribute is compared, since
    // the character may still be there.
    EXPECT_EQ(f.cell(1 + 2 * i, 1 + i).attr, 0) << "box has vanished";
    if (i < 11) {
      EXPECT_EQ(f.cell(3 + 2 * i, 2 + i).attr, 7) << "inner box still there";
    }
    EXPECT_EQ(f.cell(24, 13).ch, kit::Byte(line[0])) << "presentation line stays";
  }

  EXPECT_EQ(rig.clock.nowMs(), 2600u);
  const auto& end = rig.backend.frames.back();
  EXPECT_TRUE(std::all_of(end.cells.begin(), end.cells.end(),
                          [](kit::Cell c) { return c == kit::Cell{' ', 7}; }));
  EXPECT_EQ(rig.kit.screen.window(), kit::FullScreen);
  EXPECT_EQ(rig.kit.screen.cursorShape(), kit::CursorShape::Normal);
  EXPECT_EQ(rig.kit.screen.currentAttr(), 7);
}

TEST(IntroSplash, AKeyTypedAheadCutsItToItsEndAndStaysForTheProgram) {
  ShellRig rig;
  rig.backend.typedAhead = true;
  rig.backend.keys("Enter");
  introSplash(rig.kit);
  // The splash may end with writes not yet presented; without this, frames.back() could be an
  // older screen.
  rig.kit.screen.flush();
  EXPECT_EQ(rig.clock.nowMs(), 0u);
  EXPECT_EQ(rig.backend.beeps(), 0);
  const auto& end = rig.backend.frames.back();
  EXPECT_TRUE(std::all_of(end.cells.begin(), end.cells.end(),
                          [](kit::Cell c) { return c == kit::Cell{' ', 7}; }));
  EXPECT_EQ(rig.kit.screen.cursorShape(), kit::CursorShape::Normal);
  // The key was only noticed, not read, so it is the first one the program gets.
  EXPECT_EQ(rig.kit.keyboard.waitKey(), kit::key::Enter);
}

TEST(MemoryCheck, BelowTheMinimumTheTwoLinesEndTheRunWithStatusZero) {
  ShellRig rig;
  for (int y = 1; y <= 25; ++y) rig.kit.screen.writeAt(kit::Text(80, '.'), y, 1, 0x1E);
  rig.memory.largest = MinLargestBlock - 1;
  const Ending ending = runProgram(rig.ctx);

  EXPECT_EQ(ending.status, 0);
  EXPECT_EQ(rig.row(1), "Out of memory");
  EXPECT_EQ(rig.row(2), "Program too big to fit in memory");
  EXPECT_EQ(rig.row(3), "") << "the start screen is not restored";
  EXPECT_EQ(ending.lines,
            (std::vector<kit::Text>{"Out of memory", "Program too big to fit in memory"}));
  EXPECT_TRUE(rig.sound.tones.empty()) << "no about window";
}

TEST(MemoryCheck, AtTheMinimumStartUpGoesOnToTheAboutWindow) {
  ShellRig rig;
  rig.memory.largest = MinLargestBlock;
  EXPECT_FALSE(rig.until([&] { startUp(rig.ctx); }));
  EXPECT_EQ(rig.backend.ch(20, 11), UpperLeft) << rig.dump();
}

// Start-up up to the about window, with colours that tell the windows apart.
class StartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    rig.ctx.commands.loadConfig = [](AppContext& ctx) {
      ctx.settings.textbodycolor = 0x1F;
      ctx.settings.framecolor = 0x1A;
      return true;
    };
  }
  ShellRig rig;
};

TEST_F(StartUp, AboutWindowGrowsWithAFallingToneAndShowsTheBannerLines) {
  ASSERT_FALSE(rig.until([&] { startUp(rig.ctx); }));  // waits for a key in the about window

  EXPECT_EQ(rig.backend.ch(20, 11), UpperLeft) << rig.dump();
  EXPECT_EQ(rig.backend.ch(60, 16), LowerRight);
  EXPECT_EQ(rig.attr(20, 11), 0x1F) << "frame in textbodycolor";
  const auto banner = bannerLines();
  // The frame runs from column 20 to 60, which leaves 39 columns, 21 to 59, to centre in.
  EXPECT_EQ(rig.shown(21, 13, 39), utf8(kit::centre(banner[0], 39)));
  EXPECT_EQ(rig.shown(21, 14, 39), utf8(kit::centre(banner[1], 39)));
  // The shadow: row 17 shifted two columns, and columns 61-62 from row 12.
  EXPECT_EQ(rig.attr(22, 17), 7);
  EXPECT_EQ(rig.attr(62, 17), 7);
  // Column 21 of row 17 still has the background's 0x1F: the shadow starts two columns right of
  // the frame's left edge.
  EXPECT_EQ(rig.attr(21, 17), 0x1F);
  EXPECT_EQ(rig.attr(61, 12), 7);
  EXPECT_EQ(rig.attr(62, 16), 7);
  EXPECT_EQ(rig.attr(61, 11), 0x1F) << "no shadow beside the first row";

  const auto& tones = rig.sound.tones;
  ASSERT_GT(tones.size(), 1u);
  // Read from the back the tones rise, so played in order they don't go up; equal neighbours pass.
  EXPECT_TRUE(std::is_sorted(tones.rbegin(), tones.rend())) << "the tone falls";
  EXPECT_GT(rig.clock.nowMs(), 2600u) << "the window grew in steps on the clock";
}

TEST_F(StartUp, AfterTheAboutWindowTheLogWindowIsClearedWithTheMenuBarOverIt) {
  rig.backend.keys("Esc");  // closes the about window
  ASSERT_TRUE(rig.until([&] { startUp(rig.ctx); }));
  ASSERT_FALSE(rig.until([&] { mainLoop(rig.ctx); }));

  EXPECT_EQ(rig.backend.ch(1, 25), 0xD4) << rig.dump();  // ╘ of the log window
  EXPECT_EQ(rig.attr(1, 25), 0x1A);
  EXPECT_EQ(rig.backend.ch(80, 25), LowerRight);
  const std::string empty = "│" + std::string(78, ' ') + "│";
  // Rows 1 to 3 belong to the menu bar. Row 4 on takes in rows 11 to 17, where the about window
  // and its shadow were.
  for (int y = 4; y <= 24; ++y) EXPECT_EQ(rig.row(y), empty) << y;  // no about window left
  EXPECT_EQ(rig.attr(40, 12), 0x1F);
  EXPECT_EQ(rig.shown(4, 2, 14), " Выбор тестов ");
}

TEST_F(StartUp, LaterAboutWindowsGrowSilentlyOverTheMenu) {
  rig.backend.keys("Esc");
  ASSERT_TRUE(rig.until([&] { startUp(rig.ctx); }));
  const auto firstTones = rig.sound.tones.size();
  const auto before = rig.clock.nowMs();
  rig.backend.key(kit::key::AltEsc);  // key 129
  ASSERT_FALSE(rig.until([&] { mainLoop(rig.ctx); }));

  EXPECT_EQ(rig.backend.ch(20, 11), UpperLeft) << rig.dump();
  EXPECT_EQ(rig.shown(4, 2, 14), " Выбор тестов ") << "the menu stays";
  EXPECT_EQ(rig.sound.tones.size(), firstTones);
  EXPECT_GT(rig.clock.nowMs(), before) << "it still grew in steps";
}

TEST_F(StartUp, TheLibraryCommandRunsOnceAfterTheAboutWindowOverTheLogWindow) {
  struct Seen {
    bool aboutSounded, aboutGone, logOnTop, menuShown;
  };
  std::vector<Seen> runs;
  // The state is noted while the command runs, since startUp has gone on by the time the test
  // looks. The cell read is where the about window's upper left corner stood.
  rig.ctx.commands.set(code::OpenLibrary, [&](AppContext& ctx) {
    runs.push_back({!rig.sound.tones.empty(), ctx.screen().readAt(1, 11, 20) == " ",
                    ctx.kit.windows.top() == ctx.windows.log, ctx.kit.menus.isShown(ctx.mainMenu)});
  });
  rig.backend.keys("Esc");
  ASSERT_TRUE(rig.until([&] { startUp(rig.ctx); }));
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_TRUE(runs[0].aboutSounded) << "the about window came first";
  EXPECT_TRUE(runs[0].aboutGone);
  EXPECT_TRUE(runs[0].logOnTop);
  EXPECT_FALSE(runs[0].menuShown) << "before the main loop";
}

TEST_F(StartUp, ARejectedConfigurationPausesForAKeyOnThePlainScreen) {
  rig.ctx.commands.loadConfig = [](AppContext& ctx) {
    ctx.log().writeLine("ERROR IN CONFIG.KW: x");
    return false;
  };
  ASSERT_FALSE(rig.until([&] { startUp(rig.ctx); }));
  EXPECT_EQ(rig.row(1), "ERROR IN CONFIG.KW: x") << rig.dump();
  EXPECT_EQ(rig.row(2), "Для продолжения нажмите любую клавишу...");
  EXPECT_EQ(rig.backend.ch(20, 11), ' ') << "no about window yet";

  rig.backend.keys("Enter");
  // The first call was left by the exception, so this one starts over from the splash; its Enter
  // is used by the pause, and the about window then finds no key.
  ASSERT_FALSE(rig.until([&] { startUp(rig.ctx); }));
  EXPECT_EQ(rig.backend.ch(20, 11), UpperLeft) << "start-up went on: " << rig.dump();
}

TEST(PauseForKey, OnTheBottomRowLeavesItBlankWithTheCursorAtItsStart) {
  ShellRig rig;
  auto& screen = rig.kit.screen;
  screen.setWindow(2, 2, 79, 24);
  // 30 lines are more than the window's 23 rows, so it scrolls and the cursor ends on its empty
  // bottom row, 24, where the prompt is then written.
  for (int i = 0; i < 30; ++i) screen.write("line\r\n");
  rig.backend.keys("Enter");
  pauseForKey(rig.kit);
  screen.flush();

  // The blank before the text is column 1, outside the window.
  EXPECT_EQ(rig.row(23), " line");
  EXPECT_EQ(rig.row(24), "");
  EXPECT_EQ(screen.cursorScreenColumn(), 2);
  EXPECT_EQ(screen.cursorScreenRow(), 24);
  EXPECT_TRUE(rig.backend.scriptEmpty()) << "the key was used up";
}

}  // namespace
}  // namespace shell
