// Scoped windows and saved areas: the screen comes back however the scope ends.
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

#include "kit/headless/headless_kit.h"
#include "kit/saved_area.h"
#include "kit/scoped_window.h"

namespace kit {
namespace {

// Only the frame varies between the tests here. Clearing on show makes the window overwrite the
// patterned cells, so a missing restore is visible.
WindowLayout layout(Rect frame) {
  WindowLayout s;
  s.frame = frame;
  s.clearOnShow = true;
  s.bodyAttr = 0x1F;
  return s;
}

class ScopedWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The letter depends on x + y, so cells put back one column or one row off differ from the
    // snapshot.
    for (int y = 1; y <= ScreenHeight; ++y)
      for (int x = 1; x <= ScreenWidth; ++x)
        hk.screen().setCell(x, y, Cell{static_cast<Byte>('a' + (x + y) % 26), 7});
    // The snapshot is taken after the fill and before a window exists, and it is what the tests
    // compare with at the end.
    before = hk.screen().cells();
  }
  Windows& windows() { return hk.kit.windows; }
  headless::HeadlessKit hk;
  CellBuffer before{};
};

TEST_F(ScopedWindowTest, AnExceptionTakesTheWindowOffAndFreesIt) {
  WindowHandle made = NoWindow;
  try {
    ScopedWindow w(windows(), layout({10, 5, 30, 9}));
    ASSERT_TRUE(w.show());
    // The handle is copied out because the scoped window is already destroyed when the checks run.
    made = w.handle();
    throw std::runtime_error("key wait ended");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(windows().top(), NoWindow);
  EXPECT_FALSE(windows().exists(made));
  EXPECT_EQ(hk.screen().cells(), before);
}

// The two frames overlap in columns 20 to 30, rows 7 to 9. When the lower window ends first, the
// cells saved under the upper one must no longer hold parts of it, or hiding the upper one would
// bring them back.
TEST_F(ScopedWindowTest, EndingUnderAnotherWindowLeavesThatOneShownAndTheScreenRight) {
  WindowHandle other = NoWindow;
  ASSERT_TRUE(windows().create(other, layout({20, 7, 50, 12})));
  {
    ScopedWindow mine(windows(), layout({10, 5, 30, 9}));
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
  ASSERT_TRUE(windows().create(owned, layout({10, 5, 30, 9})));
  ASSERT_TRUE(windows().create(other, layout({20, 7, 50, 12})));
  try {
    // ShownWindow takes a window that was already created, and its end only hides it. It has to
    // hide by handle: taking off the top would remove the other window, which was shown later.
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
  // A 21 x 5 frame at two bytes a cell needs 210 bytes, far more than the 10 reported here.
  hk.memory.largest = 10;
  hk.memory.free = 10;
  ScopedWindow w(windows(), layout({10, 5, 30, 9}));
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

namespace kit {
namespace {

// Like the terminal backend once an end request has come: every pause ends
// at once and every input wait throws.
class EndingBackend : public headless::HeadlessBackend {
 public:
  using HeadlessBackend::HeadlessBackend;
  // While ending, the virtual clock does not advance, because the base class is not called.
  void sleepMs(int ms) override {
    if (!ending) HeadlessBackend::sleepMs(ms);
  }
  std::optional<InputEvent> waitInput(int timeoutMs) override {
    // If a window's destructor waited for input during unwinding, this exception would escape it
    // and end the program through std::terminate.
    if (ending) throw std::runtime_error("end requested");
    return HeadlessBackend::waitInput(timeoutMs);
  }
  bool ending = false;
};

TEST(ScopedWindowUnwinding, AnExplodingWindowUnwoundByAnEndRequestGoesAtOnceAndTheScreenComesBack) {
  // The services are declared before the kit, so they are destroyed after it.
  headless::VirtualClock clock;
  headless::TestMemory memory;
  headless::RecordingSound sound;
  EndingBackend backend{clock};
  Kit kit{KitServices{backend, clock, memory, sound}};
  kit.windows.style.explodeOn = true;
  const CellBuffer before = kit.screen.cells();
  bool shown = false;
  EXPECT_THROW(
      {
        ScopedWindow w(kit.windows, layout({10, 5, 30, 9}));
        shown = w.show();
        backend.ending = true;
        throw std::runtime_error("end requested");
      },
      std::runtime_error);
  EXPECT_TRUE(shown);
  EXPECT_EQ(kit.windows.top(), NoWindow);
  EXPECT_EQ(kit.screen.cells(), before);
}

TEST(ScopedWindowUnwinding, ACtrlCTypedWhileAWindowGrowsEndsTheNextKeyWaitAndTheScreenComesBack) {
  headless::HeadlessKit hk;
  hk.kit.windows.style.explodeOn = true;
  const CellBuffer before = hk.screen().cells();
  // Ctrl+C is queued before the show, so it is already waiting during the growing. The show must
  // still finish and leave the break to waitKey().
  hk.backend.keys("CtrlC");
  bool shown = false;
  Text frameRow;
  try {
    ScopedWindow w(hk.kit.windows, layout({10, 5, 30, 9}));
    shown = w.show();
    // This reads 21 cells of row 9 from column 10, the bottom edge of the frame: a corner, 19 line
    // cells and a corner in code page 866.
    frameRow = hk.screen().readAt(21, 9, 10);
    hk.kit.keyboard.waitKey();
  } catch (const BreakRequested&) {
  }
  EXPECT_TRUE(shown) << "the growing went on to the whole window";
  EXPECT_EQ(frameRow, Text("\xD4") + Text(19, '\xCD') + "\xBE");
  EXPECT_EQ(hk.kit.windows.top(), NoWindow);
  EXPECT_EQ(hk.screen().cells(), before);
}

// A service that fails in the middle of the growing.
class FailingSound : public headless::RecordingSound {
 public:
  void tone(unsigned hz) override {
    // Three tones are recorded and the fourth call throws, so the show fails with part of the
    // window already drawn.
    if (tones.size() == 3) throw std::runtime_error("no sound");
    RecordingSound::tone(hz);
  }
};

TEST(ScopedWindowUnwinding, AShowThatThrowsWhileGrowingLeavesTheScreenAndTheActiveWindowAsTheyWere) {
  headless::VirtualClock clock;
  headless::TestMemory memory;
  FailingSound sound;
  headless::HeadlessBackend backend{clock};
  Kit kit{KitServices{backend, clock, memory, sound}};
  kit.windows.style.explodeOn = true;
  // An active window other than the full screen shows whether the failed show puts the old one
  // back.
  kit.screen.setWindow(3, 3, 40, 20);
  const CellBuffer before = kit.screen.cells();
  WindowHandle h = NoWindow;
  ASSERT_TRUE(kit.windows.create(h, layout({10, 5, 30, 9})));
  EXPECT_THROW(kit.windows.show(h), std::runtime_error);
  EXPECT_FALSE(kit.windows.isShown(h));
  EXPECT_EQ(kit.screen.cells(), before);
  EXPECT_EQ(kit.screen.window(), (Rect{3, 3, 40, 20}));
}

}  // namespace
}  // namespace kit
