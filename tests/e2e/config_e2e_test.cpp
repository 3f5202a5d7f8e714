// The real program in a pseudo-terminal: a colour chosen in the dialog
// changes the colours on the terminal, the exit writes config.tst, and the
// next start shows the colour again.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "program_fixture.h"

namespace {

constexpr int AnsiBlue = 4;  // PC colour 1

class ConfigEndToEnd : public e2e::ProgramTest {
 protected:
  // From the start to the menu bar over the log window, the library prompt cancelled.
  void startToMenu(e2e::PtySession& s) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; })) << s.dump();
  }
  bool logBodyIsBlue(e2e::PtySession& s) {
    return s.waitFor([&] { return s.cell(40, 20).bg == AnsiBlue && s.cell(2, 24).bg == AnsiBlue; });
  }
  std::string configFile() const {
    std::ifstream in(dir + "/config.tst", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(ConfigEndToEnd, AChosenColourShowsIsSavedAtExitAndComesBackAtTheNextStart) {
  {
    e2e::PtySession s(e2e::binPath("tst"), {}, options);
    startToMenu(s);
    if (HasFatalFailure()) return;
    EXPECT_NE(s.cell(40, 20).bg, AnsiBlue);
    // " Конфигурация ", "Установка цвета", "Обычный текст".
    for (auto k : {e2e::keys::Left, e2e::keys::Left, e2e::keys::Enter, e2e::keys::Enter,
                   e2e::keys::Enter}) {
      s.send(k);
    }
    ASSERT_TRUE(s.waitForText("Back Ground / Цвет фона")) << s.dump();
    ASSERT_TRUE(s.waitForText("Это пример обычного текста")) << s.dump();
    s.send(e2e::keys::Down);  // background 0 to 1
    ASSERT_TRUE(s.waitFor([&] { return s.cell(2, 2).bg == AnsiBlue; })) << s.dump();
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitFor([&] { return !s.contains("Back Ground"); })) << s.dump();
    EXPECT_TRUE(logBodyIsBlue(s)) << s.dump();
    EXPECT_NE(s.cell(1, 25).bg, AnsiBlue) << "the frame keeps framecolor";

    leaveByAltX(s);
    if (HasFatalFailure()) return;
  }
  EXPECT_EQ(configFile(),
            "TEXTBODYCOLOR= 7/ 1/ 0\r\nTEXTSELECTCOLOR= 0/ 7/ 0\r\nFRAMECOLOR= 7/ 0/ 0\r\n"
            "HEADERCOLOR= 7/ 0/ 0\r\nMENUBODYCOLOR= 0/ 7/ 0\r\nMENUSELECTCOLOR= 7/ 0/ 0\r\n"
            "FRAMEMENU= 0/ 7/ 0\r\n");

  e2e::PtySession again(e2e::binPath("tst"), {}, options);
  startToMenu(again);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(logBodyIsBlue(again)) << again.dump();
}

}  // namespace

namespace {

// The save at exit meets a file-size limit (ulimit -f; the signal at its
// default action, as a shell leaves it): the write fails as on a full disk,
// the program ends through the emergency exit with the terminal normal, and
// config.tst stays as it was with no hidden new file left beside it.
TEST_F(ConfigEndToEnd, AFileSizeLimitMetByTheSaveAtExitIsTheDiskWriteErrorAndKeepsTheOldFile) {
  std::ofstream(dir + "/config.tst", std::ios::binary) << "TEXTBODYCOLOR= 7/ 1/ 0\r\n";
  const auto before = snapshot();
  options.fileSizeLimit = 50;  // the seven lines are about 170 bytes
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  startToMenu(s);
  if (HasFatalFailure()) return;
  s.send(e2e::keys::AltX);
  ASSERT_TRUE(s.waitForText("Вы хотите уйти? Yes No")) << s.dump();
  s.send("y");
  expectEmergencyExit(s, 101);
  EXPECT_EQ(snapshot(), before);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1) << "config.tst alone";
}

// A file of gigabytes is no configuration: told by its size at once (not
// read a byte at a time for many seconds), said so, and the start pauses as
// for a rejected line; the colours keep their defaults.
TEST_F(ConfigEndToEnd, AHugeFileIsNotReadAndTheStartSaysSo) {
  const std::string config = dir + "/config.tst";
  std::ofstream(config, std::ios::binary) << "TEXTBODYCOLOR= 7/ 1/ 0\r\n";
  std::filesystem::resize_file(config, 2LL << 30);  // sparse
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  ASSERT_TRUE(s.waitForText("Файл конфигурации больше 64 Кбайт: он не прочитан.")) << s.dump();
  ASSERT_TRUE(s.waitForText("Для продолжения нажмите любую клавишу...")) << s.dump();
  s.send(" ");
  startToMenu(s);
  if (HasFatalFailure()) return;
  EXPECT_NE(s.cell(40, 20).bg, AnsiBlue);
}

}  // namespace
