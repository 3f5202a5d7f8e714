// The window stack: what each show, hide and raise leaves on the screen,
// and the active window, attribute and cursor it leaves in force.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"

namespace kit {
namespace {

using headless::HeadlessKit;
using namespace kit::literals;

// Body, frame and header get different attributes, so a test can tell from a cell's colour which
// part drew it.
WindowLayout framedLayout(Rect frame, Byte body = 0x1F, std::string_view header = {}) {
  WindowLayout s;
  s.frame = frame;
  s.clearOnShow = true;
  s.bodyAttr = body;
  s.frameAttr = 0x1B;
  s.headerAttr = 0x1E;
  s.header = Text(header);
  return s;
}

class WindowsTest : public ::testing::Test {
 protected:
  // A screen where every cell differs from its neighbours, so any cell put
  // back in the wrong place shows.
  void SetUp() override {
    for (int y = 1; y <= ScreenHeight; ++y)
      for (int x = 1; x <= ScreenWidth; ++x)
        screen().setCell(x, y, Cell{static_cast<Byte>('a' + (x + 3 * y) % 26),
                                    static_cast<Byte>((x * 7 + y) % 0x70)});
    // The copy is row by row, so the cell at x, y has the index (y - 1) * ScreenWidth + x - 1.
    background = screen().cells();
  }
  Screen& screen() { return hk.screen(); }
  Windows& windows() { return hk.kit.windows; }
  std::string text(int x, int y, int n) { return cp866::glyphsToUtf8(screen().readAt(n, y, x)); }
  WindowHandle make(const WindowLayout& layout) {
    WindowHandle h = NoWindow;
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one. After a failure the test goes on with NoWindow.
    EXPECT_TRUE(windows().create(h, layout));
    return h;
  }
  // ASSERT leaves this helper at the first wrong cell, which avoids up to a screenful of messages,
  // but the calling test continues.
  void expectBackground() {
    for (int y = 1; y <= ScreenHeight; ++y)
      for (int x = 1; x <= ScreenWidth; ++x)
        ASSERT_EQ(screen().cell(x, y), background[(y - 1) * ScreenWidth + x - 1]) << x << "," << y;
  }
  Cell under(int x, int y) const { return background[(y - 1) * ScreenWidth + x - 1]; }

