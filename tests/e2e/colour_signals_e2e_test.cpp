// Requests to end (SIGTERM, SIGHUP) while the colour dialog is open, with a
// colour already changed in it: the program ends by the signal, the
// terminal is given back in its normal mode, and config.tst and every
// other file stay as they were.
#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"

namespace {

constexpr int AnsiBlue = 4;  // PC colour 1

const std::string SavedConfig =
    "TEXTBODYCOLOR= 7/ 0/ 0\r\nTEXTSELECTCOLOR= 0/ 7/ 0\r\nFRAMECOLOR= 7/ 0/ 0\r\n"
    "HEADERCOLOR= 7/ 0/ 0\r\nMENUBODYCOLOR= 0/ 7/ 0\r\nMENUSELECTCOLOR= 7/ 0/ 0\r\n"
    "FRAMEMENU= 0/ 7/ 0\r\n";

class ColourSignalsEndToEnd : public e2e::ProgramTest {
 protected:
  // From the start to the colour dialog of "Обычный текст", its background
  // changed to blue and not yet taken.
  void reachTheColourDialog(e2e::PtySession& s) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; })) << s.dump();
    // " Конфигурация ", "Установка цвета", "Обычный текст".
    for (auto k : {e2e::keys::Left, e2e::keys::Left, e2e::keys::Enter, e2e::keys::Enter,
                   e2e::keys::Enter}) {
      s.send(k);
    }
    ASSERT_TRUE(s.waitForText("Back Ground / Цвет фона")) << s.dump();
    s.send(e2e::keys::Down);
    ASSERT_TRUE(s.waitFor([&] { return s.cell(2, 2).bg == AnsiBlue; })) << s.dump();
  }
};

TEST_F(ColourSignalsEndToEnd, EndRequestsDuringTheColourDialogGiveTheTerminalBackAndLeaveConfigTstWhole) {
  writeFile("config.tst", SavedConfig);
  expectEndRequestsLeaveEveryFileWhole([&](e2e::PtySession& s) { reachTheColourDialog(s); });
}

}  // namespace
