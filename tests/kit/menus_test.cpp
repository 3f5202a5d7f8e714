// Pull-down menus as the user sees them: the levels' cells, the keys that
// move and end a choice, and the screen given back when levels close.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"

namespace kit {
namespace {

using namespace kit::literals;
using headless::HeadlessKit;
using headless::ScriptExhausted;

constexpr MenuColours Colours{0x1F, 0x1E, 0x17, 0x70, 0x1C, 0x13};
constexpr FrameChars BarFrame{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// A bar at (2, 1):
//   " Файл " (1)   -> at (1, 2): "Открыть" 11, "Сохранить как" 12 (select "С"),
//                               "Цвет" 13 -> at (10, 5): "Красный" 131, "Синий" 132
//   " Правка " (2) -> at (9, 2): "Вырезать" 21, bound item 22
//   " Выход " (3), no submenu
class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int y = 1; y <= ScreenHeight; ++y) screen().writeAt(Text(ScreenWidth, '.'), y, 1, 7);
    screen().moveCursorScreen(40, 20);
    before = screen().cells();
    MenuExitKeys exits;
    for (const int k : {129, 159, 173, 174}) exits.set(k);
    menu = menus().create(exits);
    auto& m = menus();
    m.levelBegin(menu, 2, 1, 0, MenuOrientation::Horizontal, BarFrame, Colours, "");
    m.itemAdd(menu, " Файл "_866, 2, 0, 1, "");
    m.levelBegin(menu, 1, 2, 0, MenuOrientation::Vertical, DoubleFrame, Colours, "");
    m.itemAdd(menu, "Открыть"_866, 1, 0, 11, "");
    m.itemAdd(menu, "Сохранить как"_866, 2, 1, 12, "");
    m.itemAdd(menu, "Цвет"_866, 3, 0, 13, "");
    m.levelBegin(menu, 10, 5, 0, MenuOrientation::Vertical, DoubleFrame, Colours, "");
    m.itemAdd(menu, "Красный"_866, 1, 0, 131, "");
    m.itemAdd(menu, "Синий"_866, 2, 0, 132, "");
    m.levelEnd(menu);
    m.levelEnd(menu);
    m.itemAdd(menu, " Правка "_866, 10, 0, 2, "");
    m.levelBegin(menu, 9, 2, 0, MenuOrientation::Vertical, DoubleFrame, Colours, "");
    m.itemAdd(menu, "Вырезать"_866, 1, 0, 21, "");
    m.itemAddBound(menu, &bound, 2, 0, 22, nullptr);
    m.levelEnd(menu);
    m.itemAdd(menu, " Выход "_866, 20, 0, 3, "");
    m.levelEnd(menu);
    m.reset(menu);
  }

  Screen& screen() { return hk.screen(); }
  Menus& menus() { return hk.kit.menus; }
  std::string shown(int x, int y, int n) const { return hk.backend.text(x, y, n); }
  Byte shownAttr(int x, int y) const { return hk.backend.attr(x, y); }