  HeadlessKit hk;
  CellBuffer background{};
};

TEST_F(WindowsTest, ShowDrawsFrameHeaderAndClearedInteriorAndMakesItCurrent) {
  // The header has 6 cells and the inner width is 19, so 13 line cells are left: 6 before it and 7
  // after. It starts at column 17, which puts the letter at column 18 in the header's attribute.
  const WindowHandle w = make(framedLayout({10, 5, 30, 9}, 0x1F, " Окно "_866));
  // Creating a window does not put it on the stack; only show() does.
  EXPECT_EQ(windows().top(), NoWindow);
  ASSERT_TRUE(windows().show(w));
  EXPECT_EQ(windows().top(), w);
  EXPECT_EQ(text(10, 5, 21), "╒══════ Окно ═══════╕");
  EXPECT_EQ(text(10, 6, 21), "│                   │");
  EXPECT_EQ(text(10, 9, 21), "╘═══════════════════╛");
  EXPECT_EQ(hk.attr(10, 5), 0x1B);
  EXPECT_EQ(hk.attr(18, 5), 0x1E);
  EXPECT_EQ(hk.attr(11, 6), 0x1F);
  // The active window is the frame less one cell on each side, and the cursor starts in its first
  // cell.
  EXPECT_EQ(screen().window(), (Rect{11, 6, 29, 8}));
  EXPECT_EQ(screen().currentAttr(), 0x1F);
  EXPECT_EQ(screen().cursorScreenColumn(), 11);
  EXPECT_EQ(screen().cursorScreenRow(), 6);
  EXPECT_EQ(screen().cell(9, 5), under(9, 5));
  EXPECT_EQ(screen().cell(31, 10), under(31, 10)) << "no shadow unless asked for";
}

TEST_F(WindowsTest, UnclearedWindowKeepsWhatWasUnderItsInterior) {
  WindowLayout layout = framedLayout({10, 5, 30, 9});
  // With clearing off, the show draws the frame but must leave the letters inside it.
  layout.clearOnShow = false;
  ASSERT_TRUE(windows().show(make(layout)));
  EXPECT_EQ(screen().cell(15, 7), under(15, 7));
}

TEST_F(WindowsTest, SecondShowReturnsFalseAndChangesNothing) {
  const WindowHandle w = make(framedLayout({10, 5, 30, 9}));
  ASSERT_TRUE(windows().show(w));
  screen().write("typed");
  const CellBuffer cells = screen().cells();
  const int x = screen().cursorScreenColumn();
  // This differs from the window's own 0x1F, so a second show that made the window current again
  // would be noticed.
  screen().setCurrentAttr(0x4E);

  EXPECT_FALSE(windows().show(w));
  EXPECT_EQ(screen().cells(), cells);
  EXPECT_EQ(screen().cursorScreenColumn(), x);
  EXPECT_EQ(screen().currentAttr(), 0x4E);
  ASSERT_EQ(windows().hideTop(), w);
  expectBackground();
  EXPECT_EQ(windows().hideTop(), NoWindow) << "it was pushed once only";
}

TEST_F(WindowsTest, HideRestoresTheScreenWindowAttributeAndCursorInForceBefore) {
  screen().setWindow(5, 4, 60, 20);
  screen().setCurrentAttr(0x2A);
  // Cursor positions are relative to the window at column 5, row 4, so 7, 3 is screen column 5 + 7
  // - 1 = 11 and row 4 + 3 - 1 = 6, as checked after the hide.
  screen().moveCursor(7, 3);
  screen().cursorHidden();
  const WindowHandle w = make(framedLayout({10, 5, 30, 9}));
  // The shape changes between creation and show to tell two rules apart: the window starts with
  // the shape from its creation, and hiding gives back the shape from just before the show.
  screen().cursorNormal();
  ASSERT_TRUE(windows().show(w));
  EXPECT_EQ(screen().cursorShape(), CursorShape::Hidden) << "the shape at its creation";
  screen().cursorNormal();
  screen().write("some text");

  EXPECT_EQ(windows().hideTop(), w);
  expectBackground();
  EXPECT_EQ(screen().window(), (Rect{5, 4, 60, 20}));
  EXPECT_EQ(screen().currentAttr(), 0x2A);
  EXPECT_EQ(screen().cursorScreenColumn(), 11);
  EXPECT_EQ(screen().cursorScreenRow(), 6);
  EXPECT_EQ(screen().cursorShape(), CursorShape::Normal) << "the shape before the show";
  EXPECT_EQ(windows().top(), NoWindow);
  EXPECT_TRUE(windows().exists(w));

  ASSERT_TRUE(windows().show(w));
  EXPECT_EQ(screen().cursorShape(), CursorShape::Normal) << "the shape last used in it";
}

TEST_F(WindowsTest, HidingTheTopResumesTheWindowBelowWhereItStopped) {
  const WindowHandle log = make(framedLayout({1, 1, 80, 25}, 0x17));
  const WindowHandle box = make(framedLayout({20, 8, 50, 14}, 0x4F));
  ASSERT_TRUE(windows().show(log));
  // The text stops in the middle of a line. After the box is hidden, the next write must continue
  // at that cell and not at the start of the window.
  screen().write("line one\r\nline two");
  ASSERT_TRUE(windows().show(box));
  screen().write("in the box");
  EXPECT_EQ(windows().hideTop(), box);

  EXPECT_EQ(windows().top(), log);
  EXPECT_EQ(screen().window(), (Rect{2, 2, 79, 24}));
  EXPECT_EQ(screen().currentAttr(), 0x17);
  screen().write(", more");
  EXPECT_EQ(text(2, 3, 14), "line two, more");
  EXPECT_EQ(text(20, 8, 3), "   ") << "the log's interior is back";
}

TEST_F(WindowsTest, KeepContentsWindowBringsBackItsTextAndCursor) {
  for (const bool explode : {false, true}) {
    SCOPED_TRACE(explode ? "growing and shrinking" : "plain");
    // Each pass starts from the full background again, because the writeAt() below leaves foreign
    // text on the screen.
    SetUp();
    windows().style = WindowStyle{true, explode, 10, false};
    WindowLayout layout = framedLayout({10, 5, 30, 9});
    layout.keepContents = true;
    const WindowHandle w = make(layout);
    ASSERT_TRUE(windows().show(w));
    screen().write("kept\r\nxy");
    screen().cursorHidden();
    ASSERT_EQ(windows().hideTop(), w);
    expectBackground();
    // This lands on the place of the hidden window's second text line. The text can come back only
    // from the window's own buffer, not from what the screen holds.
    screen().writeAt("overwritten", 7, 12, 0x70);
    screen().cursorNormal();

    ASSERT_TRUE(windows().show(w));
    EXPECT_EQ(text(10, 5, 3), "╒══");
    EXPECT_EQ(text(11, 6, 4), "kept");
    EXPECT_EQ(text(11, 7, 3), "xy ");
    EXPECT_EQ(screen().cell(20, 10).attr, 7) << "the shadow is cast again";
    // The cursor stood after "xy", so it returns to column 11 + 2 = 13 of the second interior row.
    EXPECT_EQ(screen().cursorScreenColumn(), 13);
    EXPECT_EQ(screen().cursorScreenRow(), 7);
    EXPECT_EQ(screen().cursorShape(), CursorShape::Hidden);
    windows().hideTop();
  }

  // The same steps without keepContents: the second show clears the interior and puts the cursor
  // back at its first cell, column 41.
  const WindowHandle p = make(framedLayout({40, 5, 60, 9}));
  ASSERT_TRUE(windows().show(p));
  screen().write("gone");
  ASSERT_EQ(windows().hideTop(), p);
  ASSERT_TRUE(windows().show(p));
  EXPECT_EQ(text(41, 6, 4), "    ") << "a window without kept contents starts afresh";
  EXPECT_EQ(screen().cursorScreenColumn(), 41);
}

TEST_F(WindowsTest, ShadowRecoloursTheCellsBelowAndRightAndHideRestoresThem) {
  windows().style.shadowOn = true;
  const WindowHandle w = make(framedLayout({10, 5, 30, 9}));
  ASSERT_TRUE(windows().show(w));
  // The shadow is the frame moved two columns right and one row down, as far as it sticks out.
  // Below the frame that is row 10, columns 12 to 32, and beside it columns 31 and 32 from row 6.
  // Only the attribute becomes 7; the characters stay.
  for (int x = 12; x <= 32; ++x) {
    EXPECT_EQ(screen().cell(x, 10).attr, 7) << x;
    EXPECT_EQ(screen().cell(x, 10).ch, under(x, 10).ch) << x;
  }
  for (int y = 6; y <= 9; ++y)
    for (int x = 31; x <= 32; ++x) EXPECT_EQ(screen().cell(x, y), (Cell{under(x, y).ch, 7})) << x << "," << y;
  // These cells lie just outside the shadow's edges, so one that is a row or column too large
  // fails here.
  for (const auto& [x, y] : {std::pair{31, 5}, {32, 5}, {10, 10}, {11, 10}, {33, 10}, {33, 6}, {12, 11}})
    EXPECT_EQ(screen().cell(x, y), under(x, y)) << x << "," << y;
  windows().hideTop();
  expectBackground();
}

TEST_F(WindowsTest, NoShadowWhereItWouldLeaveTheScreen) {
  struct Case {
    Rect frame;
    bool shadow;
  };
  // The shadow needs x2 + 2 <= 80 and y2 + 1 <= 25. The frame ending at column 79 would reach 81,
  // and the one ending at row 25 would reach 26. The last frame reaches exactly 80 and 25.
  const std::vector<Case> cases = {
      {{60, 5, 79, 10}, false},  // two columns would pass column 80
      {{60, 5, 80, 10}, false},
      {{10, 20, 30, 25}, false},  // the row below would pass row 25
      {{10, 5, 78, 24}, true},    // just fits
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frame.x1 << "," << c.frame.y1 << "-" << c.frame.x2 << "," << c.frame.y2);
    SetUp();
    windows().style.shadowOn = true;
    const WindowHandle w = make(framedLayout(c.frame));
    ASSERT_TRUE(windows().show(w));
    // Counts the changed cells outside the frame. With one window shown, the shadow accounts for
    // them, so the count is zero exactly when none was cast.
    int recoloured = 0;
    for (int y = 1; y <= ScreenHeight; ++y)
      for (int x = 1; x <= ScreenWidth; ++x)
        if (!c.frame.contains(x, y) && !(screen().cell(x, y) == under(x, y))) ++recoloured;
    EXPECT_EQ(recoloured > 0, c.shadow);
    windows().hideTop();
    expectBackground();
  }
}

TEST_F(WindowsTest, StyleSettingsAreCopiedAtCreation) {
  windows().style.shadowOn = true;
  windows().style.explodeOn = false;
  const WindowHandle first = make(framedLayout({10, 5, 30, 9}));
  windows().style.shadowOn = false;
  windows().style.explodeOn = true;
  const WindowHandle second = make(framedLayout({40, 5, 60, 9}));
  // The style goes back to its initial values before either show, so what the shows do can come
  // only from the settings each window took at creation.
  windows().style = WindowStyle{};

  const auto start = hk.clock.nowMs();
  ASSERT_TRUE(windows().show(first));
  EXPECT_EQ(hk.clock.nowMs(), start) << "created without growing";
  EXPECT_EQ(screen().cell(20, 10).attr, 7) << "created with a shadow";

  ASSERT_TRUE(windows().show(second));
  // The first show took no time, so time that has passed since start belongs to the second one.
  EXPECT_GT(hk.clock.nowMs(), start) << "created growing";
  EXPECT_EQ(screen().cell(50, 10), under(50, 10)) << "created without a shadow";
  EXPECT_FALSE(hk.sound.tones.empty()) << "created with ExplodeSound on (the initial value)";
}

TEST_F(WindowsTest, GrowAndShrinkStepOnTheClockWithTonesOnlyWhileExplodeSoundIsOn) {
  // A 41 x 6 window grows in 21 steps: half its width, rounded up.
  constexpr int Steps = 21;
  std::vector<unsigned> falling;
  // Each step lowers the tone by 35 Hz, from 1285 at step 1 to 585 at step 21.
  for (int k = 1; k <= Steps; ++k) falling.push_back(1320 - 35 * k);

  for (const bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "with sound" : "silent");
    // Both passes share the sound recorder, so it is emptied before each one.
    hk.sound.tones.clear();
    hk.sound.silences = 0;
    windows().style = WindowStyle{false, true, 10, sound};
    const WindowHandle w = make(framedLayout({20, 11, 60, 16}));
    windows().style.explodeSound = !sound;  // later changes do not count
    windows().style.explodeStepDelay = 99;

    const auto start = hk.clock.nowMs();
    const int presents = hk.backend.presents();
    ASSERT_TRUE(windows().show(w));
    // Each of the 21 steps waits 10 ms of virtual time, 210 ms in all. If the delay of 99 set
    // after creation were used, this would fail.
    EXPECT_EQ(hk.clock.nowMs() - start, 10u * Steps);
    EXPECT_GE(hk.backend.presents() - presents, Steps) << "each step is seen";
    EXPECT_EQ(hk.backend.text(20, 11, 3), "╒══") << "the last step is the whole window";
    EXPECT_EQ(hk.sound.tones, sound ? falling : std::vector<unsigned>{});
    // The sound is switched off once after the last step, not between the steps.
    EXPECT_EQ(hk.sound.silences, sound ? 1 : 0);

    ASSERT_EQ(windows().hideTop(), w);
    EXPECT_EQ(hk.clock.nowMs() - start, 2 * 10u * Steps);
    // Shrinking plays the same falling tones as growing. The recorder still holds those of the
    // show, so the sequence is expected twice, and the time doubles to 420 ms.
    std::vector<unsigned> both = falling;
    both.insert(both.end(), falling.begin(), falling.end());
    EXPECT_EQ(hk.sound.tones, sound ? both : std::vector<unsigned>{});
    EXPECT_EQ(hk.sound.silences, sound ? 2 : 0);
    expectBackground();
    windows().destroy(w);
  }
}

