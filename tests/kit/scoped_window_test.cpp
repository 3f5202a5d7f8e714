// Scoped windows and saved areas: the screen comes back however the scope ends.
#include <gtest/gtest.h>

#include <stdexcept>

#include "kit/headless/headless_kit.h"
#include "kit/saved_area.h"
#include "kit/scoped_window.h"

namespace kit {
namespace {

WindowSpec spec(Rect frame) {
  WindowSpec s;
  s.frame = frame;
  s.clearOnShow = true;
  s.bodyAttr = 0x1F;
  return s;
}

class ScopedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int y = 1; y <= ScreenHeight; ++y)
      for (int x = 1; x <= ScreenWidth; ++x)
        hk.screen().setCell(x, y, Cell{static_cast<Byte>('a' + (x + y) % 26), 7});
    before = hk.screen().cells();
  }
  Windows& windows() { return hk.kit.windows; }
  headless::HeadlessKit hk;
  CellBuffer before{};
};

TEST_F(ScopedWindowTest, AnExceptionTakesTheWindowOffAndFreesIt) {
  WindowHandle made = NoWindow;
  try {
    ScopedWindow w(windows(), spec({10, 5, 30, 9}));
    ASSERT_TRUE(w.show());
    made = w.handle();
    throw std::runtime_error("key wait ended");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(windows().top(), NoWindow);
  EXPECT_FALSE(windows().exists(made));
  EXPECT_EQ(hk.screen().cells(), before);
}

TEST_F(ScopedWindowTest, EndingUnderAnotherWindowLeavesThatOneShownAndTheScreenRight) {
  WindowHandle other = NoWindow;
  ASSERT_TRUE(windows().create(other, spec({20, 7, 50, 12})));
  {
    ScopedWindow mine(windows(), spec({10, 5, 30, 9}));
    ASSERT_TRUE(mine.show());
    ASSERT_TRUE(windows().show(other));
  }
  EXPECT_EQ(windows().top(), other);
  windows().hideTop();
  windows().destroy(other);
  EXPECT_EQ(hk.screen().cells(), before);
}

TEST_F(ScopedWindowTest, AShownWindowGoesByItsHandleAndStaysMade) {
  WindowHandle owned = NoWindow, other = NoWindow;
  ASSERT_TRUE(windows().create(owned, spec({10, 5, 30, 9})));
  ASSERT_TRUE(windows().create(other, spec({20, 7, 50, 12})));
  try {
    const ShownWindow shown(windows(), owned);
    ASSERT_TRUE(shown.shown());
    ASSERT_TRUE(windows().show(other));  // someone else's window ends on top
    throw std::runtime_error("key wait ended");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(windows().top(), other);
  EXPECT_TRUE(windows().exists(owned));
  EXPECT_FALSE(windows().isShown(owned));
  windows().hideTop();
  EXPECT_EQ(hk.screen().cells(), before);
}

TEST_F(ScopedWindowTest, ShortMemoryMakesNoWindow) {
  hk.memory.largest = 10;
  hk.memory.free = 10;
  ScopedWindow w(windows(), spec({10, 5, 30, 9}));
  EXPECT_FALSE(w.ok());
  EXPECT_FALSE(w.show());
  EXPECT_EQ(windows().top(), NoWindow);
}

TEST_F(ScopedWindowTest, SavedAreaPutsTheCellsBack) {
  {
    const SavedArea area(hk.screen(), Rect{5, 5, 20, 6});
    ASSERT_TRUE(area.ok());
    hk.screen().writeAt("xxxxxxxxxxxxxxxx", 5, 5, 0x4F);
  }
  EXPECT_EQ(hk.screen().cells(), before);
}

}  // namespace
}  // namespace kit
