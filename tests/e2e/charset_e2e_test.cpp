// The real program under the locale's own character set, the locales made
// by localedef in the test's directory (LOCPATH): under KOI8-R and CP1251
// the terminal gets the menu bar, the exit question and the banner lines in
// its own bytes, and the lines the set lacks through the line-drawing set;
// a locale without Cyrillic is refused before anything is drawn; the C
// locale counts as UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "eight_bit_locale.h"
#include "program_fixture.h"

namespace {

std::string encoded(const std::string& utf8, const std::string& codeset) {
  const std::string bytes = e2e::encoded(utf8, codeset);
  EXPECT_FALSE(bytes.empty()) << utf8 << " in " << codeset;
  return bytes;
}

class CharsetEndToEnd : public e2e::ProgramTest {
 protected:
  // ru_RU.KOI8-R and the like, made in the test's directory.
  void makeLocale(const std::string& source, const std::string& charmap, const std::string& name) {
    const std::string locales = dir + "/locales";
    ASSERT_TRUE(e2e::makeLocale(locales, source, charmap, name)) << "localedef " << name;
    options.environment["LOCPATH"] = locales;
    options.environment["LANG"] = name;
  }

  bool seen(e2e::PtySession& s, const std::string& utf8, const std::string& codeset,
            std::chrono::milliseconds timeout = e2e::DefaultTimeout) {
    const std::string bytes = encoded(utf8, codeset);
    return s.waitFor([&] { return s.output().find(bytes) != std::string::npos; }, timeout);
  }
};

struct EightBit {
  const char* name;
  const char* charmap;
  const char* locale;
  bool linesOfItsOwn;  // the set has the box characters
};
void PrintTo(const EightBit& e, std::ostream* out) { *out << e.name; }

struct CharsetOf : CharsetEndToEnd, ::testing::WithParamInterface<EightBit> {};

TEST_P(CharsetOf, TheTerminalGetsItsOwnBytes) {
  const EightBit& set = GetParam();
  makeLocale("ru_RU", set.charmap, set.locale);
  if (HasFatalFailure()) return;
  options.utf8 = false;
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  // The about window, after the splash.
  ASSERT_TRUE(seen(s, "Тесты с ветвлением и пятью шкалами", set.charmap, std::chrono::seconds(20)))
      << s.output();
  s.send(" ");  // the about window
  ASSERT_TRUE(seen(s, "Введите имя файла библиотеки:", set.charmap)) << s.output();
  s.send(e2e::keys::Esc);
  ASSERT_TRUE(seen(s, " Выбор тестов ", set.charmap)) << s.output();
  EXPECT_TRUE(seen(s, " Тестирование ", set.charmap));
  s.send(e2e::keys::AltX);
  ASSERT_TRUE(seen(s, "Вы хотите уйти? ", set.charmap)) << s.output();
  // The log window's upper-left corner: the set's own, or VT100's "l",
  // and its row of lines in one switch to the line-drawing set.
  const std::string corner =
      set.linesOfItsOwn ? encoded("╒", set.charmap) : "\x1b(0l" + std::string(78, 'q') + "k\x1b(B";
  EXPECT_NE(s.output().find(corner), std::string::npos) << s.output();
  if (!set.linesOfItsOwn) {
    EXPECT_EQ(s.cell(1, 1).text, "┌") << s.dump();
    EXPECT_EQ(s.cell(40, 1).text, "─") << s.dump();
    EXPECT_EQ(s.cell(1, 2).text, "│") << s.dump();
  }
  EXPECT_EQ(s.output().find("Вы хотите"), std::string::npos) << "no UTF-8 at all";
  s.send("y");
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
  EXPECT_TRUE(s.normalMode());
  EXPECT_NE(s.output().find(encoded("Система тестирования TST, версия 1.0", set.charmap)), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Sets, CharsetOf,
                         ::testing::Values(EightBit{"Koi8R", "KOI8-R", "ru_RU.KOI8-R", true},
                                           EightBit{"Cp1251", "CP1251", "ru_RU.CP1251", false}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(CharsetEndToEnd, ALocaleWithoutCyrillicIsRefusedBeforeAnythingIsDrawn) {
  makeLocale("en_US", "ISO-8859-1", "en_US.ISO-8859-1");
  if (HasFatalFailure()) return;
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 69}));
  EXPECT_NE(s.output().find("tst: the character set of the locale (ISO-8859-1) cannot show Russian text"),
            std::string::npos)
      << s.output();
  EXPECT_EQ(s.output().find("\x1b[?1049h"), std::string::npos) << "nothing drawn";
  EXPECT_TRUE(s.normalMode());
}

// What no locale says: the C locale, and a Cyrillic name not installed here
// (its set is taken from the name).
TEST_F(CharsetEndToEnd, TheCLocaleCountsAsUtf8AndAnUninstalledNameByItsSet) {
  for (const auto& [lang, codeset] : {std::pair{"C", "UTF-8"}, {"POSIX", "UTF-8"}, {"ru_RU.KOI8-R", "KOI8-R"}}) {
    SCOPED_TRACE(lang);
    options.environment["LANG"] = lang;
    e2e::PtySession s(e2e::binPath("tst"), {}, options);
    EXPECT_TRUE(seen(s, "Система тестирования TST", codeset)) << s.output();
  }
}

}  // namespace