// Records the first frame presented, to see the first growing step.
struct FirstFrame : Backend {
  explicit FirstFrame(headless::HeadlessBackend& b) : inner(b) {}
  // Keeps a copy of the first frame since first was last emptied, and passes each frame on to the
  // inner backend.
  void present(const CellBuffer& cells, const CursorState& c) override {
    if (!first) first = cells;
    inner.present(cells, c);
  }
  std::optional<InputEvent> waitInput(int t) override { return inner.waitInput(t); }
  bool inputPending() override { return inner.inputPending(); }
  void beep() override { inner.beep(); }
  void sleepMs(int ms) override { inner.sleepMs(ms); }
  bool behind() override { return inner.behind(); }
  bool hasMouse() const override { return inner.hasMouse(); }
  // Held by reference, so the inner backend must outlive this object.
  headless::HeadlessBackend& inner;
  std::optional<CellBuffer> first;
};

TEST(Growing, StartsFromTheCentre) {
  HeadlessKit hk;
  FirstFrame probe(hk.backend);
  // The kit's own screen presents straight to its backend, so a separate screen and window stack
  // are built over the probe.
  Screen screen(probe, hk.clock, hk.memory);
  Windows windows(screen, hk.memory, hk.sound);
  windows.style = WindowStyle{false, true, 10, false};
  WindowHandle h = NoWindow;
  ASSERT_TRUE(windows.create(h, framedLayout({20, 11, 60, 16})));
  screen.flush();
  // Drops the frame recorded up to now, so that the next one recorded is the first growing step.
  probe.first.reset();
  ASSERT_TRUE(windows.show(h));
  ASSERT_TRUE(probe.first.has_value());
  int changed = 0;
  for (int y = 1; y <= ScreenHeight; ++y)
    for (int x = 1; x <= ScreenWidth; ++x)
      if (!((*probe.first)[(y - 1) * ScreenWidth + x - 1] == Cell{})) {
        ++changed;
        // The frame's middle column is (20 + 60) / 2 = 40, and the first step may reach three
        // columns to either side of it. Its rows, 12 to 15, lie one inside the frame's 11 to 16.
        EXPECT_TRUE((Rect{37, 12, 43, 15}).contains(x, y)) << x << "," << y;
      }
  // Without this the test would also pass if the first frame showed nothing at all.
  EXPECT_GT(changed, 0);
}

