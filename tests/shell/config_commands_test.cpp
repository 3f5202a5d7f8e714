// The configuration commands in the running shell: the load at start-up and
// from the menu, the colour change repainting every window, the setting
// editors in their open submenus, and what survives a restart.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "config/config_dir.h"
#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"
#include "shell/app_context.h"
#include "shell/commands.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "shell/startup.h"
#include "shell_rig.h"

namespace shell {
namespace {

using config::testing::ConfigDir;

// Scripted keys drive start-up, the main loop and single commands on a headless screen, and the
// tests then read back cells, attributes, settings and config.tst. A ConfigRig joins the headless
// kit to a program context in the test's directory. A run normally stops when the program waits
// for a key and the script is empty, and the state at that point is what gets checked. start()
// comes before loop(), and a later loop() continues from the menu position the previous one left.
constexpr kit::Byte UpperLeft = 0xD5;  // ╒

// Every command wired, in a start directory of its own.
struct ConfigRig {
  explicit ConfigRig(const ConfigDir& dir) : ctx(kit.kit, dir) { installCommands(ctx); }

  // True when f returns by itself, false when the keys run out while it still waits.
  template <typename F>
  bool until(F&& f) {
    return testing::untilScriptRunsOut(std::forward<F>(f));
  }
  // Start-up with the about window closed and the library prompt cancelled.
  void start() {
    kit.backend.keys("Esc Esc");
    ASSERT_TRUE(until([&] { startUp(ctx); })) << dump();
  }
  // The main loop on the keys, until they run out.
  void loop(std::string_view keys) {
    kit.backend.keys(keys);
    ASSERT_FALSE(until([&] { mainLoop(ctx); })) << "the loop ended";
  }
  // Keys go in by name but the text as characters, and all three parts are queued before the loop
  // starts.
  void loopTyping(std::string_view keys, std::string_view text, std::string_view after) {
    kit.backend.keys(keys).type(text).keys(after);
    ASSERT_FALSE(until([&] { mainLoop(ctx); })) << "the loop ended";
  }

  const kit::headless::HeadlessBackend& shown() const { return kit.backend; }
  std::string text(int x, int y, int n) const { return kit.backend.text(x, y, n); }
  kit::Byte attr(int x, int y) const { return kit.backend.attr(x, y); }
  // The frame character before the text ties the match to the first inner column. Row 25 is left
  // out as the bottom frame.
  bool logShows(const std::string& line) const {
    for (int y = 2; y <= 24; ++y) {
      if (kit.backend.row(y).starts_with("│" + line)) return true;
    }
    return false;
  }
  std::string dump() const { return kit.backend.dump(); }

