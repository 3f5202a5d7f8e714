/*
 * Builds the main menu from constant tables. buildMainMenu creates an empty menu with its exit
 * keys, then MenuBuilder walks the bar, adding each entry and directly after it the level that
 * holds its submenu; the colour level is nested the same way under its own item. Codes attached to
 * the items are what the main loop later dispatches. Fixed texts are converted while building,
 * whereas bound texts refer to strings in Settings.
 */
#include "shell/main_menu.h"

#include <span>
#include <string_view>
#include <variant>

#include "kit/cp866.h"
#include "shell/menu_codes.h"

namespace shell {

namespace {

using config::Settings;

// An item shows either a fixed text or a Settings string.
struct Item {
  // A string_view is a fixed UTF-8 text; a member pointer names the Settings string to show, which
  // lets the table stay constexpr without a Settings object.
  std::variant<std::string_view, kit::Text Settings::*> text;
  // Counts along the level: 1, 2, 3 down a submenu, but 2, 17, 33 and so on across the bar, where
  // the gaps must leave room for the titles.
  int position;
  kit::MenuCode code;
};

struct Submenu {
  int left, top;
  // Only a view: the items must be arrays of static lifetime, as those below are.
  std::span<const Item> items;
};

constexpr kit::FrameChars BarFrame{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

constexpr Item ChooseTestsItems[] = {
    {"Загрузка библиотеки", 1, code::OpenLibrary},
    {"Загрузка    теста", 2, code::ChooseTest},
};
constexpr Item TestingItems[] = {
    {"Начало  нового  тестирования", 1, code::RunTest},
    {"Просмотр результатов старого", 2, code::ViewResults},
    {&Settings::clearBeforeQuestionText, 3, code::ClearBeforeQuestion},
    {&Settings::randomiseQuestionsText, 4, code::RandomiseQuestions},
    {&Settings::randomCountText, 5, code::RandomCount},
    {&Settings::timeLimitText, 6, code::TimeLimit},
};
constexpr Item OutputItems[] = {
    {&Settings::screenOutputText, 1, code::ScreenOutput},
    {&Settings::fileOutputText, 2, code::FileOutput},
    {&Settings::resultsFileText, 3, code::ResultsFile},
    {&Settings::appendResultsText, 4, code::AppendResults},
};
constexpr Item ConfigurationItems[] = {
    {"Установка цвета", 1, code::Colours},
    {"Загрузить из файла", 2, code::LoadConfig},
    {"Сохранить в файле", 3, code::SaveConfig},
    {&Settings::configFileText, 4, code::ConfigFile},
    {"Очистить экран", 5, code::ClearLog},
};
constexpr Item LeaveItems[] = {
    {"Выход из программы", 1, code::Exit},
};

struct BarEntry {
  Item item;
  Submenu submenu;
};

constexpr BarEntry Bar[] = {
    {{" Выбор тестов ", 2, code::ChooseTests}, {1, 2, ChooseTestsItems}},
    {{" Тестирование ", 17, code::Testing}, {9, 2, TestingItems}},
    {{" Вывод результатов ", 33, code::Output}, {32, 2, OutputItems}},
    {{" Конфигурация ", 54, code::Configuration}, {51, 2, ConfigurationItems}},
    {{" Выход ", 72, code::Leave}, {59, 2, LeaveItems}},
};
// The colour submenu's corner; its items are the colour slots in order.
constexpr int ColourLeft = 53, ColourTop = 4;

// Works on one menu through calls that depend on their order: each levelBegin needs its levelEnd,
// and a nested level is opened straight after the item it belongs to.
class MenuBuilder {
 public:
  MenuBuilder(AppContext& ctx, kit::MenuHandle menu, const kit::MenuColours& colours)
      : ctx_(ctx), menus_(ctx.kit.menus), menu_(menu), colours_(colours) {}

  void add(const Item& item) {
    if (const auto* fixed = std::get_if<std::string_view>(&item.text)) {
      menus_.itemAdd(menu_, kit::cp866::fromUtf8(*fixed), item.position, 0, item.code, "");
    } else {
      // Must be a reference: the menu is given the address of the Settings string itself, so
      // ctx.settings has to stay in place while the menu exists. The address of a local copy would
      // dangle.
      const kit::Text& bound = ctx_.settings.*std::get<kit::Text Settings::*>(item.text);
      menus_.itemAddBound(menu_, &bound, item.position, 0, item.code, nullptr);
    }
  }

  void submenu(const Submenu& sub) {
    menus_.levelBegin(menu_, sub.left, sub.top, 0, kit::MenuOrientation::Vertical,
                      kit::DoubleFrame, colours_, "");
    for (const Item& item : sub.items) {
      add(item);
      // Has to come before the next item is added, so that the colour level follows the Colours
      // item and no other.
      if (item.code == code::Colours) colourSubmenu();
    }
    menus_.levelEnd(menu_);
  }

  void colourSubmenu() {
    menus_.levelBegin(menu_, ColourLeft, ColourTop, 0, kit::MenuOrientation::Vertical,
                      kit::DoubleFrame, colours_, "");
    for (int slot = 1; slot <= config::ColourSlotCount; ++slot) {
      // The inverse of the sum in chooseColour: slot 3 gets code 413, and 413 - 411 + 1 is 3
      // again. The slot count must agree with LastColour, or items and commands no longer match.
      menus_.itemAdd(menu_, config::colourItemText(slot), slot, 0, code::FirstColour + slot - 1, "");
    }
    menus_.levelEnd(menu_);
  }

  void bar() {
    menus_.levelBegin(menu_, 2, 1, 0, kit::MenuOrientation::Horizontal, BarFrame, colours_, "");
    for (const BarEntry& entry : Bar) {
      add(entry.item);
      submenu(entry.submenu);
    }
    menus_.levelEnd(menu_);
  }

 private:
  AppContext& ctx_;
  kit::Menus& menus_;
  kit::MenuHandle menu_;
  kit::MenuColours colours_;
};

// The values are positional and taken at build time, so a change of colour in Settings needs a
// rebuilt menu.
kit::MenuColours menuColours(const Settings& s) {
  return {s.framemenu,      s.headercolor,   s.menubodycolor,
          s.menuselectcolor, s.textbodycolor, s.textbodycolor};
}

}  // namespace

void buildMainMenu(AppContext& ctx) {
  // These are the extra keys that actOnKey in the main loop handles; a new shell key must be added
  // in both places.
  kit::MenuExitKeys exits;
  for (const kit::Byte k : {menukey::About, menukey::AltS, menukey::AltX, menukey::AltC}) {
    exits.set(k);
  }
  // Overwrites the stored handle without destroying an earlier menu, so a caller that rebuilds
  // must destroy the old one first.
  ctx.mainMenu = ctx.kit.menus.create(exits);
  MenuBuilder(ctx, ctx.mainMenu, menuColours(ctx.settings)).bar();
  ctx.kit.menus.reset(ctx.mainMenu);
}

}  // namespace shell
