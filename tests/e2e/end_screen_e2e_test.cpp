// What the terminal shows after the program ends, by whether the terminal
// type has an alternate screen: with one, the lines that stood there before
// the start come back and the banner lines follow them; without one (the
// Linux console, vt100, ansi) those lines cannot be brought back (no
// terminal lets a program read its screen): the terminal is left cleared,
// the banner lines on its last rows, where the shell's prompt follows.
#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"

namespace {

class EndScreen : public e2e::ProgramTest {};

TEST_F(EndScreen, TheLinesOfBeforeComeBackWhereTheTerminalHasAnAlternateScreen) {
  for (const auto& [term, kept] : {std::pair{"xterm-256color", true}, {"vt100", false}, {"linux", false},
                                   {"ansi", false}}) {
    SCOPED_TRACE(term);
    options.environment["TERM"] = term;
    e2e::PtySession s("/bin/sh", {"-c", "echo a line from before; exec \"$0\"", e2e::binPath("tst")}, options);
    ASSERT_TRUE(s.waitForText("Система тестирования TST")) << s.dump();
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; })) << s.dump();
    leaveByAltX(s);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(s.normalMode());
    const int banner = kept ? 2 : 23;  // on the last rows (the cursor then on row 25)
    for (int y = 1; y <= 25; ++y) {
      std::string expected;
      if (y == 1 && kept) expected = "a line from before";
      if (y == banner) expected = "Система тестирования TST, версия 1.0";
      if (y == banner + 1) expected = "Тесты с ветвлением и пятью шкалами";
      EXPECT_EQ(s.row(y), expected) << "row " << y << "\n" << s.dump();
    }
    EXPECT_FALSE(s.contains("Выбор тестов")) << s.dump();
  }
}

}  // namespace