  // Must stay declared before ctx: members are initialised in declaration order, and ctx is built
  // from kit.kit.
  kit::headless::HeadlessKit kit;
  AppContext ctx;
};

// Valid only from the first bar entry: two Lefts wrap round to the last entry but one, and Down
// reaches its second item, code 42.
const char* const Menu42 = "Left Left Enter Down Enter";

// The directory outlives the rigs made in a test body, so a second rig can find the file the first
// one left.
class ConfigCommands : public ::testing::Test {
 protected:
  ConfigDir dir;
};

TEST_F(ConfigCommands, ARejectedLineAtStartUpWaitsForAKeyBeforeTheMainScreen) {
  // The first line is good and the second is not. The good one still takes effect, as the frame
  // colour 0x01 at the end shows.
  dir.write("config.tst", "framecolor=1\r\ncolour=7\r\n");
  ConfigRig rig(dir);
  // No keys are queued, so start-up stops at its first wait, the pause after the rejected line.
  ASSERT_FALSE(rig.until([&] { startUp(rig.ctx); }));
  EXPECT_EQ(rig.text(1, 1, 64),
            "Загружается файл конфигурации config.tst ...ERROR IN CONFIG.KW: ")
      << rig.dump();
  // The message passes column 80, so this row begins in the middle of a word.
  EXPECT_TRUE(rig.shown().row(2).starts_with("ка не распознана.")) << rig.dump();
  EXPECT_TRUE(rig.shown().row(3).starts_with("Загружен файл кофигурации config.tst"));
  EXPECT_TRUE(rig.shown().row(4).starts_with("Для продолжения нажмите любую клавишу..."));
  EXPECT_EQ(rig.shown().ch(1, 25), ' ') << "no log window yet";
  EXPECT_EQ(rig.shown().ch(20, 11), ' ') << "no about window yet";

  rig.kit.backend.keys("Enter");
  // Start-up runs again from the beginning: it loads the file again, Enter answers the pause, and
  // it then stops at the about window.
  ASSERT_FALSE(rig.until([&] { startUp(rig.ctx); }));
  EXPECT_EQ(rig.shown().ch(20, 11), UpperLeft) << "start-up went on: " << rig.dump();
  EXPECT_EQ(rig.attr(1, 25), 0x01) << "the log window has the loaded frame colour";
}

TEST_F(ConfigCommands, AGoodFileAtStartUpGoesOnWithoutAPause) {
  // Written as text/background: 14/1 is 1 * 16 + 14 = 0x1E.
  dir.write("config.tst", "textbodycolor=14/1\r\n");
  ConfigRig rig(dir);
  ASSERT_FALSE(rig.until([&] { startUp(rig.ctx); }));
  EXPECT_EQ(rig.shown().ch(20, 11), UpperLeft) << rig.dump();
  EXPECT_EQ(rig.attr(40, 12), 0x1E) << "the about window's body in the loaded colour";
}

TEST_F(ConfigCommands, LoadFromTheMenuWithARejectedLineLeavesTheScreenAndSaysSo) {
  ConfigRig rig(dir);
  rig.start();
  // Written after start-up, so only the menu command meets these lines.
  dir.write("config.tst", "textbodycolor=14/1\r\ncolour=7\r\n");
  rig.loop(std::string(Menu42) + " Esc");
  EXPECT_TRUE(rig.logShows("Не получилось!")) << rig.dump();
  // The accepted first line would give 0x1E here, so 0x07 shows that nothing was repainted.
  EXPECT_EQ(rig.attr(40, 20), 0x07) << "the log window keeps its colours";
  EXPECT_EQ(rig.attr(1, 25), 0x07);
  EXPECT_EQ(rig.ctx.screen().currentAttr(), 0x07);
}

TEST_F(ConfigCommands, LoadFromTheMenuRepaintsTheLogWindowTheMenuAndTheTestingWindows) {
  ConfigRig rig(dir);
  rig.start();
  // Six different attributes, so a cell tells which setting painted it: 12/1 is 0x1C, 10/1 is
  // 0x1A, 11/3 is 0x3B and 15/4 is 0x4F.
  dir.write("config.tst",
            "textbodycolor=14/1\r\nframecolor=12/1\r\nheadercolor=10/1\r\n"
            "menubodycolor=11/3\r\nmenuselectcolor=15/4\r\nframemenu=13/5\r\n");
  rig.loop(std::string(Menu42));
  // The log window: every frame cell in framecolor, every inner cell in textbodycolor.
  for (int x = 1; x <= 80; ++x) EXPECT_EQ(rig.attr(x, 25), 0x1C) << x;
  for (int y = 5; y <= 24; ++y) {
    EXPECT_EQ(rig.attr(1, y), 0x1C) << y;
    EXPECT_EQ(rig.attr(80, y), 0x1C) << y;
    EXPECT_EQ(rig.attr(2, y), 0x1E) << y;
    EXPECT_EQ(rig.attr(79, y), 0x1E) << y;
  }
  // The menu is made again and stands on its first entry, in the new colours.
  EXPECT_EQ(rig.text(4, 2, 14), " Выбор тестов ") << rig.dump();
  EXPECT_EQ(rig.attr(4, 2), 0x4F) << "the selected entry";
  EXPECT_EQ(rig.attr(19, 2), 0x3B) << "the other entries";
  EXPECT_EQ(rig.ctx.screen().currentAttr(), 0x1E);
  // A testing window shown now has the new colours, and still no shadow and no growing.
  const auto before = rig.kit.clock.nowMs();
  rig.ctx.kit.windows.show(rig.ctx.windows.testing);
  rig.ctx.screen().flush();
  EXPECT_EQ(rig.kit.clock.nowMs(), before) << "it did not grow in steps";
  // This cell is to the right of the testing window and the next one is below it. A shadow would
  // change their attributes.
  EXPECT_EQ(rig.attr(80, 10), 0x1C) << "no shadow on the log window's frame";
  EXPECT_EQ(rig.attr(4, 22), 0x1E) << "no shadow under it";
  EXPECT_EQ(rig.attr(2, 2), 0x1C) << rig.dump();
  EXPECT_EQ(rig.attr(40, 10), 0x1E);
  EXPECT_EQ(rig.text(31, 2, 19), " Окно тестирования ");
  EXPECT_EQ(rig.attr(31, 2), 0x1A) << "its header";
}

TEST_F(ConfigCommands, SaveFromTheMenuWritesTheFileAndSaysSo) {
  ConfigRig rig(dir);
  rig.start();
  rig.ctx.settings.headercolor = 0x4E;
  rig.ctx.screen().moveCursor(1, 5);  // below the bar and the submenu
  rig.loop("Left Left Enter Down Down Enter");
  EXPECT_TRUE(rig.logShows("Конфигурация сохранена в файле config.tst")) << rig.dump();
  // Numbers are padded to two places, so 0x4E, text 14 on background 4, is saved as '14/ 4'.
  EXPECT_NE(dir.read("config.tst").find("HEADERCOLOR=14/ 4/ 0\r\n"), std::string::npos);
}

TEST_F(ConfigCommands, AColourChosenInTheDialogRepaintsTheScreen) {
  ConfigRig rig(dir);
  rig.start();
  // 413 "Оконные рамки": background up from 0 to 1 (over the wrap), text 7 up to 2.
  std::string keys = "Left Left Enter Enter Down Down Enter Up Up Up Up Up Up Up Right";
  // Up lowers a colour by one. Seven Ups took the background from 0 over 7 to 1, and these five
  // take the text from 7 to 2, so Enter stores 1 * 16 + 2 = 0x12.
  for (int i = 0; i < 5; ++i) keys += " Up";
  rig.loop(keys + " Enter");
  EXPECT_EQ(rig.ctx.settings.framecolor, 0x12);
  EXPECT_EQ(rig.attr(1, 25), 0x12) << rig.dump();
  EXPECT_EQ(rig.attr(40, 20), 0x07);
  EXPECT_EQ(rig.text(4, 2, 14), " Выбор тестов ") << "the menu is back on its first entry";
}

TEST_F(ConfigCommands, EscInTheDialogKeepsTheSlotButTheMenuIsStillMadeAgain) {
  ConfigRig rig(dir);
  rig.start();
  rig.loop("Left Left Enter Enter Down Down Enter Down Right Down Esc");
  EXPECT_EQ(rig.ctx.settings.framecolor, 0x07);
  EXPECT_EQ(rig.attr(1, 25), 0x07);
  // With the default colours 0x07 is the look of the selected entry.
  EXPECT_EQ(rig.attr(4, 2), 0x07) << "the first entry is selected again: " << rig.dump();
}

TEST_F(ConfigCommands, EditedNamesShowInTheOpenSubmenuAtOnce) {
  ConfigRig rig(dir);
  rig.start();
  rig.loopTyping("Right Right Enter Down Down Enter", "a.txt", "Enter");
  EXPECT_EQ(rig.text(34, 5, 18), "Файл: a.txt       ") << rig.dump();
  // Names are kept padded with spaces to 12 characters: five of 'a.txt' and seven spaces.
  EXPECT_EQ(rig.ctx.settings.resultsFileName, "a.txt       ");
  // The submenu is still open from the previous call, so Esc closes it before Right moves along
  // the bar.
  rig.loopTyping("Esc Right Enter End Up Enter", "my.cfg", "Enter");
  EXPECT_EQ(rig.text(53, 6, 18), "Файл: my.cfg      ") << rig.dump();
  rig.loopTyping("Enter", "b*.cfg", "Enter");
  EXPECT_EQ(rig.text(53, 6, 18), "Файл: my.cfg      ") << "a name with * changes nothing";
  rig.loopTyping("Esc Left Left Enter End Up Enter", "99", "Enter");
  EXPECT_EQ(rig.text(11, 7, 15), "N of random: 99") << rig.dump();
}

TEST_F(ConfigCommands, AfterAnEditorTheLibraryPromptStartsOnItsFirstCharacter) {
  ConfigRig rig(dir);
  rig.start();
  rig.loopTyping("Right Enter End Enter", "5", "Enter");
  EXPECT_EQ(rig.text(11, 8, 15), "Время (сек): 5 ") << rig.dump();
  rig.ctx.screen().setWindow(kit::FullScreen);
  // False is expected: the prompt is up and waits for a key.
  ASSERT_FALSE(rig.until([&] { rig.ctx.commands.run(11, rig.ctx); }));
  EXPECT_EQ(rig.text(5, 4, 7), "tst.bib") << rig.dump();
  // Column 5 is where 'tst.bib' begins, so the cursor is on its first character and not after the
  // name.
  EXPECT_EQ(rig.shown().shownCursor().x, 5);
  EXPECT_EQ(rig.shown().shownCursor().y, 4);
}

TEST_F(ConfigCommands, OnlyTheColoursSurviveARestart) {
  {
    ConfigRig rig(dir);
    auto& script = rig.kit.backend;
    script.keys("Esc Esc Right Enter End Up Enter").type("7").keys("Enter");
    script.keys("Esc Right Enter Down Down Enter").type("x.txt").keys("Enter");
    script.keys("Esc Right Enter Enter Enter Right Down Enter");  // 411: text colour 8
    script.keys("AltX").type("y");
    EXPECT_EQ(runProgram(rig.ctx).status, 0) << rig.dump();
    // An empty script shows that the steps used up the planned keys, with none left behind by an
    // early exit.
    EXPECT_TRUE(script.scriptEmpty());
    EXPECT_EQ(rig.ctx.settings.randomCount, 7);
    EXPECT_EQ(rig.ctx.settings.resultsFileName, "x.txt       ");
  }
  // The save item was not chosen in the script, so the program wrote the colours without it. The
  // first line is 24 characters with its CR LF.
  EXPECT_EQ(dir.read("config.tst").substr(0, 24), "TEXTBODYCOLOR= 8/ 0/ 0\r\n");
  ConfigRig again(dir);
  again.start();
  const config::Settings defaults;
  EXPECT_EQ(again.ctx.settings.textbodycolor, 0x08);
  EXPECT_EQ(again.ctx.settings.randomCount, 10);
  EXPECT_EQ(again.ctx.settings.randomCountText, defaults.randomCountText);
  EXPECT_EQ(again.ctx.settings.resultsFileName, defaults.resultsFileName);
  EXPECT_EQ(again.ctx.settings.resultsFileText, defaults.resultsFileText);
}

}  // namespace
}  // namespace shell
