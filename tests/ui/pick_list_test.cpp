/*
 * Drives ui::pickList with scripted keys and clicks on a headless kit, then checks the returned
 * choice and the characters and colours left on the screen. The script has to be queued before the
 * call, because the list reads it until a choice or a cancel ends the call. If the script runs out
 * first, ScriptExhausted is thrown while the window is still drawn, and that is how the tests look
 * at an open list. Loops over several cases build a new kit each time, so that no screen or script
 * carries over.
 */
#include "ui/pick_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"
#include "kit/strings.h"

namespace {

using kit::headless::HeadlessKit;
using kit::headless::ScriptExhausted;

// The three attributes differ from one another, so a single cell's colour tells whether it belongs
// to an item, the frame or the highlight.
constexpr kit::Byte ItemAttr = 0x1F, FrameAttr = 0x1E, SelectAttr = 0x70;
constexpr ui::PickListColours Colours{ItemAttr, FrameAttr, SelectAttr};
// The window's top left corner. The frame takes column X and row Y, so text starts at X + 1 and
// the first item stands on row Y + 1.
constexpr int X = 4, Y = 4;
constexpr kit::Byte ScrollMark = 0xB1, LeftFrame = 0xB3;

std::vector<kit::Text> numbered(int n) {
  std::vector<kit::Text> items;
  for (int i = 1; i <= n; ++i) items.push_back("Item " + std::to_string(i));
  return items;
}

// A cancelled list and one still waiting both leave chosen false; stillOpen tells them apart.
struct Outcome {
  bool chosen = false;
  std::uint16_t choice = 0;
  bool stillOpen = false;  // the script ran out while the list waited
};

class PickListTest : public ::testing::Test {
 protected:
  // Takes the count from the vector, so the two agree here; tests of a differing count call
  // pickList directly. Items are taken by reference because the list pads them in place.
  Outcome run(std::vector<kit::Text>& items, std::string_view header = "", std::string_view footer = "",
              int x = X, int y = Y) {
    Outcome out;
    try {
      out.chosen = ui::pickList(hk.kit, x, y, Colours, static_cast<std::uint16_t>(items.size()),
                                header, footer, items, out.choice);
    } catch (const ScriptExhausted&) {
      out.stillOpen = true;
    }
    return out;
  }
  // What the user sees of one item row, and whether it is highlighted.
  std::string rowText(int y, int width) const { return hk.backend.text(X + 1, y, width); }
  bool highlighted(int y) const { return hk.backend.attr(X + 1, y) == SelectAttr; }
  kit::Byte markColumn(int y) const { return hk.backend.ch(X, y); }