  // Runs a choice on the script; false when the script ran out first.
  bool choose(const std::string& keys) {
    hk.backend.keys(keys);
    try {
      code = menus().choose(menu, key);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  HeadlessKit hk;
  Text bound = "Режим: Да"_866;
  CellBuffer before{};
  MenuHandle menu = NoMenu;
  MenuCode code = -1;
  Byte key = 0xFF;
};

TEST_F(MenuTest, BarShowsItsItemsInAFrameBand) {
  ASSERT_FALSE(choose(""));
  // Item text on row top + 1 from column left + position.
  EXPECT_EQ(shown(4, 2, 6), " Файл ");
  EXPECT_EQ(shown(12, 2, 8), " Правка ");
  EXPECT_EQ(shown(22, 2, 7), " Выход ");
  EXPECT_EQ(shownAttr(4, 2), Colours.selected);
  EXPECT_EQ(shownAttr(12, 2), Colours.item);
  // Rows top and top + 2 are the band of frame characters 255.
  for (const int y : {1, 3}) {
    EXPECT_EQ(hk.backend.ch(2, y), 0xFF);
    EXPECT_EQ(shownAttr(2, y), Colours.frame);
    EXPECT_EQ(shownAttr(28, y), Colours.frame);
  }
  EXPECT_EQ(hk.backend.ch(30, 2), '.') << "the bar ends after its last item";
  EXPECT_FALSE(hk.backend.shownCursor().visible);
}

TEST_F(MenuTest, FramedVerticalLevelGeometry) {
  ASSERT_FALSE(choose("Enter"));
  // Frame corner at (1, 2); width 13 = "Сохранить как" => columns 1..17.
  EXPECT_EQ(shown(1, 2, 17), "╔═══════════════╗");
  EXPECT_EQ(shown(1, 3, 17), "║ Открыть       ║");
  EXPECT_EQ(shown(1, 4, 17), "║ Сохранить как ║");
  EXPECT_EQ(shown(1, 5, 17), "║ Цвет          ║");
  EXPECT_EQ(shown(1, 6, 17), "╚═══════════════╝");
  EXPECT_EQ(shown(18, 4, 1), ".");
  EXPECT_EQ(shown(1, 7, 1), ".");
  for (int x = 2; x <= 16; ++x) EXPECT_EQ(shownAttr(x, 3), Colours.selected) << x;
  EXPECT_EQ(shownAttr(1, 3), Colours.frame);
  EXPECT_EQ(shownAttr(3, 4), Colours.selectChar) << "select character of item 2";
  EXPECT_EQ(shownAttr(4, 4), Colours.item);
  // The submenu's top line covers the bar's item row; the rest of the bar stays.
  EXPECT_EQ(shown(18, 2, 2), "а ");
  EXPECT_EQ(shownAttr(18, 2), Colours.item);
}

TEST_F(MenuTest, BoundItemShowsTheCurrentString) {
  bound = "Режим: Нет"_866;  // longer than at build time: cut to the level's width
  ASSERT_TRUE(choose("Right Enter Down Enter"));
  EXPECT_EQ(code, 22);
  EXPECT_EQ(shown(9, 4, 13), "║ Режим: Не ║");
  bound = "Режим: Да"_866;
  ASSERT_FALSE(choose(""));  // still shown: redrawn with the new string
  EXPECT_EQ(shown(9, 4, 13), "║ Режим: Да ║");
}

struct ChoiceCase {
  const char* keys;
  MenuCode code;
  int key;
};

TEST_F(MenuTest, KeysMoveWithinAndAcrossLevels) {
  const std::vector<ChoiceCase> cases{
      {"Enter Enter", 11, 13},
      {"Enter Down Enter", 12, 13},
      {"Enter Up Up Enter", 12, 13},        // wraps from the first item to the last
      {"Down Enter", 11, 13},               // Down on the bar opens the submenu
      {"Up Down Enter", 12, 13},
      {"Right Enter Enter", 21, 13},
      {"Enter Right Enter", 21, 13},        // into the neighbouring entry's submenu
      {"Enter Right Left Down Enter", 12, 13},
      {"Enter Left Enter", 3, 13},          // wraps to the last bar entry, a leaf
      {"End Enter", 3, 13},
      {"End Home Enter Enter", 11, 13},
      {"Enter End Enter Enter", 131, 13},   // Enter on an item with a submenu opens it
      {"Enter End Enter End Enter", 132, 13},
      {"Enter End Enter End Home Enter", 131, 13},
      {"Enter End Enter Right Enter", 21, 13},  // across the bar from two levels down
      {"Enter Esc Right Esc", 2, 27},       // Esc closes the submenu, then ends at the bar
      {"Enter End Enter Esc Esc Esc", 1, 27},
  };
  for (const auto& c : cases) {
    menus().erase(menu, true);
    ASSERT_TRUE(choose(c.keys)) << c.keys;
    EXPECT_EQ(code, c.code) << c.keys;
    EXPECT_EQ(key, c.key) << c.keys;
  }
}

TEST_F(MenuTest, SelectCharacterChoosesItsItem) {
  hk.backend.type("x");  // no bar entry has a select character
  hk.backend.key(key::Enter).type("с");  // either case of "С"
  ASSERT_TRUE(choose(""));
  EXPECT_EQ(code, 12);
  EXPECT_EQ(key, 13);
}

TEST_F(MenuTest, EveryExitKeyReturnsTheDeepestCurrentItem) {
  const std::vector<std::pair<const char*, int>> exits{
      {"AltX", 173}, {"AltC", 174}, {"AltS", 159}, {"AltEsc", 129}};
  for (const auto& [name, menuKey] : exits) {
    menus().erase(menu, true);
    ASSERT_TRUE(choose(std::string("Enter End Enter Down ") + name)) << name;
    EXPECT_EQ(code, 132) << name;
    EXPECT_EQ(key, menuKey) << name;
  }
  for (const char* letter : {"Б", "Я", "н", "о"}) {
    menus().erase(menu, true);
    hk.backend.keys("Right");
    hk.backend.type(letter);
    ASSERT_TRUE(choose("")) << letter;
    EXPECT_EQ(code, 2) << letter;
    EXPECT_EQ(key, static_cast<Byte>(cp866::fromUtf8(letter)[0])) << letter;
  }
}

TEST_F(MenuTest, MenuKeyOfKeysWithAndWithoutCharacter) {
  EXPECT_EQ(menuKeyOf(key::AltX), 173);
  EXPECT_EQ(menuKeyOf(makeKey(0, 173)), 173);
  EXPECT_EQ(menuKeyOf(key::Enter), 13);
  EXPECT_EQ(menuKeyOf(key::Esc), 27);
  EXPECT_EQ(menuKeyOf(key::AltEsc), 129);
}

TEST_F(MenuTest, MenuStaysShownAndCursorComesBack) {
  screen().cursorNormal();
  ASSERT_TRUE(choose("Enter Down Enter"));
  EXPECT_TRUE(menus().isShown(menu));
  EXPECT_EQ(screen().cursorScreenColumn(), 40);
  EXPECT_EQ(screen().cursorScreenRow(), 20);
  EXPECT_EQ(screen().cursorShape(), CursorShape::Normal);
  // The next choice goes on in the open submenu.
  ASSERT_TRUE(choose("Down Enter Enter"));
  EXPECT_EQ(code, 131);
}

TEST_F(MenuTest, ClosingLevelsGivesTheScreenBack) {
  ASSERT_FALSE(choose("Enter End Enter Esc"));
  EXPECT_EQ(shown(1, 5, 17), "║ Цвет          ║") << "the Файл level is still open";
  EXPECT_EQ(shown(11, 7, 10), "..........") << "under the closed colour level";
  EXPECT_EQ(shown(18, 6, 3), "...");
  menus().erase(menu, false);
  EXPECT_FALSE(menus().isShown(menu));
  EXPECT_EQ(screen().cells(), before);
}

TEST_F(MenuTest, EraseKeepsOrResetsTheCurrentItems) {
  ASSERT_TRUE(choose("Right Enter Down Enter"));
  EXPECT_EQ(code, 22);
  menus().erase(menu, false);
  // Only the bar comes back, on its current entry; the submenu opens on its last item.
  ASSERT_FALSE(choose(""));
  EXPECT_EQ(shownAttr(12, 2), Colours.selected);
  EXPECT_EQ(shown(9, 4, 1), ".");
  ASSERT_TRUE(choose("Enter Enter"));
  EXPECT_EQ(code, 22);
  menus().erase(menu, true);
  EXPECT_EQ(screen().cells(), before);
  ASSERT_TRUE(choose("Enter Enter"));
  EXPECT_EQ(code, 11);
}

TEST_F(MenuTest, DestroyErasesAShownMenu) {
  ASSERT_TRUE(choose("Enter Down Enter"));
  menus().destroy(menu);
  EXPECT_EQ(screen().cells(), before);
  EXPECT_FALSE(menus().isShown(menu));
  ASSERT_TRUE(choose("Enter"));  // a destroyed handle does nothing
  EXPECT_EQ(code, 0);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(hk.backend.scriptLeft(), 1u);
}

TEST(MenuFailure, RefusedMemoryWhileBuildingDisablesTheMenus) {
  HeadlessKit hk;
  Menus& menus = hk.kit.menus;
  const MenuHandle m = menus.create({});
  menus.levelBegin(m, 1, 1, 0, MenuOrientation::Vertical, DoubleFrame, Colours, "");
  hk.memory.largest = 0;
  menus.itemAdd(m, "A", 1, 0, 7, "");
  EXPECT_TRUE(menus.failed());
  hk.memory.largest = 1 << 20;
  const CellBuffer before = hk.screen().cells();
  hk.backend.keys("Enter");
  Byte key = 0xFF;
  EXPECT_EQ(menus.choose(m, key), 0);
  EXPECT_EQ(key, 0);
  EXPECT_EQ(hk.screen().cells(), before);
  EXPECT_EQ(hk.backend.scriptLeft(), 1u);
  EXPECT_EQ(menus.create({}), NoMenu);
}

TEST(MenuFailure, ARefusedSubmenuTakesItsItemsAndItsEndWithItAndTheLevelAroundGoesOn) {
  HeadlessKit hk;
  Menus& menus = hk.kit.menus;
  const MenuHandle m = menus.create({});
  menus.levelBegin(m, 1, 1, 0, MenuOrientation::Vertical, DoubleFrame, Colours, "");
  menus.itemAdd(m, "A", 1, 0, 1, "");
  menus.levelBegin(m, 30, 10, 0, MenuOrientation::Vertical, DoubleFrame, Colours, "");
  menus.itemAdd(m, "A1", 1, 0, 11, "");
  menus.levelEnd(m);
  // A second submenu for A: refused, as is everything inside it.
  menus.levelBegin(m, 40, 10, 0, MenuOrientation::Vertical, DoubleFrame, Colours, "");
  menus.itemAdd(m, "X", 2, 0, 9, "");
  menus.levelBegin(m, 50, 10, 0, MenuOrientation::Vertical, DoubleFrame, Colours, "");
  menus.levelEnd(m);
  menus.levelEnd(m);
  menus.itemAdd(m, "B", 2, 0, 2, "");
  menus.levelEnd(m);
  hk.backend.keys("Down");
  Byte key = 0xFF;
  EXPECT_THROW(menus.choose(m, key), ScriptExhausted);
  EXPECT_EQ(hk.backend.text(1, 2, 5), "║ A ║");
  EXPECT_EQ(hk.backend.text(1, 3, 5), "║ B ║");
  EXPECT_EQ(hk.backend.text(1, 4, 5), "╚═══╝");
  EXPECT_EQ(hk.backend.attr(3, 3), Colours.selected);
  EXPECT_FALSE(menus.failed());
}

TEST(MenuFailure, RefusedSaveUnderASubmenuTakesTheMenuOff) {
  HeadlessKit hk;
  Menus& menus = hk.kit.menus;
  const MenuHandle m = menus.create({});
  menus.levelBegin(m, 1, 1, 0, MenuOrientation::Vertical, DoubleFrame, Colours, "");
  menus.itemAdd(m, "Item", 1, 0, 1, "");
  menus.levelBegin(m, 30, 10, 0, MenuOrientation::Vertical, DoubleFrame, Colours, "");
  menus.itemAdd(m, "Submenu item", 1, 0, 11, "");
  menus.levelEnd(m);
  menus.levelEnd(m);
  const CellBuffer before = hk.screen().cells();
  // Room for the top level's 3 x 8 cells only.
  hk.memory.largest = hk.memory.free = 3 * 8 * 2;
  hk.backend.keys("Enter");
  Byte key = 0xFF;
  EXPECT_EQ(menus.choose(m, key), 0);
  EXPECT_EQ(key, 0);
  EXPECT_TRUE(menus.failed());
  EXPECT_EQ(hk.screen().cells(), before);
}

}  // namespace
}  // namespace kit
