/*
 * Keeps on/off settings and their menu texts in step. A table entry ties a flag of Settings to its
 * text through member pointers, and both registering and toggling end in showState, which picks
 * the text for the flag. Indexes follow the order of registration, and registering appends, so
 * clearToggles must come before a second setUpOptions if they are to stay the same.
 */
#include "config/options.h"

#include "kit/cp866.h"

namespace config {

using namespace kit::literals;

namespace {

void showState(const ToggleEntry& e, Settings& s) {
  s.*e.itemText = s.*e.flag != 0 ? e.onText : e.offText;
}

}  // namespace

int registerToggle(ToggleTable& table, Settings& settings, Byte Settings::*flag,
                   Text Settings::*itemText, const Text& onText, const Text& offText) {
  // A full table leaves the item text untouched; 0 can report this because indexes start at 1.
  if (table.count >= MaxToggles) return 0;
  ToggleEntry& e = table.entries[table.count];
  e = ToggleEntry{flag, itemText, onText, offText};
  ++table.count;
  showState(e, settings);
  return table.count;
}

void toggleOption(ToggleTable& table, Settings& settings, int index) {
  if (index < 1 || index > table.count) return;
  const ToggleEntry& e = table.entries[index - 1];
  // Any non-zero flag counts as on, so a value of 5 toggles to 0 and then to 1.
  settings.*e.flag = settings.*e.flag != 0 ? 0 : 1;
  showState(e, settings);
}

void clearToggles(ToggleTable& table, bool /*release*/) {
  table.entries.fill(ToggleEntry{});
  table.count = 0;
}

void setUpOptions(ToggleTable& table, Settings& s) {
  // The defaults go in first, since registerToggle writes the item text from the flag as it stands
  // at that moment.
  const Settings defaults;
  s.screenOutput = defaults.screenOutput;
  s.fileOutput = defaults.fileOutput;
  s.appendResults = defaults.appendResults;
  s.clearBeforeQuestion = defaults.clearBeforeQuestion;
  s.randomiseQuestions = defaults.randomiseQuestions;
  registerToggle(table, s, &Settings::screenOutput, &Settings::screenOutputText,
                 "Вывод на экран: Да "_866, "Вывод на экран: Нет"_866);
  registerToggle(table, s, &Settings::fileOutput, &Settings::fileOutputText,
                 "Вывод в файл: Да "_866, "Вывод в файл: Нет"_866);
  registerToggle(table, s, &Settings::appendResults, &Settings::appendResultsText,
                 "Форма: добавление"_866, "Форма: перезапись"_866);
  registerToggle(table, s, &Settings::clearBeforeQuestion, &Settings::clearBeforeQuestionText,
                 "Очистка перед вопросом:  Да"_866, "Очистка перед вопросом: Нет"_866);
  registerToggle(table, s, &Settings::randomiseQuestions, &Settings::randomiseQuestionsText,
                 "Рандомизация вопросов:  Да"_866, "Рандомизация вопросов: Нет"_866);
}

}  // namespace config
