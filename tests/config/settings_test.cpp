// The settings a fresh start shows, and the option toggles.
#include "config/settings.h"

#include <gtest/gtest.h>

#include "config/options.h"
#include "kit/cp866.h"

namespace config {
namespace {

using namespace kit::literals;

TEST(Settings, AFreshStartHoldsTheDefaultsAndTheirMenuTexts) {
  Settings s;
  ToggleTable table;
  clearToggles(table, false);
  // Registering the five toggles sets their texts from their flags, so this must come before the
  // texts are compared.
  setUpOptions(table, s);

  EXPECT_EQ((std::array<Byte, 7>{s.textbodycolor, s.textselectcolor, s.framecolor, s.headercolor,
                                 s.framemenu, s.menubodycolor, s.menuselectcolor}),
            (std::array<Byte, 7>{0x07, 0x70, 0x07, 0x07, 0x70, 0x70, 0x07}));
  // "Да" is padded to the three letters of "Нет", after it in one item and before it in another,
  // so that a toggle keeps the item's width.
  const std::pair<const Text*, const char*> texts[] = {
      {&s.configFileText, "Файл: config.tst  "},
      {&s.resultsFileText, "Файл: tstout.txt  "},
      {&s.randomCountText, "N of random: 10"},
      {&s.timeLimitText, "Время (сек): 0"},
      {&s.screenOutputText, "Вывод на экран: Да "},
      {&s.fileOutputText, "Вывод в файл: Нет"},
      {&s.appendResultsText, "Форма: добавление"},
      {&s.clearBeforeQuestionText, "Очистка перед вопросом:  Да"},
      {&s.randomiseQuestionsText, "Рандомизация вопросов: Нет"},
  };
  for (const auto& [text, expected] : texts) EXPECT_EQ(*text, kit::cp866::fromUtf8(expected));
  EXPECT_EQ(s.libraryFileName, "tst.bib");
  EXPECT_EQ(s.randomCount, 10);
  EXPECT_EQ(s.timeLimit, 0);
  EXPECT_EQ(table.count, 5);
}

TEST(Toggles, EachToggleFlipsItsFlagAndTextAndTheTextsKeepTheirWidth) {
  Settings s;
  ToggleTable table;
  setUpOptions(table, s);
  const struct {
    int index;
    Byte Settings::*flag;
    Text Settings::*text;
  } toggles[] = {
      {toggle::ScreenOutput, &Settings::screenOutput, &Settings::screenOutputText},
      {toggle::FileOutput, &Settings::fileOutput, &Settings::fileOutputText},
      {toggle::AppendResults, &Settings::appendResults, &Settings::appendResultsText},
      {toggle::ClearBeforeQuestion, &Settings::clearBeforeQuestion,
       &Settings::clearBeforeQuestionText},
      {toggle::RandomiseQuestions, &Settings::randomiseQuestions, &Settings::randomiseQuestionsText},
  };
  for (const auto& t : toggles) {
    SCOPED_TRACE(t.index);
    const Byte before = s.*t.flag;
    const Text textBefore = s.*t.text;
    toggleOption(table, s, t.index);
    EXPECT_EQ(s.*t.flag, before ? 0 : 1);
    EXPECT_NE(s.*t.text, textBefore);
    EXPECT_EQ((s.*t.text).size(), textBefore.size());
    toggleOption(table, s, t.index);
    EXPECT_EQ(s.*t.flag, before);
    EXPECT_EQ(s.*t.text, textBefore);
  }
  // Valid indices here run from 1 to 5, so 6 lies just past the last toggle and 0 just before the
  // first.
  toggleOption(table, s, 6);  // not registered: nothing happens
  toggleOption(table, s, 0);
  EXPECT_EQ(s.randomiseQuestionsText, "Рандомизация вопросов: Нет"_866);
}

TEST(Toggles, RegistrationSetsTheTextFromTheFlagAndStopsWhenTheTableIsFull) {
  Settings s;
  ToggleTable table;
  // Set before registration, because the flag's value at that moment picks the text: 1 gives "on".
  s.fileOutput = 1;
  EXPECT_EQ(registerToggle(table, s, &Settings::fileOutput, &Settings::fileOutputText, "on", "off"),
            1);
  EXPECT_EQ(s.fileOutputText, "on");
  // One entry is in already, so the loop starts at 2. The same flag may be registered repeatedly,
  // and each time takes a place of its own.
  for (int i = 2; i <= MaxToggles; ++i) {
    registerToggle(table, s, &Settings::fileOutput, &Settings::fileOutputText, "on", "off");
  }
  // A full table returns 0, which is no toggle's index as these start at 1, and leaves the count
  // alone.
  EXPECT_EQ(registerToggle(table, s, &Settings::screenOutput, &Settings::screenOutputText, "a", "b"),
            0);
  EXPECT_EQ(table.count, MaxToggles);
  clearToggles(table, true);
  EXPECT_EQ(table.count, 0);
  toggleOption(table, s, 1);
  EXPECT_EQ(s.fileOutput, 1) << "a cleared table toggles nothing";
}

TEST(ColourSlots, SlotsNameTheirFieldsAndTheKeywordsMapToSlots) {
  Settings s;
  // colourOfSlot gives a reference, so this writes into the settings: slot 5 gets 0x15. The values
  // differ from the defaults 0x07 and 0x70, so an unwritten field would show.
  for (int slot = 1; slot <= ColourSlotCount; ++slot) colourOfSlot(s, slot) = Byte(0x10 + slot);
  EXPECT_EQ(s.textbodycolor, 0x11);
  EXPECT_EQ(s.framemenu, 0x15);
  EXPECT_EQ(s.menuselectcolor, 0x17);
  EXPECT_EQ(ConfigKeywords[6], "framemenu");
  // Keywords count from 0 and slots from 1, and their orders differ: keyword 6 is slot 5, keyword
  // 4 is slot 6.
  EXPECT_EQ(ConfigKeywordSlots[6], 5);
  EXPECT_EQ(ConfigKeywordSlots[4], 6);
  EXPECT_EQ(colourItemText(5), "Рамка меню пользователя"_866);
  EXPECT_EQ(colourSampleText(5), "Это цвет рамки меню пользователя"_866);
}

TEST(FileItemText, IsThePrefixAndTheNamePaddedToTwelve) {
  EXPECT_EQ(fileItemText("a.txt"), "Файл: a.txt       "_866);
  // Six bytes of prefix and twelve of name. The size counts CP866 bytes, one to a letter; in UTF-8
  // the four Cyrillic letters would make it 22.
  EXPECT_EQ(fileItemText("a.txt").size(), 18u);
}

}  // namespace
}  // namespace config
