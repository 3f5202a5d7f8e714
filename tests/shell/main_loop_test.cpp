// The main loop: every key that ends a menu choice, the items that keep the
// menu open, Esc on the bar and the exit keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/main_loop.h"
#include "shell/menu_codes.h"
#include "shell/startup.h"
#include "shell_rig.h"

namespace shell {
namespace {

using namespace kit::literals;
using testing::ShellRig;

// Keys are played into mainLoop on a started-up rig, and the tests check the screen left behind
// and the commands that ran. The fixture puts a recorder in place of the command for code 11, runs
// start-up to its end and writes one known line to the log. loop() stops when the keys run out, so
// a test can call it again and continue from the menu as it stands. MenuOnEnter builds on the same
// set-up to run one menu path per case.
const char* const Question = "Вы хотите уйти? ";

// Started up to the main loop, with one line in the log and a recording
// command on code 11.
class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before start-up, which runs code 11 itself. The recorder asks for no key, so a single
    // Esc is enough below.
    rig.ctx.commands.set(code::OpenLibrary, [this](AppContext& ctx) {
      menuShownWhenRun.push_back(ctx.kit.menus.isShown(ctx.mainMenu));
    });
    rig.backend.keys("Esc");  // the about window; then code 11 runs once
    ASSERT_TRUE(rig.until([&] { startUp(rig.ctx); }));
    // Drops the run made by start-up, so the list holds only what the test's own keys cause.
    menuShownWhenRun.clear();
    rig.kit.screen.moveCursor(1, 5);  // below the bar and the first submenu
    rig.ctx.log().writeLine("Строка журнала"_866);
  }

  // Runs the loop on the keys until they run out; false if it ended instead.
  bool loop(const std::string& keys) {
    rig.backend.keys(keys);
    return !rig.until([&] { mainLoop(rig.ctx); });
  }
  // Takes a key value instead of a name, for keys that come from a list of constants.
  void loopKey(kit::KeyWord k) {
    rig.backend.key(k);
    rig.until([&] { mainLoop(rig.ctx); });
  }
  // Row 5 inside the log window is screen row 6, because the frame takes the first row.
  bool logLineShown() const { return rig.row(6).starts_with("│Строка журнала"); }
  bool barShown() const { return rig.shown(4, 2, 14) == " Выбор тестов "; }
  // The default is the row after the log line; a second question lands one row lower.
  bool questionAsked(int row = 7) const {
    return rig.row(row).starts_with(std::string("│") + Question);
  }

  ShellRig rig;
  std::vector<bool> menuShownWhenRun;
};

TEST_F(MainLoop, EnterErasesTheMenuBeforeTheCommandRuns) {
  ASSERT_TRUE(loop("Enter Enter"));  // bar entry 1, then "Загрузка библиотеки"
  // A single false means the command ran exactly once, with the menu already gone.
  EXPECT_EQ(menuShownWhenRun, std::vector<bool>{false});
  EXPECT_TRUE(barShown()) << "the next choice shows the bar again";
  EXPECT_EQ(rig.shown(3, 3, 19), std::string(19, ' ')) << "without the submenu";
}