  HeadlessKit hk;
};

// Three items need five rows: frame on 4, items on 5 to 7, frame on 8. With everything on one
// page, PgDn and PgUp go to the last and first item, and further Down presses stay on item 3.
TEST_F(PickListTest, ThreeItemsFillRowsFourToEightAndPageKeysGoToTheEnds) {
  struct Case {
    const char* keys;
    std::uint16_t choice;
  };
  for (const Case& c : {Case{"PgDn Enter", 3}, Case{"PgDn PgUp Enter", 1}, Case{"Down Enter", 2},
                        Case{"End Home Enter", 1}, Case{"Down Down Down Down Enter", 3}}) {
    HeadlessKit fresh;
    auto items = numbered(3);
    // Starts at a value no case expects, so a choice that was left unwritten would fail the check.
    std::uint16_t choice = 9;
    fresh.backend.keys(c.keys);
    EXPECT_TRUE(ui::pickList(fresh.kit, X, Y, Colours, 3, "", "", items, choice)) << c.keys;
    EXPECT_EQ(choice, c.choice) << c.keys;
  }

  auto items = numbered(3);
  const Outcome o = run(items);
  ASSERT_TRUE(o.stillOpen);
  EXPECT_EQ(hk.backend.text(X, 4, 1), "╒");
  EXPECT_EQ(hk.backend.text(X, 8, 1), "╘");
  EXPECT_EQ(rowText(5, 6), "Item 1");
  EXPECT_EQ(rowText(7, 6), "Item 3");
  EXPECT_TRUE(highlighted(5));
  EXPECT_FALSE(highlighted(6));
}

// Each key is followed by a blank, so the result can be joined directly to more key names, as in
// repeated("Down", 20) + "CtrlHome Up".
std::string repeated(const char* key, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += std::string(key) + " ";
  return s;
}

// Items are padded in place to the longest ("Item 30": 7 characters).
std::string shownItem(int n) { return kit::padRight("Item " + std::to_string(n), 7); }

TEST_F(PickListTest, ThirtyItemsScrollByOneAndByPage) {
  struct Case {
    std::string keys;
    int firstShown, current;
  };
  // The window shows 20 items. Paging shifts it by up to 20 and keeps the highlight on its row:
  // from the start PgDn can move it only to 11, so item 11 is current. When the window cannot
  // move, the highlight goes to the end instead. CtrlHome and CtrlEnd go to the first and last
  // visible item without scrolling.
  const Case cases[] = {
      {"", 1, 1},
      {repeated("Down", 19), 1, 20},
      {repeated("Down", 20), 2, 21},
      {"End", 11, 30},
      {"End PgUp", 1, 20},
      {"End PgUp PgUp", 1, 1},
      {"PgDn", 11, 11},
      {"PgDn PgDn", 11, 30},
      {"End CtrlHome", 11, 11},
      {"CtrlEnd", 1, 20},
      {"End Up", 11, 29},
      {repeated("Down", 20) + "CtrlHome Up", 1, 1},
      {"End Home", 1, 1},
  };
  for (const Case& c : cases) {
    HeadlessKit fresh;
    auto items = numbered(30);
    std::uint16_t choice = 0;
    if (!c.keys.empty()) fresh.backend.keys(c.keys);
    EXPECT_THROW(ui::pickList(fresh.kit, X, Y, Colours, 30, "", "", items, choice), ScriptExhausted);
    EXPECT_EQ(fresh.backend.text(X + 1, 5, 7), shownItem(c.firstShown)) << c.keys;
    EXPECT_EQ(fresh.backend.text(X + 1, 24, 7), shownItem(c.firstShown + 19)) << c.keys;
    EXPECT_EQ(fresh.backend.text(X, 25, 1), "╘") << c.keys;
    // Turns an item number into a screen row: after End, 4 + 30 - (11 - 1) = 24, the last item
    // row.
    const int currentRow = Y + c.current - (c.firstShown - 1);
    for (int row = 5; row <= 24; ++row)
      EXPECT_EQ(fresh.backend.attr(X + 1, row), row == currentRow ? SelectAttr : ItemAttr)
          << c.keys << " row " << row;
  }
}

TEST_F(PickListTest, LeftClickOnAVisibleItemChoosesIt) {
  auto items = numbered(30);
  // End scrolls the window to items 11 to 30 first, so a click on the top item row must give 11;
  // ignoring the scroll would give 1.
  hk.backend.keys("End").click(X + 3, 5);
  const Outcome o = run(items);
  EXPECT_TRUE(o.chosen);
  EXPECT_EQ(o.choice, 11);
}

TEST_F(PickListTest, LeftClickOnTheFrameJumpsInProportion) {
  auto items = numbered(100);
  // Row 10 of 20 stands for half of the 100 items, so item 50 becomes current. It lands on the
  // bottom row, which puts item 31 at the top, and the mark is drawn on the row that was clicked.
  hk.backend.click(X, Y + 10);  // the left frame, middle row of 20
  const Outcome o = run(items);
  ASSERT_TRUE(o.stillOpen);
  EXPECT_EQ(hk.backend.text(X + 1, 24, 8), "Item 50 ");
  EXPECT_EQ(hk.backend.attr(X + 1, 24), SelectAttr);
  EXPECT_EQ(hk.backend.text(X + 1, 5, 8), "Item 31 ");
  EXPECT_EQ(markColumn(Y + 10), ScrollMark);
}

TEST_F(PickListTest, LeftClickOnTopAndBottomFrameMovesByOneAndOutsideDoesNothing) {
  struct Case {
    std::string keys;
    int clickX, clickY;
    std::uint16_t choice;
  };
  // Enter after the click reveals where the highlight ended. The first two cases reach item 2 by
  // the click itself; the last two are already there and must stay. Items are 7 wide, so the right
  // frame is at X + 8 and X + 20 lies outside although its row holds an item.
  const Case cases[] = {
      {"Down Down", X + 2, Y, 2},        // top frame: Up
      {"", X + 2, Y + 21, 2},            // bottom frame: Down
      {"Down", 70, 10, 2},               // outside the window
      {"Down", X + 20, Y + 5, 2},        // right of the window
  };
  for (const Case& c : cases) {
    HeadlessKit fresh;
    auto items = numbered(30);
    std::uint16_t choice = 0;
    if (!c.keys.empty()) fresh.backend.keys(c.keys);
    fresh.backend.click(c.clickX, c.clickY).keys("Enter");
    EXPECT_TRUE(ui::pickList(fresh.kit, X, Y, Colours, 30, "", "", items, choice));
    EXPECT_EQ(choice, c.choice) << c.keys << " at " << c.clickX << "," << c.clickY;
  }
}

// The mark's row is item * 20 / 30, rounded: item 1 gives 0.67 and so row 1, item 30 gives row 20.
// At the end the first row must show the plain frame again, so the old mark has to be erased.
TEST_F(PickListTest, ScrollMarkStandsOnFirstRowForItemOneAndLastRowForTheLast) {
  auto items = numbered(30);
  run(items);
  EXPECT_EQ(markColumn(Y + 1), ScrollMark);
  EXPECT_EQ(hk.backend.attr(X, Y + 1), FrameAttr);

  HeadlessKit atEnd;
  auto more = numbered(30);
  std::uint16_t choice = 0;
  atEnd.backend.keys("End");
  EXPECT_THROW(ui::pickList(atEnd.kit, X, Y, Colours, 30, "", "", more, choice), ScriptExhausted);
  EXPECT_EQ(atEnd.backend.ch(X, Y + 20), ScrollMark);
  EXPECT_EQ(atEnd.backend.ch(X, Y + 1), LeftFrame);
}

// Both cases are needed: rounding halves up would give 3 and 4, cutting them off 2 and 3, and only
// rounding to even gives 2 and 4.
TEST_F(PickListTest, ScrollMarkRowRoundsHalvesToEven) {
  // 40 items in 20 rows: item 5 stands at 2.5 and marks row Y + 2, item 7
  // at 3.5 marks row Y + 4.
  for (const auto& [keys, row] : {std::pair{"Down Down Down Down", Y + 2},
                                  std::pair{"Down Down Down Down Down Down", Y + 4}}) {
    HeadlessKit fresh;
    auto items = numbered(40);
    std::uint16_t choice = 0;
    fresh.backend.keys(keys);
    EXPECT_THROW(ui::pickList(fresh.kit, X, Y, Colours, 40, "", "", items, choice), ScriptExhausted);
    EXPECT_EQ(fresh.backend.ch(X, row), ScrollMark) << keys;
  }
}

TEST_F(PickListTest, RightButtonAndEscCancelWithChoiceZero) {
  for (const bool mouse : {true, false}) {
    HeadlessKit fresh;
    auto items = numbered(5);
    // Starts at 7 and the highlight is moved to item 2, so the expected 0 proves that cancelling
    // writes the choice and does not return the current item.
    std::uint16_t choice = 7;
    fresh.backend.keys("Down");
    if (mouse)
      fresh.backend.click(X + 2, Y + 2, kit::scan::MouseRight);
    else
      fresh.backend.keys("Esc");
    EXPECT_FALSE(ui::pickList(fresh.kit, X, Y, Colours, 5, "", "", items, choice));
    EXPECT_EQ(choice, 0);
  }
}

TEST_F(PickListTest, MiddleButtonMovesTheHighlightAndThePointerWithoutChoosing) {
  auto items = numbered(30);
  hk.backend.click(X + 2, Y + 3, kit::scan::MouseMiddle);
  const Outcome o = run(items);
  ASSERT_TRUE(o.stillOpen);
  EXPECT_EQ(hk.backend.attr(X + 1, Y + 3), SelectAttr);
  EXPECT_EQ(hk.backend.attr(X + 1, Y + 1), ItemAttr);
  EXPECT_EQ(markColumn(Y + 2), ScrollMark);  // item 3 of 30 in 20 rows: 2
  // The pointer is moved as well: to the right frame, past the 7 columns of text, and one row
  // below the item clicked.
  EXPECT_EQ(hk.kit.mouse.column(), X + 7 + 1);
  EXPECT_EQ(hk.kit.mouse.row(), Y + 4);

  HeadlessKit again;
  auto same = numbered(30);
  std::uint16_t choice = 0;
  // A further click with MouseBoth on the same row must neither cancel nor move the highlight
  // away, so Enter still returns item 3.
  again.backend.click(X + 2, Y + 3, kit::scan::MouseMiddle)
      .click(X + 2, Y + 3, kit::scan::MouseBoth)
      .keys("Enter");
  EXPECT_TRUE(ui::pickList(again.kit, X, Y, Colours, 30, "", "", same, choice));
  EXPECT_EQ(choice, 3);
}

TEST_F(PickListTest, LettersAndDigitsDoNothingOnlyEnterChooses) {
  auto items = numbered(5);
  hk.backend.keys("Down").type("aZ5 я");
  const Outcome o = run(items);
  ASSERT_TRUE(o.stillOpen);
  EXPECT_EQ(hk.backend.attr(X + 1, Y + 2), SelectAttr);
  EXPECT_EQ(hk.backend.attr(X + 1, Y + 1), ItemAttr);

  HeadlessKit fresh;
  auto same = numbered(5);
  std::uint16_t choice = 0;
  // With five items, a digit that jumped to its item would make the choice 5; it stays at 2.
  fresh.backend.keys("Down").type("5").keys("Enter");
  EXPECT_TRUE(ui::pickList(fresh.kit, X, Y, Colours, 5, "", "", same, choice));
  EXPECT_EQ(choice, 2);
}

TEST_F(PickListTest, HeaderIsCutTo78AndFooterCentredInTheLine) {
  // A 78-wide item makes the window fill the 80 columns from column 1, with the corners at 1 and
  // 80. The header is 100 long, so 22 + 56 characters of it remain.
  std::vector<kit::Text> items{kit::Text(78, 'x')};
  const std::string header(22, 'a');
  const Outcome o = run(items, header + std::string(78, 'H'), "", 1, 4);
  ASSERT_TRUE(o.stillOpen);
  EXPECT_EQ(hk.backend.text(2, 4, 78), header + std::string(56, 'H'));
  EXPECT_EQ(hk.backend.text(80, 4, 1), "╕");

  HeadlessKit withFooter;
  auto three = numbered(3);
  std::uint16_t choice = 0;
  // The header is longer than the items, yet the window stays 6 wide, as the items alone set its
  // width. The footer "ab" leaves 4 columns, split into 2 on either side.
  EXPECT_THROW(ui::pickList(withFooter.kit, X, Y, Colours, 3, " Ваш выбор: ", "ab", three, choice),
               ScriptExhausted);
  EXPECT_EQ(withFooter.backend.text(X, 8, 8), "╘══ab══╛");
  EXPECT_EQ(withFooter.backend.attr(X + 3, 8), FrameAttr);
}

TEST_F(PickListTest, FooterWiderThanTheLineStaysInsideTheFrame) {
  auto items = numbered(3);
  // An overlong footer keeps its beginning, cut to the 6 inner columns. The corner and the blank
  // cells after it show that nothing was written past the frame.
  const Outcome o = run(items, "", "a footer far wider than six");
  ASSERT_TRUE(o.stillOpen);
  EXPECT_EQ(hk.backend.text(X + 1, 8, 6), "a foot");
  EXPECT_EQ(hk.backend.text(X + 7, 8, 1), "╛");
  EXPECT_EQ(hk.backend.text(X + 8, 8, 5), "     ");
}

TEST_F(PickListTest, ItemsArePaddedInPlaceAndTheScreenComesBack) {
  // writeAt takes the row before the column, while backend.text takes the column first; both mean
  // row 6, column 5 here. The window covers most of this word, so finding it whole afterwards
  // shows that the screen was restored.
  hk.screen().writeAt("under", 6, 5, 0x07);
  std::vector<kit::Text> items{"a", "bbb", ""};
  hk.backend.keys("Down Enter");
  const Outcome o = run(items);
  EXPECT_TRUE(o.chosen);
  EXPECT_EQ(o.choice, 2);
  EXPECT_EQ(items, (std::vector<kit::Text>{"a  ", "bbb", "   "}));
  // The flush brings the restored screen to the backend, which is where the checks read it.
  hk.screen().flush();
  EXPECT_EQ(hk.backend.text(5, 6, 5), "under");
  EXPECT_EQ(hk.backend.text(X, Y, 1), " ");
}

TEST_F(PickListTest, NothingIsShownWithoutItemsMemoryOrRoom) {
  struct Case {
    const char* what;
    int count, y;
    std::size_t free;
  };
  // Each case breaks one condition. From row 24 even a single item would need rows 25 and 26 for
  // itself and the lower frame.
  for (const Case& c : {Case{"no items", 0, Y, 600000}, Case{"9,999 bytes free", 3, Y, 9999},
                        Case{"no room below row 24", 3, 24, 600000}}) {
    HeadlessKit fresh;
    fresh.memory.free = c.free;
    auto items = numbered(c.count);
    std::uint16_t choice = 5;
    // The queued Enter is a probe: it must still be in the script afterwards, since a refused list
    // returns without waiting for input.
    fresh.backend.keys("Enter");
    EXPECT_FALSE(ui::pickList(fresh.kit, X, c.y, Colours, static_cast<std::uint16_t>(c.count), "",
                              "", items, choice))
        << c.what;
    EXPECT_EQ(choice, 0) << c.what;
    EXPECT_EQ(fresh.backend.scriptLeft(), 1u) << c.what << ": no key was read";
    fresh.screen().flush();
    EXPECT_EQ(fresh.backend.row(c.y), std::string(80, ' ')) << c.what;
  }
}

// The count passed is 50 but the array holds 3, so End must stop at item 3 and not run past the
// vector.
TEST_F(PickListTest, ACountBeyondTheArrayShowsOnlyTheArray) {
  auto items = numbered(3);
  std::uint16_t choice = 0;
  hk.backend.keys("End Enter");
  EXPECT_TRUE(ui::pickList(hk.kit, X, Y, Colours, 50, "", "", items, choice));
  EXPECT_EQ(choice, 3);
}

}  // namespace
