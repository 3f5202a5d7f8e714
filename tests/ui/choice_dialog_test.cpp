// The yes/no dialog: its six cells, the keys that choose, and the screen put
// back afterwards.
#include "ui/choice_dialog.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"

namespace ui {
namespace {

using kit::headless::HeadlessKit;
// Feeds scripted keys to choiceDialog on a headless kit and checks its answer: 1 for yes, 2 for
// no, 0 for Esc or a window that does not fit. A table covers the keys; the other tests look at
// the screen, the style and the window stack. When the script runs out, the waiting dialog ends
// with ScriptExhausted, which is how a test stops in the middle of a choice.
constexpr kit::Byte Normal = 0x1E, Selected = 0x70;

struct Case {
  const char* keys;   // key names, or one typed character after "type:"
  int initial;
  int result;
};

class ChoiceDialog : public ::testing::TestWithParam<Case> {};

void script(HeadlessKit& hk, const std::string& keys) {
  if (keys.starts_with("type:")) {
    // Skips the five characters of "type:".
    hk.backend.type(keys.substr(5));
  } else {
    hk.backend.keys(keys);
  }
}

TEST_P(ChoiceDialog, KeysGiveTheirChoice) {
  HeadlessKit hk;
  script(hk, GetParam().keys);
  EXPECT_EQ(choiceDialog(hk.kit, 18, 5, Normal, Selected, GetParam().initial), GetParam().result);
  EXPECT_TRUE(hk.backend.scriptEmpty()) << "every key was read, none more";
}

// With two choices Left and Right both go to the other one, round the ends: Left Right Left from 2
// passes 1 and 2 and stops at 1.
INSTANTIATE_TEST_SUITE_P(
    Keys, ChoiceDialog,
    ::testing::Values(Case{"Enter", 2, 2}, Case{"Enter", 1, 1}, Case{"type:y", 2, 1},
                      Case{"type:Y", 2, 1}, Case{"type:n", 1, 2}, Case{"type:N", 1, 2},
                      Case{"Left Enter", 2, 1}, Case{"Right Enter", 2, 1},
                      Case{"Left Right Left Enter", 2, 1}, Case{"Home Enter", 2, 1},
                      Case{"End Enter", 1, 2}, Case{"Up Down F1 Enter", 2, 2},
                      Case{"Esc", 2, 0}, Case{"Left Esc", 2, 0}));

TEST(ChoiceDialogScreen, ShowsBothChoicesWithTheCurrentOneHighlighted) {
  HeadlessKit hk;
  auto& screen = hk.screen();
  screen.writeAt(std::string(80, '.'), 5, 1, 7);
  hk.backend.type("н").keys("Left");  // н is not a hot key
  // Had н been taken as an answer, the call would return instead of throwing.
  EXPECT_THROW(choiceDialog(hk.kit, 18, 5, Normal, Selected, 2), kit::headless::ScriptExhausted);

  EXPECT_EQ(hk.backend.text(17, 5, 8), ".Yes No.");
  EXPECT_EQ(hk.backend.attr(18, 5), Selected) << "Left moved to Yes";
  // The cells are 18 to 23, and the second choice begins with the blank at 21.
  EXPECT_EQ(hk.backend.attr(21, 5), Normal);
  EXPECT_FALSE(hk.backend.shownCursor().visible);
}

TEST(ChoiceDialogScreen, PutsBackWhatLayUnderIt) {
  HeadlessKit hk;
  hk.screen().writeAt(std::string(80, '.'), 5, 1, 7);
  hk.backend.keys("Enter");
  choiceDialog(hk.kit, 18, 5, Normal, Selected, 2);
  // The backend shows what was last sent to it, so the restored cells are flushed before they are
  // read.
  hk.screen().flush();
  EXPECT_EQ(hk.backend.text(17, 5, 8), "........");
  EXPECT_EQ(hk.backend.attr(18, 5), 7);
}

TEST(ChoiceDialogScreen, AWindowThatDoesNotFitAnswersEscWithoutReadingAKey) {
  HeadlessKit hk;
  hk.backend.keys("Enter");
  // Six cells from column 76 would end at 81, one past the edge.
  EXPECT_EQ(choiceDialog(hk.kit, 76, 5, Normal, Selected, 2), 0);
  EXPECT_FALSE(hk.backend.scriptEmpty());
}

TEST(ChoiceDialogScreen, NoShadowOrGrowingWhateverTheStyleSays) {
  HeadlessKit hk;
  hk.kit.windows.style.shadowOn = true;
  hk.kit.windows.style.explodeOn = true;
  hk.backend.type("y");
  choiceDialog(hk.kit, 18, 5, Normal, Selected, 2);
  // No tone and no time passed are the signs that the window did not grow.
  EXPECT_TRUE(hk.sound.tones.empty());
  EXPECT_EQ(hk.clock.nowMs(), 0u);
  EXPECT_TRUE(hk.kit.windows.style.shadowOn) << "the style is put back";
  EXPECT_TRUE(hk.kit.windows.style.explodeOn);
}

TEST(ChoiceDialogScreen, AWaitThatThrowsLeavesTheCallersWindowOnTopAndTheScreenPutBack) {
  HeadlessKit hk;
  kit::WindowLayout layout;
  layout.frame = kit::Rect{10, 3, 40, 8};
  kit::WindowHandle own = kit::NoWindow;
  ASSERT_TRUE(hk.kit.windows.create(own, layout));
  ASSERT_TRUE(hk.kit.windows.show(own));
  // Written in the window's own coordinates: its row 2 is screen row 5, where the dialog will lie,
  // and 29 dots fill the inside from column 11 to 39.
  hk.screen().writeAt(std::string(29, '.'), 2, 1, 7);
  const std::string before = hk.row(5);
  hk.backend.keys("Left");  // then the script runs out, as a break key would end the wait
  EXPECT_THROW(choiceDialog(hk.kit, 18, 5, Normal, Selected, 2), kit::headless::ScriptExhausted);
  EXPECT_EQ(hk.kit.windows.top(), own) << "the dialog's window is off the stack";
  EXPECT_EQ(hk.row(5), before);
}

}  // namespace
}  // namespace ui
