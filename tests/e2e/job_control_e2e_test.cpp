// Job control end to end, on the probe: Ctrl+Z is a key, a stop sent from
// outside gives the terminal back, and the continue takes it again with the
// whole screen drawn anew.
#include <gtest/gtest.h>

#include <csignal>

#include "pty_harness.h"

namespace {

using e2e::PtySession;

class JobControl : public testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<PtySession>(e2e::binPath("tst_probe"), std::vector<std::string>{});
    ASSERT_TRUE(probeScreenShown()) << s().dump();
  }
  // The fixed screen is whole once its last corner is drawn.
  bool probeScreenShown() {
    return s().waitFor([&] { return s().contains("Проба терминала") && s().cell(80, 25).text == "╝"; });
  }
  bool keyShown(const std::string& word) {
    return s().waitFor([&] { return s().text(12, 10, 4) == word; });
  }
  void endNormally() {
    s().send("q");
    const auto status = s().waitExit();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
    EXPECT_TRUE(s().normalMode()) << s().output();
  }
  PtySession& s() { return *session_; }
  std::unique_ptr<PtySession> session_;
};

TEST_F(JobControl, CtrlZIsAKeyAndTheProgramNeverStopsItself) {
  s().send("\x1a");
  ASSERT_TRUE(keyShown("2C1A")) << s().dump();
  EXPECT_FALSE(s().stopped());
  EXPECT_TRUE(s().altScreen());
  endNormally();
}

TEST_F(JobControl, SigtstpGivesTheTerminalBackAndSigcontTakesItAgainWithTheWholeScreen) {
  s().send("x");
  ASSERT_TRUE(keyShown("2D78")) << s().dump();

  s().signal(SIGTSTP);
  ASSERT_TRUE(s().waitFor([&] { return s().stopped() && s().normalMode(); })) << s().output();
  EXPECT_FALSE(s().contains("Проба терминала")) << s().dump();  // the shell's screen is back

  // The whole screen comes again, with the last key still shown.
  const std::size_t before = s().output().size();
  s().signal(SIGCONT);
  ASSERT_TRUE(probeScreenShown()) << s().dump();
  EXPECT_NE(s().output().find("Проба терминала", before), std::string::npos);
  EXPECT_FALSE(s().stopped());
  EXPECT_TRUE(s().altScreen());
  EXPECT_NE(s().mouseMode(), 0);
  EXPECT_EQ(s().text(12, 10, 4), "2D78") << s().dump();
  EXPECT_EQ(s().text(1, 3, 14), "║ Стрелки: → ←") << s().dump();

  s().send("y");
  ASSERT_TRUE(keyShown("1579")) << s().dump();
  endNormally();
}

TEST_F(JobControl, AContinueAfterAStopNoProgramCanCatchRedrawsTheWholeScreen) {
  s().signal(SIGSTOP);
  ASSERT_TRUE(s().waitFor([&] { return s().stopped(); }));
  const std::size_t before = s().output().size();
  s().signal(SIGCONT);
  ASSERT_TRUE(s().waitFor([&] {
    return !s().stopped() && s().output().find("Проба терминала", before) != std::string::npos &&
           s().cell(80, 25).text == "╝";
  })) << s().dump();
  EXPECT_TRUE(s().altScreen());
  endNormally();
}

}  // namespace
