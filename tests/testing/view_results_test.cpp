// The result viewer in the testing window: what each key shows of results
// of 0, 18, 19 and 40 lines.
#include "testing/view_results.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/headless/headless_kit.h"

namespace testrun {
namespace {

using kit::headless::HeadlessKit;

constexpr kit::Byte Body = 0x1E;
constexpr kit::Byte Frame = 0x1B;

ResultLines numbered(int count) {
  ResultLines lines;
  for (int i = 1; i <= count; ++i) lines.push_back("line " + std::to_string(i));
  return lines;
}

// The testing window on top, its interior covered with stale text.
struct ViewerRig {
  HeadlessKit hk;
  kit::WindowHandle window = kit::NoWindow;

  // The frame spans columns 2..79 and rows 2..21, which leaves an interior of columns 3..78 and
  // rows 3..20: 76 characters by 18 lines. The page checks rest on these sizes, so the frame
  // cannot change alone.
  ViewerRig() {
    kit::WindowLayout layout;
    layout.frame = {2, 2, 79, 21};
    layout.keepContents = true;
    layout.bodyAttr = Body;
    layout.frameAttr = Frame;
    layout.headerAttr = Frame;
    layout.header = " Window ";
    hk.kit.windows.create(window, layout);
    hk.kit.windows.show(window);
    // Written after the window is shown, in an attribute other than Body, so a row the viewer
    // fails to repaint differs in both text and attribute.
    for (int row = 3; row <= 20; ++row) hk.screen().writeAt(std::string(76, 'x'), row, 3, 0x47);
  }

