// The screen unit as the user sees it: console output in the active text
// window, line deletion, direct writes, saved rectangles and boxes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"

namespace kit {
namespace {

using headless::HeadlessKit;

// The glyphs of n cells of the kit's buffer, as UTF-8.
std::string cellsText(const Screen& s, int x, int y, int n) {
  // readAt() takes the count, then the row, then the column, so x and y change places here.
  return cp866::glyphsToUtf8(s.readAt(n, y, x));
}

// A 10 x 4 window at columns 11..20, rows 5..8, on a screen of dots.
class ConsoleWindow : public ::testing::Test {
 protected:
  // Both corners are inclusive, so the width is 20 - 11 + 1 = 10.
  static constexpr Rect Win{11, 5, 20, 8};
  static constexpr Byte Attr = 0x1E;

  // The table tests call this again for each case to start from a clean window. It resets the
  // screen but not the kit, so counters in the backend go on from case to case.
  void SetUp() override {
    for (int y = 1; y <= ScreenHeight; ++y) screen().writeAt(Text(ScreenWidth, '.'), y, 1, 7);
    screen().setWindow(Win);
    screen().setCurrentAttr(Attr);
    screen().clearWindow();
  }
  Screen& screen() { return hk.screen(); }
  std::vector<std::string> windowRows() {
    std::vector<std::string> rows;
    for (int y = Win.y1; y <= Win.y2; ++y) rows.push_back(cellsText(screen(), Win.x1, y, Win.width()));
    return rows;
  }
  // Every cell around the window still holds its dot.
  void expectSurroundUntouched() {
    // The row above and the row below are read two cells wider than the window, which takes in the
    // four corner cells.
    EXPECT_EQ(cellsText(screen(), Win.x1 - 1, Win.y1 - 1, Win.width() + 2), std::string(12, '.'));
    EXPECT_EQ(cellsText(screen(), Win.x1 - 1, Win.y2 + 1, Win.width() + 2), std::string(12, '.'));
    for (int y = Win.y1; y <= Win.y2; ++y) {
      EXPECT_EQ(screen().cell(Win.x1 - 1, y).ch, '.') << "row " << y;
      EXPECT_EQ(screen().cell(Win.x2 + 1, y).ch, '.') << "row " << y;
    }
  }