TEST_F(MainLoop, KeepOpenItemsLeaveTheSubmenuOpenWithTheNewText) {
  struct Case {
    const char* keys;
    int row, column;
    const char* text;
  };
  // The order matters, as each case starts from the menu the one before left open. The second
  // needs only Enter to switch the same item back, and the fourth uses Left to move to the
  // neighbouring submenu.
  const Case cases[] = {
      {"Right Right Enter Enter", 3, 34, "Вывод на экран: Нет"},
      {"Enter", 3, 34, "Вывод на экран: Да "},
      {"Down Enter", 4, 34, "Вывод в файл: Да "},
      {"Down Down Enter", 6, 34, "Форма: перезапись"},
      {"Left Down Down Enter", 5, 11, "Очистка перед вопросом: Нет"},
      {"Down Enter", 6, 11, "Рандомизация вопросов:  Да"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_TRUE(loop(c.keys));
    // Counted in CP866, where a character is one byte and one cell; 'Вывод в файл: Да ' is 17
    // cells but 29 bytes in UTF-8. The trailing space proves that the longer 'Нет' was fully
    // overwritten.
    EXPECT_EQ(rig.shown(c.column, c.row, static_cast<int>(kit::cp866::fromUtf8(c.text).size())),
              c.text)
        << rig.dump();
  }
  // Switched off and on again by the first two cases; the four settings below were each switched
  // once.
  EXPECT_EQ(rig.ctx.settings.screenOutput, 1);
  EXPECT_EQ(rig.ctx.settings.fileOutput, 1);
  EXPECT_EQ(rig.ctx.settings.appendResults, 0);
  EXPECT_EQ(rig.ctx.settings.clearBeforeQuestion, 0);
  EXPECT_EQ(rig.ctx.settings.randomiseQuestions, 1);
}

// Enter on each item: whether its submenu is still on the screen when its
// command runs. Only the nine codes whose item shows a setting keep it.
struct ItemCase {
  const char* keys;  // from a fresh start, on the bar's first entry
  kit::MenuCode code;
  int left, top;  // the submenu's frame corner
  bool keepsOpen;
};

class MenuOnEnter : public MainLoop, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(MenuOnEnter, OnlyTheSettingItemsKeepTheirSubmenuOpen) {
  const ItemCase& c = GetParam();
  // A list and not a flag, so the check also fails if the command never ran or ran twice.
  std::vector<bool> frameShown;
  rig.ctx.commands.set(c.code, [&](AppContext& ctx) {
    // The corner is read inside the command, since the next menu choice may redraw the screen
    // before the loop stops. It is compared as a CP866 byte.
    frameShown.push_back(ctx.screen().readAt(1, c.top, c.left) == "\xC9");  // ╔
  });
  ASSERT_TRUE(loop(c.keys));
  EXPECT_EQ(frameShown, std::vector<bool>{c.keepsOpen}) << rig.dump();
}

// Codes 23 to 26, 31 to 34 and 44 are the nine that stay open. Code 417 is in a nested submenu, so
// its corner is on row 4. The code makes each test name unique.
INSTANTIATE_TEST_SUITE_P(
    Items, MenuOnEnter,
    ::testing::Values(ItemCase{"Enter Down Enter", 12, 1, 2, false},
                      ItemCase{"Right Enter Enter", 21, 9, 2, false},
                      ItemCase{"Right Enter Down Enter", 22, 9, 2, false},
                      ItemCase{"Right Enter Down Down Enter", 23, 9, 2, true},
                      ItemCase{"Right Enter Down Down Down Enter", 24, 9, 2, true},
                      ItemCase{"Right Enter End Up Enter", 25, 9, 2, true},
                      ItemCase{"Right Enter End Enter", 26, 9, 2, true},
                      ItemCase{"Right Right Enter Enter", 31, 32, 2, true},
                      ItemCase{"Right Right Enter Down Enter", 32, 32, 2, true},
                      ItemCase{"Right Right Enter Down Down Enter", 33, 32, 2, true},
                      ItemCase{"Right Right Enter End Enter", 34, 32, 2, true},
                      ItemCase{"Left Left Enter Enter End Enter", 417, 53, 4, false},
                      ItemCase{"Left Left Enter Down Enter", 42, 51, 2, false},
                      ItemCase{"Left Left Enter Down Down Enter", 43, 51, 2, false},
                      ItemCase{"Left Left Enter End Up Enter", 44, 51, 2, true},
                      ItemCase{"Left Left Enter End Enter", 45, 51, 2, false}),
    [](const auto& item) { return "Code" + std::to_string(item.param.code); });

TEST_F(MainLoop, EscOnTheBarDoesNothingAndTheMenuStays) {
  ASSERT_TRUE(loop("Right Esc"));
  EXPECT_TRUE(menuShownWhenRun.empty());
  EXPECT_TRUE(barShown());
  EXPECT_EQ(rig.attr(19, 2), 0x07) << "still on the second entry";
  EXPECT_TRUE(logLineShown());
}

TEST_F(MainLoop, AboutKeyShowsTheAboutWindowOverTheOpenMenu) {
  ASSERT_TRUE(loop("Enter AltEsc"));
  // The script ends while the about window waits for a key, so the window is still up to be
  // checked.
  EXPECT_EQ(rig.shown(20, 11, 1), "╒") << rig.dump();
  EXPECT_EQ(rig.shown(3, 3, 19), "Загрузка библиотеки") << "the submenu stays under it";
}

TEST_F(MainLoop, TheKeyThatClosesTheAboutWindowDoesNothingMore) {
  ASSERT_TRUE(loop("Enter AltEsc Enter"));
  EXPECT_EQ(rig.shown(20, 11, 1), " ") << rig.dump();
  // The highlighted item has code 11, so passing Enter on to the menu would have added a run here.
  EXPECT_TRUE(menuShownWhenRun.empty()) << "Enter did not choose the item";
  EXPECT_EQ(rig.shown(3, 3, 19), "Загрузка библиотеки");
  EXPECT_TRUE(logLineShown());
}

TEST_F(MainLoop, AltSAndAltCEraseTheMenuAndClearTheLog) {
  for (const kit::KeyWord k : {kit::key::AltS, kit::key::AltC}) {
    SCOPED_TRACE(k);
    // Written again in each round, because the previous key cleared the log.
    rig.ctx.log().writeLine("Строка журнала"_866);
    ASSERT_TRUE(loop("Enter"));
    ASSERT_EQ(rig.shown(3, 3, 19), "Загрузка библиотеки");
    loopKey(k);
    const std::string empty = "│" + std::string(78, ' ') + "│";
    // Checked from row 4 down, as the bar is back on the screen above.
    for (int y = 4; y <= 24; ++y) EXPECT_EQ(rig.row(y), empty) << y << rig.dump();
    EXPECT_TRUE(barShown()) << "the menu comes back at the next choice";
    EXPECT_EQ(rig.kit.screen.cursorScreenRow(), 2);
    EXPECT_EQ(rig.kit.screen.cursorScreenColumn(), 2);
  }
}

TEST_F(MainLoop, AltXWithAColourItemHighlightedAsksToLeave) {
  // " Конфигурация ", "Установка цвета", "Выделенный текст"
  ASSERT_TRUE(loop("Left Left Enter Enter Down AltX"));
  EXPECT_TRUE(questionAsked()) << rig.dump();
  // The question starts in column 2 and has 16 characters, so the answers begin in column 18.
  EXPECT_EQ(rig.shown(18, 7, 6), "Yes No");
  // No is the default answer, which is why a plain Enter counts as No in a later test.
  EXPECT_EQ(rig.attr(21, 7), 0x70) << "\" No\" highlighted";
  EXPECT_FALSE(rig.kit.menus.isShown(rig.ctx.mainMenu));
}

TEST_F(MainLoop, AnExitKeyOnTheExitItemActsThenAsksToLeave) {
  ASSERT_TRUE(loop("Left Enter AltS"));  // " Выход ", "Выход из программы"
  // On row 2 and not row 7: the key cleared the log and sent the cursor home before the question
  // was written.
  EXPECT_EQ(rig.shown(2, 2, 22), std::string(Question) + "Yes No") << "log cleared first";
  EXPECT_EQ(rig.row(6), "│" + std::string(78, ' ') + "│") << rig.dump();
}

TEST_F(MainLoop, NoOrEscAtTheQuestionGoesBackToTheBarWithTheQuestionInTheLog) {
  ASSERT_TRUE(loop("AltX Enter"));
  EXPECT_TRUE(questionAsked()) << rig.dump();
  EXPECT_TRUE(barShown());
  // The six cells of 'Yes No' are blank again, while the question stays as a log line.
  EXPECT_EQ(rig.shown(2, 7, 22), std::string(Question) + "      ") << "the dialog has gone";
  ASSERT_TRUE(loop("AltX Esc"));
  EXPECT_TRUE(questionAsked(8)) << "the next question on the next row: " << rig.dump();
  EXPECT_EQ(rig.kit.screen.cursorScreenRow(), 9);
  EXPECT_EQ(rig.kit.screen.cursorScreenColumn(), 2);
}

TEST_F(MainLoop, YesEndsTheLoop) {
  rig.backend.key(kit::key::AltX).type("y");
  // True here means that mainLoop returned, where the other tests expect it to be still waiting.
  EXPECT_TRUE(rig.until([&] { mainLoop(rig.ctx); }));
}

}  // namespace
}  // namespace shell
