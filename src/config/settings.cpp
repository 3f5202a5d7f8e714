/*
 * Builds the menu texts of the settings and ties colour slot numbers to their fields and texts.
 * The constructor composes the number and file-name texts from the default values. The slot
 * functions share one range check, and their tables must keep the same order, or a menu item would
 * name one colour and change another.
 */
#include "config/settings.h"

#include "kit/cp866.h"
#include "kit/strings.h"

namespace config {

using namespace kit::literals;

// Members are initialised in the order of their declaration, so each value must stay declared
// before the text built from it.
Settings::Settings()
    : randomCountText(randomCountPrefix() + kit::numberToText(randomCount)),
      timeLimitText(timeLimitPrefix() + kit::numberToText(timeLimit)),
      configFileText(fileItemText(configFileName)),
      resultsFileText(fileItemText(resultsFileName)) {}

Text randomCountPrefix() { return "N of random: "; }
Text timeLimitPrefix() { return "Время (сек): "_866; }
Text fileItemPrefix() { return "Файл: "_866; }

Text fileItemText(std::string_view name) {
  return fileItemPrefix() + kit::padRight(name, static_cast<int>(MaxFileNameLength));
}

namespace {

// Slots 0 and 8 both become 1, which keeps the index slot - 1 within 0..6.
int validSlot(int slot) { return slot >= 1 && slot <= ColourSlotCount ? slot : 1; }

// Slot order is not keyword order: framemenu is slot 5 here but comes last in ConfigKeywords.
Byte Settings::*slotField(int slot) {
  static constexpr std::array<Byte Settings::*, ColourSlotCount> Fields{
      &Settings::textbodycolor, &Settings::textselectcolor, &Settings::framecolor,
      &Settings::headercolor,   &Settings::framemenu,       &Settings::menubodycolor,
      &Settings::menuselectcolor};
  return Fields[validSlot(slot) - 1];
}

}  // namespace

Byte& colourOfSlot(Settings& s, int slot) { return s.*slotField(slot); }
Byte colourOfSlot(const Settings& s, int slot) { return s.*slotField(slot); }

Text colourItemText(int slot) {
  static constexpr std::array<std::string_view, ColourSlotCount> Items{
      "Обычный текст", "Выделенный текст", "Оконные рамки", "Заголовок окошек",
      "Рамка меню пользователя", "Темы меню пользователя", "Выделенная тема меню"};
  return kit::cp866::fromUtf8(Items[validSlot(slot) - 1]);
}

Text colourSampleText(int slot) {
  static constexpr std::array<std::string_view, ColourSlotCount> Samples{
      "Это пример обычного текста",       "Это пример выделенного текста",
      "Это цвет оконных рамок",           "Это пример заголовка",
      "Это цвет рамки меню пользователя", "Это пример темы меню",
      "Это пример выделенной темы меню"};
  return kit::cp866::fromUtf8(Samples[validSlot(slot) - 1]);
}

}  // namespace config