  HeadlessKit hk;
};

// Cursor positions count from 1 inside the window, and they give the place where the next
// character would go.
struct ConsoleCase {
  const char* name;
  std::string output;
  std::vector<std::string> rows;  // the window's four rows
  int column, row;                // cursor, window-relative
  int beeps;
};

TEST_F(ConsoleWindow, ControlBytesWrapAndScroll) {
  const std::string blank(10, ' ');
  const std::vector<ConsoleCase> cases = {
      {"CR returns to the first column", "abc\rX", {"Xbc       ", blank, blank, blank}, 2, 1, 0},
      {"LF moves down in the same column", "ab\nc", {"ab        ", "  c       ", blank, blank}, 4, 2, 0},
      {"BS moves one column left", "ab\bX", {"aX        ", blank, blank, blank}, 3, 1, 0},
      {"BS stops at the left edge", "\b\bX", {"X         ", blank, blank, blank}, 2, 1, 0},
      {"BEL beeps and writes nothing", "a\ab", {"ab        ", blank, blank, blank}, 3, 1, 1},
      {"CR LF is a line end", "ab\r\ncd", {"ab        ", "cd        ", blank, blank}, 3, 2, 0},
      {"writing the last column wraps", "0123456789AB",
       {"0123456789", "AB        ", blank, blank}, 3, 2, 0},
      {"LF at the bottom scrolls the window up", "1\r\n2\r\n3\r\n4\r\n5",
       {"2         ", "3         ", "4         ", "5         "}, 2, 4, 0},
      {"wrapping at the bottom right scrolls", std::string(40, 'x') + "Z",
       {std::string(10, 'x'), std::string(10, 'x'), std::string(10, 'x'), "Z         "}, 2, 4, 0},
  };
  // In "ab\nc" the line feed keeps column 3, so c lands under the blank after b and the cursor
  // ends at column 4, row 2. Forty x's fill the window and the wrap after the last one scrolls it,
  // so Z starts a fresh bottom row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Only the difference counts, because the same backend serves all the cases.
    const int beepsBefore = hk.backend.beeps();
    screen().write(c.output);
    EXPECT_EQ(windowRows(), c.rows);
    EXPECT_EQ(screen().cursorWindowColumn(), c.column);
    EXPECT_EQ(screen().cursorWindowRow(), c.row);
    EXPECT_EQ(hk.backend.beeps() - beepsBefore, c.beeps);
    // The bottom left cell is in the row that scrolling blanks, so this also checks the attribute
    // of the new row.
    EXPECT_EQ(hk.attr(Win.x1, Win.y2), Attr);
    expectSurroundUntouched();
  }
}

TEST_F(ConsoleWindow, DeleteAndInsertLineWorkOnTheCursorRow) {
  struct Case {
    const char* name;
    int cursorRow;
    bool insert;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"delete on the bottom row only blanks it", 4, false, {"1", "2", "3", " "}},
      {"delete in the middle moves the rows below up", 2, false, {"1", "3", "4", " "}},
      {"insert pushes the last row out", 2, true, {"1", " ", "2", "3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // There is no line end after the 4, since one on the bottom row would scroll the 1 away.
    screen().write("1\r\n2\r\n3\r\n4");
    // The attribute changes after the text is written, so the row blanked by the next call can be
    // told from the old ones.
    screen().setCurrentAttr(0x2F);
    screen().moveCursor(2, c.cursorRow);
    c.insert ? screen().insertLine() : screen().deleteLine();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(cellsText(screen(), Win.x1, Win.y1 + i, 1), c.rows[i]) << i;
    EXPECT_EQ(screen().cursorWindowColumn(), 2);
    EXPECT_EQ(screen().cursorWindowRow(), c.cursorRow);
    // Inserting blanks the cursor row itself, so window row 2 is screen row 5 + 2 - 1 = 6.
    // Deleting blanks the window's last row, 8.
    const int blankRow = c.insert ? Win.y1 + c.cursorRow - 1 : Win.y2;
    EXPECT_EQ(hk.attr(Win.x2, blankRow), 0x2F) << "the blank row takes CurrentAttr";
    expectSurroundUntouched();
  }
}

TEST_F(ConsoleWindow, WriteAtShowsControlBytesAsGlyphsAndLeavesTheCursor) {
  screen().write("ab");
  // Row 12, column 30 lies outside the active window, because writeAt() counts from the corner of
  // the screen. The five bytes take columns 30 to 34, and column 35 must keep its dot.
  screen().writeAt("\r\n\a\bA", 12, 30, 0x4F);
  EXPECT_EQ(screen().cursorScreenColumn(), Win.x1 + 2);
  EXPECT_EQ(screen().cursorScreenRow(), Win.y1);
  EXPECT_EQ(hk.backend.beeps(), 0);
  // The checks below read the backend, which has the cells only after they are presented.
  screen().flush();
  EXPECT_EQ(hk.backend.text(30, 12, 5), "♪◙•◘A");
  EXPECT_EQ(hk.backend.attr(34, 12), 0x4F);
  EXPECT_EQ(hk.backend.text(35, 12, 1), ".");
}

TEST(SaveRect, RefusesWhenMemoryIsShortAndRoundTripsOtherwise) {
  HeadlessKit hk;
  Screen& s = hk.screen();
  s.writeAt("HELLO", 3, 5, 0x1F);
  std::optional<SavedCells> buffer;
  // The rectangle is 5 columns by 2 rows at 2 bytes a cell, so it needs 20 bytes. With 19 the save
  // must fail and leave the buffer empty.
  hk.memory.largest = 5 * 2 * 2 - 1;
  EXPECT_FALSE(s.saveRect(5, 3, 9, 4, true, buffer));
  EXPECT_FALSE(buffer.has_value());

  hk.memory.largest = 5 * 2 * 2;
  ASSERT_TRUE(s.saveRect(5, 3, 9, 4, true, buffer));
  ASSERT_TRUE(buffer.has_value());
  EXPECT_EQ(buffer->size(), 10u);
  s.writeAt("xxxxx", 3, 5, 7);
  // Restoring also empties the buffer, so the same cells cannot be put back twice from it.
  s.restoreRect(5, 3, 9, 4, true, buffer);
  EXPECT_FALSE(buffer.has_value());
  EXPECT_EQ(cellsText(s, 5, 3, 5), "HELLO");
  EXPECT_EQ(hk.attr(9, 3), 0x1F);
}

TEST(DrawBox, CentresTheHeaderAndCutsItToTheInnerWidth) {
  struct Case {
    std::string header;
    std::string top;
  };
  // The inner width is 8. For "abc" 5 cells are left over: 2 go to the left and 3 to the right, so
  // an odd cell falls on the right. The ten-character header keeps its first 8.
  const std::vector<Case> cases = {
      {"", "╒════════╕"},
      {"ab", "╒═══ab═══╕"},
      {"abc", "╒══abc═══╕"},
      {"01234567", "╒01234567╕"},
      {"0123456789", "╒01234567╕"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.header);
    HeadlessKit hk;
    Screen& s = hk.screen();
    s.writeAt("inside", 3, 3, 0x07);
    s.drawBox(1, 2, 10, 4, 0x1B, 0x1E, c.header);
    EXPECT_EQ(cellsText(s, 1, 2, 10), c.top);
    EXPECT_EQ(cellsText(s, 1, 3, 10), "│ inside │");
    EXPECT_EQ(cellsText(s, 1, 4, 10), "╘════════╛");
    EXPECT_EQ(hk.attr(1, 2), 0x1B);
    EXPECT_EQ(hk.attr(3, 3), 0x07) << "interior untouched";
    if (!c.header.empty()) {
      // The search uses the same cut to 8 characters as the box. It gives an index from 0 while
      // columns count from 1, hence the + 1 below.
      const auto start = s.readAt(10, 2, 1).find(c.header.substr(0, 8));
      EXPECT_EQ(hk.attr(static_cast<int>(start) + 1, 2), 0x1E);
    }
  }
}

TEST(BreakCheck, ACtrlCTypedDuringADelayEndsItAtOnceWhileTheCheckingIsOn) {
  HeadlessKit hk;
  // Of the three scripted keys, Enter and Ctrl+C are taken off the script and Esc stays. The break
  // is noticed although another key was typed before it.
  hk.backend.keys("Enter CtrlC Esc");
  EXPECT_THROW(hk.kit.keyboard.delayMs(2000), BreakRequested);
  EXPECT_EQ(hk.clock.nowMs(), 0u) << "not at the end of the delay";
  EXPECT_EQ(hk.backend.scriptLeft(), 1u) << "the keys after it are not read";
}

TEST(BreakCheck, OtherKeysTypedDuringADelayStayQueuedInOrder) {
  HeadlessKit hk;
  hk.backend.keys("Enter").click(3, 4).keys("Esc");
  hk.kit.keyboard.delayMs(100);
  EXPECT_EQ(hk.clock.nowMs(), 100u);
  // The checking goes off before Ctrl+C is typed, or one of the waits below would throw instead of
  // returning the queued input.
  hk.kit.keyboard.setBreakCheck(false);
  hk.backend.keys("CtrlC");
  EXPECT_EQ(hk.kit.keyboard.waitKey(), key::Enter);
  // The click is read as an event, in its place between the two keys, and it still carries its
  // position.
  const InputEvent press = hk.kit.keyboard.waitEvent();
  EXPECT_TRUE(press.mouse && press.x == 3 && press.y == 4);
  EXPECT_EQ(hk.kit.keyboard.waitKey(), key::Esc);
  EXPECT_EQ(keyChar(hk.kit.keyboard.waitKey()), 3) << "with the checking off Ctrl+C is a key";
}

}  // namespace
}  // namespace kit
