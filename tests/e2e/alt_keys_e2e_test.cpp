// Alt+X, Alt+S, Alt+C and Alt+Ч on the real program in each form a terminal
// may send them: each key does on the screen what it does as ESC-prefixed.
#include <gtest/gtest.h>

#include <string>

#include "program_fixture.h"

namespace {

struct AltForm {
  const char* name;
  std::string altX, altS, altC, altChe;  // altChe empty: the form has none
};

void PrintTo(const AltForm& f, std::ostream* os) { *os << f.name; }

class AltKeysEndToEnd : public e2e::ProgramTest, public testing::WithParamInterface<AltForm> {
 protected:
  // From the start to the main menu; the cancelled library prompt leaves its
  // line in the log window.
  static void startToMenu(e2e::PtySession& s) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitFor([&] { return s.text(4, 2, 14) == " Выбор тестов "; })) << s.dump();
  }
};

// Alt+X and Alt+Ч ask the exit question ("n" keeps the program, its line
// stays in the log window); Alt+S and Alt+C clear the log window.
TEST_P(AltKeysEndToEnd, EachKeyDoesOnTheScreenWhatItDoes) {
  const AltForm& f = GetParam();
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  startToMenu(s);
  if (HasFatalFailure()) return;
  const auto askAndStay = [&](const std::string& key) {
    // The log's first rows lie under the menu bar: the third line shows.
    for (int i = 0; i < 3; ++i) {
      s.send(key);
      ASSERT_TRUE(s.waitForText("Вы хотите уйти? Yes No")) << s.dump();
      s.send("n");
      ASSERT_TRUE(s.waitFor([&] { return !s.contains("Yes No"); })) << s.dump();
    }
    ASSERT_TRUE(s.waitForText("Вы хотите уйти?")) << s.dump();
  };
  const auto clears = [&](const std::string& key) {
    s.send(key);
    ASSERT_TRUE(s.waitFor([&] { return !s.contains("Вы хотите уйти?"); })) << s.dump();
    EXPECT_EQ(s.text(4, 2, 14), " Выбор тестов ");  // the menu bar is back
  };

  askAndStay(f.altX);
  if (HasFatalFailure()) return;
  clears(f.altS);
  if (HasFatalFailure()) return;
  askAndStay(f.altChe.empty() ? f.altX : f.altChe);
  if (HasFatalFailure()) return;
  clears(f.altC);
  if (HasFatalFailure()) return;
  s.send(f.altChe.empty() ? f.altX : f.altChe);
  ASSERT_TRUE(s.waitForText("Вы хотите уйти? Yes No")) << s.dump();
  s.send("y");
  const auto status = s.waitExit();
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(*status, (e2e::ExitStatus{false, 0}));
}

// Alt+Ч has no eight-bit form: eightBitInput sets the top bit of one-byte
// characters only, and "ч" is two bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Forms, AltKeysEndToEnd,
    testing::Values(AltForm{"EscPrefix", "\x1bx", "\x1bs", "\x1b" "c", "\x1b\xd1\x87"},
                    AltForm{"EightBitByte", "\xf8", "\xf3", "\xe3", ""},
                    AltForm{"EightBitInUtf8", "\xc3\xb8", "\xc3\xb3", "\xc3\xa3", ""},
                    AltForm{"ModifyOtherKeys", "\x1b[27;3;120~", "\x1b[27;3;115~", "\x1b[27;3;99~",
                            "\x1b[27;3;1095~"},
                    AltForm{"CsiU", "\x1b[120;3u", "\x1b[115;3u", "\x1b[99;3u", "\x1b[1095;3u"}),
    [](const testing::TestParamInfo<AltForm>& p) { return std::string(p.param.name); });

}  // namespace