  // Rows 3..20 show lines top + 1 .. top + 18, blank past the result.
  void expectPage(const ResultLines& lines, int top, const std::string& what) {
    for (int k = 1; k <= 18; ++k) {
      const int n = top + k;
      std::string expected = n <= static_cast<int>(lines.size()) ? lines[n - 1] : "";
      // Padding to the full width makes the comparison catch stale characters left behind a short
      // line.
      expected.resize(76, ' ');
      // A failed ASSERT leaves only this helper, after the first wrong row; the calling test goes
      // on.
      ASSERT_EQ(hk.backend.text(3, 2 + k, 76), expected) << what << ", row " << 2 + k;
      ASSERT_EQ(hk.backend.attr(3, 2 + k), Body) << what << ", row " << 2 + k;
      ASSERT_EQ(hk.backend.attr(78, 2 + k), Body) << what << ", row " << 2 + k;
    }
  }
};

struct Case {
  int count;
  const char* keys;  // before the closing Esc
  int top;
};

class ViewResultsKeys : public ::testing::TestWithParam<Case> {};

TEST_P(ViewResultsKeys, ShowsThePageTheKeysScrollTo) {
  const Case c = GetParam();
  ViewerRig rig;
  const ResultLines lines = numbered(c.count);
  const std::string frameTop = rig.hk.backend.row(2), frameBottom = rig.hk.backend.row(21);
  // The extra Down behind Esc is bait: exactly one key must be left in the script, or the viewer
  // read past Esc.
  rig.hk.backend.keys(std::string(c.keys) + (*c.keys ? " Esc" : "Esc")).keys("Down");

  ViewResults(rig.hk.kit, lines, Body);

  const std::string what = std::to_string(c.count) + " lines, keys " + c.keys;
  EXPECT_EQ(rig.hk.backend.scriptLeft(), 1u) << what << ": returns at Esc, reads no further";
  EXPECT_EQ(lines, numbered(c.count)) << what;
  rig.expectPage(lines, c.top, what);
  EXPECT_EQ(rig.hk.backend.row(2), frameTop) << what;
  EXPECT_EQ(rig.hk.backend.row(21), frameBottom) << what;
  EXPECT_FALSE(rig.hk.backend.shownCursor().visible) << what;
}

INSTANTIATE_TEST_SUITE_P(
    NoLines, ViewResultsKeys,
    ::testing::Values(Case{0, "", 0}, Case{0, "Home", 0}, Case{0, "End", 0}, Case{0, "PgUp", 0},
                      Case{0, "PgDn", 0}, Case{0, "Up", 0}, Case{0, "Down", 0},
                      Case{0, "Enter Space Tab F1", 0}));

// Eighteen lines just fill the interior, so the largest top is 18 - 18 = 0 and no key may move the
// page.
INSTANTIATE_TEST_SUITE_P(
    OnePage, ViewResultsKeys,
    ::testing::Values(Case{18, "", 0}, Case{18, "Down", 0}, Case{18, "PgDn", 0}, Case{18, "End", 0},
                      Case{18, "Up", 0}, Case{18, "PgUp", 0}, Case{18, "Home", 0},
                      Case{18, "Down Down End PgDn", 0}));

// The largest top is 19 - 18 = 1. PgDn asks for 18 and stops at 1; PgUp from there would give -17
// and stops at 0.
INSTANTIATE_TEST_SUITE_P(
    OneLineMore, ViewResultsKeys,
    ::testing::Values(Case{19, "Down", 1}, Case{19, "Down Down", 1}, Case{19, "Down Up", 0},
                      Case{19, "Up", 0}, Case{19, "End", 1}, Case{19, "PgDn", 1},
                      Case{19, "PgDn PgDn", 1}, Case{19, "End PgUp", 0}, Case{19, "End Home", 0},
                      Case{19, "End Up", 0}, Case{19, "Enter", 0}));

// The largest top is 40 - 18 = 22. Two PgDn ask for 36 and stop at 22, while End PgUp gives 22 -
// 18 = 4. PgDn Down Up Up passes through 18, 19, 18 and ends at 17.
INSTANTIATE_TEST_SUITE_P(
    FortyLines, ViewResultsKeys,
    ::testing::Values(Case{40, "PgDn", 18}, Case{40, "PgDn PgDn", 22}, Case{40, "PgDn PgDn PgDn", 22},
                      Case{40, "End", 22}, Case{40, "End PgUp", 4}, Case{40, "End PgUp PgUp", 0},
                      Case{40, "PgUp", 0}, Case{40, "End Home", 0}, Case{40, "Down Down Down", 3},
                      Case{40, "End Down", 22}, Case{40, "End Up", 21}, Case{40, "Up", 0},
                      Case{40, "PgDn Down Up Up", 17}, Case{40, "Enter Space Left Right Ins", 0}));

TEST(ViewResults, CharactersOtherThanEscAreIgnored) {
  ViewerRig rig;
  const ResultLines lines = numbered(40);
  // The PgDn after the typed characters shows that none of them ended the view or moved it: the
  // page must stand at exactly 18.
  rig.hk.backend.type("jq\r 1").keys("PgDn").type("\x1b");
  ViewResults(rig.hk.kit, lines, Body);
  rig.expectPage(lines, 18, "typed characters");
}

TEST(ViewResults, EveryCallStartsAtTheTop) {
  ViewerRig rig;
  const ResultLines lines = numbered(40);
  // The first call leaves the page at 22. The second gets nothing but Esc, so a scroll position
  // kept between calls would show.
  rig.hk.backend.keys("End Esc");
  ViewResults(rig.hk.kit, lines, Body);
  rig.hk.backend.keys("Esc");
  ViewResults(rig.hk.kit, lines, Body);
  rig.expectPage(lines, 0, "second call");
}

TEST(ViewResults, FullWidthLinesFillTheInteriorAndNothingBeyond) {
  ViewerRig rig;
  ResultLines lines;
  // Each line repeats its own letter, A to T. After one Down, row 3 holds B and row 20 holds S.
  for (int i = 0; i < 20; ++i) lines.push_back(std::string(76, static_cast<char>('A' + i)));
  rig.hk.backend.keys("Down Esc");
  ViewResults(rig.hk.kit, lines, Body);
  rig.expectPage(lines, 1, "after Down");
  // An overrun of one column would put different letters, B and S, on the right edge of these two
  // rows, so comparing them reveals it.
  EXPECT_EQ(rig.hk.backend.ch(79, 20), rig.hk.backend.ch(79, 3)) << "right frame edge intact";
  EXPECT_EQ(rig.hk.backend.attr(79, 20), Frame);
}

}  // namespace
}  // namespace testrun
