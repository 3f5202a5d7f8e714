// The whole main menu as drawn: every bar entry, every submenu item at its
// row and column with its exact text, the bound defaults, and each level's
// frame corners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/main_menu.h"
#include "shell/startup.h"
#include "shell_rig.h"

namespace shell {
namespace {

using testing::ShellRig;

// Walks the main menu once with scripted keys and compares each drawn level with a table. One rig
// serves the whole walk: a step queues its keys, enters the menu again on the same tree and lets
// the script run dry, so the menu is left as it was while waiting. The next step starts from that
// state, which makes the order of the table's entries part of the test: moving or dropping one
// changes where the later keys lead.
struct Level {
  const char* name;
  const char* keys;  // from the level shown before
  int left, top, rightColumn;
  std::vector<std::string> items;  // item k on row top + k from column left + 2
};

const std::vector<Level> Levels{
    {"choose tests", "Enter", 1, 2, 23, {"Загрузка библиотеки", "Загрузка    теста"}},
    {"testing", "Right", 9, 2, 40,
     {"Начало  нового  тестирования", "Просмотр результатов старого",
      "Очистка перед вопросом:  Да", "Рандомизация вопросов: Нет", "N of random: 10",
      "Время (сек): 0"}},
    {"output", "Right", 32, 2, 54,
     {"Вывод на экран: Да ", "Вывод в файл: Нет", "Файл: tstout.txt  ", "Форма: добавление"}},
    {"configuration", "Right", 51, 2, 72,
     {"Установка цвета", "Загрузить из файла", "Сохранить в файле", "Файл: config.tst  ",
      "Очистить экран"}},
    {"colours", "Enter", 53, 4, 79,
     {"Обычный текст", "Выделенный текст", "Оконные рамки", "Заголовок окошек",
      "Рамка меню пользователя", "Темы меню пользователя", "Выделенная тема меню"}},
    {"leave", "Esc Right", 59, 2, 80, {"Выход из программы"}},
};

// Columns a text takes on the screen. A Cyrillic letter is two bytes in UTF-8 but one in code page
// 866, so " Выход " has 12 bytes and 7 columns; counting UTF-8 bytes would read past the item.
int width(const std::string& utf8) { return static_cast<int>(kit::cp866::fromUtf8(utf8).size()); }

TEST(MainMenu, EveryLevelIsDrawnWhereAndAsTheTreeSays) {
  ShellRig rig;
  prepareRun(rig.ctx);
  buildMainMenu(rig.ctx);
  kit::Byte key = 0;
  auto& menus = rig.kit.menus;
  // False is the wanted result: no key is queued yet, so the menu has been drawn and is still
  // waiting.
  ASSERT_FALSE(rig.until([&] { menus.choose(rig.ctx.mainMenu, key); }));

  // The bar: a band of framemenu on rows 1-3 without visible lines.
  const std::vector<std::pair<int, std::string>> bar{{4, " Выбор тестов "},
                                                     {19, " Тестирование "},
                                                     {35, " Вывод результатов "},
                                                     {56, " Конфигурация "},
                                                     {74, " Выход "}};
  for (const auto& [column, text] : bar) EXPECT_EQ(rig.shown(column, 2, width(text)), text);
  EXPECT_EQ(rig.shown(2, 1, 79), std::string(79, ' '));
  EXPECT_EQ(rig.attr(2, 1), 0x70);
  EXPECT_EQ(rig.attr(2, 3), 0x70);
  EXPECT_NE(rig.attr(1, 2), 0x70) << "the bar's corner is at column 2";
  EXPECT_EQ(rig.attr(4, 2), 0x07) << "the current entry in menuselectcolor";
  EXPECT_EQ(rig.attr(19, 2), 0x70) << "other entries in menubodycolor";

  for (const Level& level : Levels) {
    SCOPED_TRACE(level.name);
    rig.backend.keys(level.keys);
    ASSERT_FALSE(rig.until([&] { menus.choose(rig.ctx.mainMenu, key); }));
    // The frame takes one row above and one below the items: two items under top 2 fill rows 3 and
    // 4, which puts the bottom corners on row 5.
    const int bottom = level.top + static_cast<int>(level.items.size()) + 1;
    EXPECT_EQ(rig.shown(level.left, level.top, 1), "╔") << rig.dump();
    EXPECT_EQ(rig.shown(level.rightColumn, level.top, 1), "╗");
    EXPECT_EQ(rig.shown(level.left, bottom, 1), "╚");
    EXPECT_EQ(rig.shown(level.rightColumn, bottom, 1), "╝");
    EXPECT_EQ(rig.attr(level.left, level.top), 0x70) << "frame in framemenu";
    for (std::size_t k = 0; k < level.items.size(); ++k) {
      const std::string& text = level.items[k];
      const int row = level.top + 1 + static_cast<int>(k);
      EXPECT_EQ(rig.shown(level.left + 2, row, width(text)), text);
      // A level opens with its first item selected, so only k = 0 has the selection colour.
      EXPECT_EQ(rig.attr(level.left + 2, row), k == 0 ? 0x07 : 0x70) << text;
    }
  }
}

}  // namespace
}  // namespace shell
