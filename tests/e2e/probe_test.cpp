// The terminal backend end to end: the probe in a pseudo-terminal, read
// through libvterm.
#include <gtest/gtest.h>

#include <csignal>

#include "pty_harness.h"

namespace {

using e2e::PtySession;

class Probe : public testing::Test {
 protected:
  void start(int columns = 80, int rows = 25) {
    e2e::PtyOptions opt;
    opt.columns = columns;
    opt.rows = rows;
    session_ = std::make_unique<PtySession>(e2e::binPath("tst_probe"), std::vector<std::string>{}, opt);
  }
  // The fixed screen is complete once its last corner is drawn.
  bool waitForProbeScreen() {
    return s().waitFor([&] { return s().contains("Проба терминала") && s().cell(80, 25).text == "╝"; });
  }
  void startAndWait() {
    start();
    ASSERT_TRUE(waitForProbeScreen()) << s().dump();
  }
  PtySession& s() { return *session_; }
  std::unique_ptr<PtySession> session_;
};

// The ANSI colour a PC colour is shown in.
int ansi(int pc) {
  constexpr int base[] = {0, 4, 2, 6, 1, 5, 3, 7};
  return base[pc & 7] + (pc & 8);
}

TEST_F(Probe, Cp866TextAppearsAsUnicode) {
  startAndWait();
  EXPECT_EQ(s().cell(1, 1).text, "╔");
  EXPECT_EQ(s().cell(80, 1).text, "╗");
  EXPECT_EQ(s().cell(1, 25).text, "╚");
  EXPECT_EQ(s().cell(80, 25).text, "╝");
  EXPECT_EQ(s().cell(1, 2).text, "║");
  EXPECT_EQ(s().text(1, 3, 14), "║ Стрелки: → ←") << s().dump();
  EXPECT_NE(s().row(1).find("═ Проба терминала ═"), std::string::npos) << s().row(1);
}

TEST_F(Probe, SixteenColoursAndBlinkAsMappedTerminalColours) {
  startAndWait();
  for (int c = 0; c < 16; ++c) {
    const e2e::ScreenCell text = s().cell(3 + c, 5);
    EXPECT_EQ(text.fg, ansi(c)) << "PC colour " << c;
    EXPECT_EQ(text.bg, 0) << "PC colour " << c;
    EXPECT_FALSE(text.blink);
    EXPECT_EQ(s().cell(3 + c, 6).bg, ansi(c & 7)) << "PC background " << c;
  }
  const e2e::ScreenCell blinking = s().cell(3, 7);
  EXPECT_TRUE(blinking.blink);
  EXPECT_EQ(blinking.fg, ansi(14));
  EXPECT_EQ(s().cell(2, 1).fg, ansi(15));  // frame 0x1F: white on blue
  EXPECT_EQ(s().cell(2, 1).bg, ansi(1));
}

TEST_F(Probe, XtermKeysArriveAsPcKeyWords) {
  startAndWait();
  const struct {
    std::string_view bytes;
    const char* word;
  } cases[] = {
      {e2e::keys::Up, "4800"},     {e2e::keys::Down, "5000"},  {e2e::keys::Left, "4B00"},
      {e2e::keys::Right, "4D00"},  {e2e::keys::Home, "4700"},  {e2e::keys::End, "4F00"},
      {e2e::keys::PgUp, "4900"},   {e2e::keys::PgDn, "5100"},  {e2e::keys::CtrlHome, "7700"},
      {e2e::keys::CtrlEnd, "7500"}, {e2e::keys::Ins, "5200"},  {e2e::keys::Del, "5300"},
      {e2e::keys::F1, "3B00"},     {e2e::keys::Esc, "011B"},   {e2e::keys::AltX, "2D00"},
      {e2e::keys::AltEsc, "0100"}, {"н", "00AD"},              {e2e::keys::Enter, "1C0D"},
  };
  for (const auto& c : cases) {
    s().send(c.bytes);
    EXPECT_TRUE(s().waitFor([&] { return s().text(12, 10, 4) == c.word; }))
        << c.word << "\n" << s().dump();
  }
}

TEST_F(Probe, SgrMousePressArrivesAsLeftButtonAtItsCell) {
  startAndWait();
  s().send(e2e::mousePress(10, 5));
  EXPECT_TRUE(s().waitFor([&] { return s().text(12, 11, 9) == "EF00 10,5"; })) << s().dump();
  s().send(e2e::mousePress(80, 25, 2));
  EXPECT_TRUE(s().waitFor([&] { return s().text(12, 11, 10) == "EE00 80,25"; })) << s().dump();
}

TEST_F(Probe, BigTerminalShowsTheScreenTopLeftAndTheRestBlank) {
  start(100, 40);
  ASSERT_TRUE(waitForProbeScreen()) << s().dump();
  EXPECT_EQ(s().cell(1, 1).text, "╔");
  EXPECT_EQ(s().cell(80, 25).text, "╝");
  EXPECT_EQ(s().cell(81, 1).text, " ");
  EXPECT_EQ(s().row(26), "");
  EXPECT_EQ(s().row(40), "");
  // A press beside the screen is no press of the program's.
  s().send(e2e::mousePress(90, 30, 2));
  s().send(e2e::mousePress(5, 5));
  EXPECT_TRUE(s().waitFor([&] { return s().text(12, 11, 8) == "EF00 5,5"; })) << s().dump();
  EXPECT_EQ(s().output().find("90,30"), std::string::npos);
}

TEST_F(Probe, SmallTerminalShowsTheNoticeTakesNoKeyAndGrowingBackRestores) {
  start(70, 20);
  // The notice may reach the terminal in pieces: its last line ends it.
  ASSERT_TRUE(s().waitForText("Alt+X - выход / leave")) << s().dump();
  EXPECT_EQ(s().row(1), "Увеличьте окно терминала до 80 x 25");
  EXPECT_EQ(s().row(2), "Сейчас: 70 x 20");
  s().send(e2e::keys::Up);  // typed blind: not taken
  // Keys are read in order: once the question that Alt+X brings shows, and
  // "n" has put the notice back, the Up was read while the terminal was small.
  s().send(e2e::keys::AltX);
  ASSERT_TRUE(s().waitForText("Leave the program? Y/N")) << s().dump();
  s().send("n");
  ASSERT_TRUE(s().waitForText("Alt+X - выход / leave")) << s().dump();
  s().resize(80, 25);
  ASSERT_TRUE(waitForProbeScreen()) << s().dump();
  EXPECT_FALSE(s().contains("Увеличьте"));
  // Keys are taken in order: once "a" shows, an Up taken would have shown first.
  s().send("a");
  ASSERT_TRUE(s().waitFor([&] { return s().text(12, 10, 4) == "1E61"; })) << s().dump();
  EXPECT_EQ(s().output().find("4800"), std::string::npos);
  s().resize(79, 25);
  ASSERT_TRUE(s().waitForText("Увеличьте окно")) << s().dump();
  s().resize(80, 25);
  ASSERT_TRUE(waitForProbeScreen()) << s().dump();
  EXPECT_EQ(s().text(12, 10, 4), "1E61") << s().dump();  // the whole last screen, not a fresh one
}

TEST_F(Probe, NormalEndGivesTheTerminalBackAndWritesAfterIt) {
  startAndWait();
  EXPECT_TRUE(s().altScreen());
  EXPECT_NE(s().mouseMode(), 0);
  s().send("q");
  const auto status = s().waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
  EXPECT_TRUE(s().normalMode()) << s().output();
  EXPECT_TRUE(s().contains("Проба окончена")) << s().dump();
}

TEST_F(Probe, SigtermAndSighupGiveTheTerminalBackAndEndByTheSignal) {
  for (const int sig : {SIGTERM, SIGHUP}) {
    startAndWait();
    s().signal(sig);
    const auto status = s().waitExit();
    ASSERT_TRUE(status) << sig;
    EXPECT_EQ(*status, (e2e::ExitStatus{true, sig}));
    EXPECT_TRUE(s().normalMode()) << sig;
    EXPECT_FALSE(s().contains("Проба терминала")) << sig << "\n" << s().dump();
  }
}

TEST_F(Probe, RunTimeErrorGivesTheTerminalBackWithLastScreenAndError) {
  startAndWait();
  s().send("e");
  const auto status = s().waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 2}));
  EXPECT_TRUE(s().normalMode());
  EXPECT_TRUE(s().contains("Ошибка 2")) << s().dump();
  bool lastScreen = s().contains("Проба терминала");
  for (const auto& line : s().scrollback()) lastScreen |= line.find("Проба терминала") != std::string::npos;
  EXPECT_TRUE(lastScreen) << s().dump();
}

