/*
 * Shows the result lines through a window of 18 rows, where top_ is the number of lines hidden
 * above the first row. Home, End and paging redraw the whole window, while a one-line move scrolls
 * the screen and draws only the row it uncovers.
 */
#include "testing/view_results.h"

#include <algorithm>

#include "kit/keys.h"
#include "kit/strings.h"

namespace testrun {
namespace {

constexpr int PageLines = 18;

class ResultViewer {
 public:
  ResultViewer(kit::Kit& kit, const ResultLines& lines, kit::Byte attr)
      : screen_(kit.screen), keyboard_(kit.keyboard), lines_(lines), attr_(attr), count_(static_cast<int>(lines.size())) {}

  void run() {
    screen_.cursorHidden();
    redraw();
    for (;;) {
      const kit::KeyWord k = keyboard_.waitKey();
      if (kit::keyChar(k) == 27) return;
      // A key with character 0 is told by its scan code; other characters are ignored.
      if (kit::keyChar(k) == 0) act(kit::keyScan(k));
    }
  }

 private:
  int lastTop() const { return std::max(count_ - PageLines, 0); }

  void act(kit::Byte scanCode) {
    switch (scanCode) {
      case kit::scan::Home: top_ = 0; redraw(); break;
      case kit::scan::End: top_ = lastTop(); redraw(); break;
      case kit::scan::PgUp:
        if (top_ != 0) {
          top_ = std::max(top_ - PageLines, 0);
          redraw();
        }
        break;
      case kit::scan::PgDn:
        if (count_ > PageLines && top_ < lastTop()) {
          // Stops at the last full page: with 40 lines, top_ goes from 0 to 18 and then to 22, not
          // 36.
          top_ = std::min(top_ + PageLines, lastTop());
          redraw();
        }
        break;
      case kit::scan::Up: lineUp(); break;
      case kit::scan::Down: lineDown(); break;
      default: break;
    }
  }

  // Line k (1-based) as drawn: past the result, a blank line.
  kit::Text line(int k) const {
    if (k >= 1 && k <= count_) return lines_[static_cast<std::size_t>(k - 1)];
    return kit::repeatChar(' ', static_cast<int>(ResultLineWidth));
  }

  void drawRow(int row, int k, kit::Byte attr) {
    const kit::Rect& w = screen_.window();
    // row counts from 1 inside the window, so the window's origin is added to get the screen
    // position.
    screen_.writeAt(line(k), w.y1 + row - 1, w.x1, attr);
  }

  void redraw() {
    screen_.clearWindow();
    for (int row = 1; row <= PageLines; ++row) drawRow(row, top_ + row, attr_);
  }

  void lineUp() {
    if (top_ <= 0) return;
    screen_.moveCursor(1, 1);
    screen_.insertLine();
    --top_;
    drawRow(1, top_ + 1, screen_.currentAttr());
  }

  void lineDown() {
    if (top_ >= count_ - PageLines) return;
    screen_.moveCursor(1, PageLines);
    // A line feed on the bottom row scrolls the window up, leaving that row free for the next
    // line.
    screen_.write("\r\n");
    ++top_;
    drawRow(PageLines, top_ + PageLines, screen_.currentAttr());
  }

  kit::Screen& screen_;
  kit::Keyboard& keyboard_;
  const ResultLines& lines_;
  kit::Byte attr_;
  int count_;
  int top_ = 0;
};

}  // namespace

void ViewResults(kit::Kit& kit, const ResultLines& lines, kit::Byte textBodyColour) {
  ResultViewer(kit, lines, textBodyColour).run();
}

}  // namespace testrun