TEST_F(WindowsTest, RaisingAnOverlappedWindowRedrawsItOnTopAndKeepsTheStackConsistent) {
  windows().style.shadowOn = true;
  WindowLayout a = framedLayout({10, 5, 40, 15}, 0x1F, "A");
  a.keepContents = true;
  const WindowHandle wa = make(a);
  const WindowHandle wb = make(framedLayout({30, 10, 60, 20}, 0x4F, "B"));
  const WindowHandle wc = make(framedLayout({5, 18, 20, 22}, 0x2F, "C"));
  ASSERT_TRUE(windows().show(wa));
  screen().write("text of A");
  ASSERT_TRUE(windows().show(wb));
  screen().write("B");
  // Taken while B is on top and before C is shown, as the reference for B's cells once A and C are
  // gone again.
  const CellBuffer bOnTop = screen().cells();
  ASSERT_TRUE(windows().show(wc));
  screen().write("C");

  EXPECT_FALSE(windows().raise(make(framedLayout({1, 1, 5, 5})))) << "not on the screen";
  // The stack goes from A, B, C to B, C, A. A was the lowest, so its cells covered by B have to
  // come from what was saved, and what lies under B and C has to be worked out again without A.
  ASSERT_TRUE(windows().raise(wa));
  EXPECT_EQ(windows().top(), wa);
  // Column 40 is A's right edge and row 10 is B's top edge, so this cell shows which of the two is
  // in front. A's shadow starts at column 41.
  EXPECT_EQ(text(40, 10, 1), "│") << "A's frame lies over B";
  EXPECT_EQ(text(41, 10, 1), "═") << "B shows beside A";
  EXPECT_EQ(screen().cell(41, 11).attr, 7) << "A's shadow falls on B";
  EXPECT_EQ(text(6, 19, 1), "C");
  EXPECT_EQ(screen().window(), (Rect{11, 6, 39, 14}));
  EXPECT_EQ(screen().currentAttr(), 0x1F);
  screen().write(", again");
  EXPECT_EQ(text(11, 6, 16), "text of A, again") << "the cursor is where A was covered";

  // Hiding A gives back B as it was, then C, then the background.
  ASSERT_EQ(windows().hideTop(), wa);
  EXPECT_EQ(screen().window(), (Rect{6, 19, 19, 21})) << "C was on top before the raise";
  EXPECT_EQ(screen().currentAttr(), 0x2F);
  ASSERT_EQ(windows().hideTop(), wc);
  // Only B's own rectangle is compared, since the snapshot still had A around it.
  for (int y = 10; y <= 20; ++y)
    for (int x = 30; x <= 60; ++x) ASSERT_EQ(screen().cell(x, y), bOnTop[(y - 1) * ScreenWidth + x - 1]) << x << "," << y;
  EXPECT_EQ(screen().window(), (Rect{31, 11, 59, 19}));
  ASSERT_EQ(windows().hideTop(), wb);
  EXPECT_EQ(windows().top(), NoWindow);
  expectBackground();
}

