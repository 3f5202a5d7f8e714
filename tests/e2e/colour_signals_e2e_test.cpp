// Requests to end (SIGTERM, SIGHUP) while the colour dialog is open, with a
// colour already changed in it: the program ends by the signal, the
// terminal is given back in its normal mode, and config.tst and every
// other file stay as they were.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
  // Every file of the working directory (relative name -> contents).
  std::map<std::string, std::string> files() const {
    std::map<std::string, std::string> out;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      std::ifstream in(e.path(), std::ios::binary);
      out[std::filesystem::relative(e.path(), dir).string()] = {std::istreambuf_iterator<char>(in), {}};
    }
    return out;
  }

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
  for (const int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const auto before = files();
    e2e::PtySession s(e2e::binPath("tst"), {}, options);
    reachTheColourDialog(s);
    if (HasFatalFailure()) return;
    s.signal(sig);
    const auto status = s.waitExit();
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(*status, (e2e::ExitStatus{true, sig}));
    s.pump();
    EXPECT_TRUE(s.normalMode()) << s.output();
    EXPECT_EQ(files(), before);
  }
}

}  // namespace