TEST_F(Probe, CtrlCWithBreakCheckingEndsTheProgram) {
  startAndWait();
  s().send(e2e::keys::CtrlC);
  const auto status = s().waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
  EXPECT_TRUE(s().normalMode());
  EXPECT_TRUE(s().contains("Прервано")) << s().dump();
}

}  // namespace

namespace {

// The Linux console's kind: 8 colours, bright text in bold; and a locale that
// is not UTF-8, which the backend replaces by C.UTF-8.
TEST(ProbeEightColours, BrightTextIsBoldAndTextStaysUnicodeUnderLangC) {
  e2e::PtyOptions opt;
  opt.environment["TERM"] = "xterm";
  opt.environment["LANG"] = "C";
  e2e::PtySession s(e2e::binPath("tst_probe"), {}, opt);
  ASSERT_TRUE(s.waitFor([&] { return s.contains("Проба терминала") && s.cell(80, 25).text == "╝"; }))
      << s.dump();
  for (int c = 0; c < 16; ++c) {
    const e2e::ScreenCell cell = s.cell(3 + c, 5);
    EXPECT_EQ(cell.fg, ansi(c & 7)) << "PC colour " << c;
    EXPECT_EQ(cell.bold, c >= 8) << "PC colour " << c;
  }
  EXPECT_EQ(s.cell(3, 6).bg, 0);
  EXPECT_EQ(s.cell(4, 6).bg, ansi(1));
}

}  // namespace

// A terminal type without colours whose strings carry padding delays
// ("$<5>" in vt100's): bright text bold, a background in reverse video, and
// no delay mark shown as text.
TEST(ProbeNoColours, BoldAndReverseAndNoPaddingMarksOnVt100) {
  e2e::PtyOptions opt;
  opt.environment["TERM"] = "vt100";
  e2e::PtySession s(e2e::binPath("tst_probe"), {}, opt);
  ASSERT_TRUE(s.waitFor([&] { return s.contains("Проба терминала") && s.cell(80, 25).text == "╝"; }))
      << s.dump();
  EXPECT_FALSE(s.contains("$<")) << s.dump();
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(s.cell(3 + c, 5).bold, c >= 8) << "PC colour " << c;
    EXPECT_EQ(s.cell(3 + c, 6).reverse, (c & 7) != 0) << "PC background " << c;
  }
}