TEST_F(WindowsTest, CreateFailsWhenMemoryLacksTheBuffers) {
  struct Case {
    const char* name;
    bool keep, shadow;
    std::size_t largest, free;
    bool created;
  };
  // A 10 x 5 frame takes 100 bytes; with a shadow the saved part is 12 x 6.
  const std::vector<Case> cases = {
      {"enough", false, false, 100, 100, true},
      {"largest block too small", false, false, 99, 1000, false},
      {"shadow needs more", false, true, 143, 1000, false},
      {"shadow fits", false, true, 144, 144, true},
      {"kept contents need a second buffer", true, false, 100, 199, false},
      {"kept contents fit", true, false, 100, 200, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    hk.memory.largest = c.largest;
    hk.memory.free = c.free;
    windows().style.shadowOn = c.shadow;
    WindowLayout layout = framedLayout({10, 5, 19, 9});
    layout.keepContents = c.keep;
    // A marker value that shows whether create() wrote to the handle. It must stay as it was when
    // the window is refused.
    WindowHandle h = 12345;
    EXPECT_EQ(windows().create(h, layout), c.created);
    EXPECT_EQ(h != 12345, c.created);
    EXPECT_EQ(windows().exists(h), c.created);
  }
}

TEST_F(WindowsTest, CreateRefusesRectanglesOffTheScreenOrTooSmallForAFrame) {
  // In order: column 0, column 81, a right edge left of the left edge, and a frame two columns
  // wide, which has no room for an interior.
  for (const Rect r : {Rect{0, 1, 10, 5}, Rect{70, 20, 81, 25}, Rect{10, 10, 9, 12}, Rect{10, 10, 11, 15}}) {
    WindowHandle h = NoWindow;
    EXPECT_FALSE(windows().create(h, framedLayout(r))) << r.x1 << "," << r.y1 << "-" << r.x2 << "," << r.y2;
  }
  WindowLayout bare = framedLayout({10, 10, 10, 10});
  // Without a frame nothing is taken off the sides, so a single cell is a valid window and is its
  // own interior.
  bare.framed = false;
  WindowHandle h = NoWindow;
  ASSERT_TRUE(windows().create(h, bare));
  EXPECT_EQ(windows().interior(h), (Rect{10, 10, 10, 10}));
}

TEST_F(WindowsTest, DestroyFreesHiddenWindowsOnly) {
  const WindowHandle w = make(framedLayout({10, 5, 30, 9}));
  // Destroying NoWindow has no effect, so a handle that was never filled can be passed.
  windows().destroy(NoWindow);
  ASSERT_TRUE(windows().show(w));
  windows().destroy(w);
  EXPECT_TRUE(windows().exists(w)) << "a window on the screen is kept";
  ASSERT_EQ(windows().hideTop(), w);
  expectBackground();
  windows().destroy(w);
  EXPECT_FALSE(windows().exists(w));
  // The handle of a destroyed window is still accepted as an argument, but it shows nothing and
  // returns false.
  EXPECT_FALSE(windows().show(w));
}

}  // namespace
}  // namespace kit
