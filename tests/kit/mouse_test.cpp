// The mouse routines over scripted presses, with and without a mouse.
#include <gtest/gtest.h>

#include "kit/headless/headless_kit.h"

namespace kit {
namespace {

using headless::HeadlessKit;

TEST(Mouse, PressesComeAsKeyWordsAndMoveThePointer) {
  HeadlessKit hk;
  Mouse& mouse = hk.kit.mouse;
  ASSERT_TRUE(mouse.present());
  // The whole script is queued before the first read, and each waitKeyOrClick() below takes one
  // entry in this order. The pointer is therefore checked right after the wait that moved it. The
  // left click at column 12, row 7 has to come back as a key word with character 0.
  hk.backend.click(12, 7).key(key::Down).click(3, 20, scan::MouseRight).click(5, 5,
                                                                               scan::MouseMiddle);
  EXPECT_EQ(mouse.waitKeyOrClick(), makeKey(scan::MouseLeft, 0));
  EXPECT_EQ(mouse.column(), 12);
  EXPECT_EQ(mouse.row(), 7);
  EXPECT_TRUE(mouse.inArea(12, 7, 12, 7));
  EXPECT_TRUE(mouse.inArea(10, 5, 20, 9));
  EXPECT_FALSE(mouse.inArea(13, 1, 80, 25));
  EXPECT_EQ(mouse.waitKeyOrClick(), key::Down);
  EXPECT_EQ(mouse.waitKeyOrClick(), makeKey(scan::MouseRight, 0));
  EXPECT_EQ(mouse.row(), 20);
  EXPECT_EQ(mouse.waitKeyOrClick(), makeKey(scan::MouseMiddle, 0));

  mouse.moveTo(30, 9);
  EXPECT_TRUE(mouse.inArea(30, 9, 30, 9));
  // Each coordinate is limited separately: 200 becomes the last column and -4 becomes row 1.
  mouse.moveTo(200, -4);  // kept on the screen
  EXPECT_EQ(mouse.column(), ScreenWidth);
  EXPECT_EQ(mouse.row(), 1);
}

TEST(Mouse, WithoutAMouseEverythingDoesNothing) {
  HeadlessKit hk;
  // The mouse is taken away after the kit is built, so present() has to reflect the backend as it
  // is now.
  hk.backend.mouse = false;
  Mouse& mouse = hk.kit.mouse;
  EXPECT_FALSE(mouse.present());
  mouse.show();
  EXPECT_FALSE(mouse.shown());
  mouse.moveTo(10, 10);
  EXPECT_EQ(mouse.row(), 1);
  EXPECT_FALSE(mouse.inArea(1, 1, ScreenWidth, ScreenHeight));
  // The click is queued ahead of Enter, so the wait must pass over it without moving the pointer.
  hk.backend.click(10, 10).key(key::Enter);
  EXPECT_EQ(mouse.waitKeyOrClick(), key::Enter);
  EXPECT_EQ(mouse.row(), 1);
}

}  // namespace
}  // namespace kit
