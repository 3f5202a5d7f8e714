/*
 * Shows a framed, scrolling list and returns the number of the item taken by key or mouse.
 * pickList checks its input, pads the items to one width and builds a PickListRun, whose open must
 * succeed before run is called. run waits for a key or click, lets a handler move the highlight
 * and the scroll offset, then repaints what changed. Handlers answer with a character, so a click
 * can end the loop just as Enter or Esc does.
 */
#include "ui/pick_list.h"

#include <algorithm>
#include <optional>

#include "kit/kit.h"
#include "kit/rounding.h"
#include "kit/scoped_window.h"
#include "kit/strings.h"

namespace ui {
namespace {

using kit::Byte;
using kit::KeyWord;

constexpr std::size_t MaxLabel = 78;
constexpr std::size_t MinFreeMemory = 10000;
constexpr Byte HorizontalLine = 0xCD;  // ═
constexpr Byte ScrollMark = 0xB1;      // ▒
constexpr Byte Enter = 13, Esc = 27;

// Item rows a window with its top frame on row y can have: its bottom frame
// stands on the last row at the lowest.
constexpr int visibleRowsBelow(int y) { return kit::LastRow - 1 - y; }

// Holds the kit and the items by reference, so both must outlive it; the items must already be
// padded to width.
class PickListRun {
 public:
  PickListRun(kit::Kit& kit, int x, int y, const PickListColours& colours, int count, int width,
              std::vector<kit::Text>& items)
      : kit_(kit), screen_(kit.screen), mouse_(kit.mouse), x_(x), y_(y), colours_(colours),
        count_(count), width_(width), height_(std::min(visibleRowsBelow(y), count)), items_(items) {}

  // The pointer is hidden, then the window comes off the screen, however
  // the list ends (a break key or a run-time error included).
  ~PickListRun() {
    // This body runs before the members are destroyed, so the pointer is gone by the time window_
    // is released.
    if (window_ && window_->ok()) mouse_.hide();
  }
  PickListRun(const PickListRun&) = delete;
  PickListRun& operator=(const PickListRun&) = delete;

  bool open(std::string_view header, std::string_view footer);
  // The chosen item's number, 0 when cancelled.
  int run();


 private:
  const kit::Text& item(int k) const { return items_[static_cast<std::size_t>(k - 1)]; }
  // The first visible item, top + 1, stands on row y_ + 1, just under the top frame.
  int rowOf(int k, int top) const { return y_ + k - top; }
  // Row of the mark for item k: k scaled by height / count, rounded.
  int markRow(int k) const {
    // With 10 rows and 40 items, item 20 marks row y_ + 5. Item 1 rounds to 0 and is raised to 1,
    // which keeps the mark off the frame corner; so is the 0 run starts with.
    return y_ + static_cast<int>(std::max<std::int64_t>(1, kit::roundHalfEven(k * height_, count_)));
  }
  void writeItem(int k, int top, Byte attr) { screen_.writeAt(item(k), rowOf(k, top), x_ + 1, attr); }
  void drawPage();
  void moveScrollMark(int from, int to);
  // Handles a key without character; returns the character it stands for.
  Byte handleScan(Byte scan);
  Byte handleLeftClick();
  void handleMiddleClick();
  void up();
  void down();
  void pageUp();
  void pageDown();

  kit::Kit& kit_;
  kit::Screen& screen_;
  kit::Mouse& mouse_;
  const int x_, y_;
  const PickListColours colours_;
  const int count_, width_, height_;
  std::vector<kit::Text>& items_;
  std::optional<kit::ScopedWindow> window_;
  Byte border_ = ' ';
  // current_ counts from 1; top_ is the number of items scrolled off above. The page shows top_ +
  // 1 to top_ + height_, so top_ must stay within 0 and count_ - height_.
  int current_ = 1, top_ = 0;
  // Set by drawPage to tell run that the old highlight is already painted over.
  bool pageDrawn_ = false;
};

bool PickListRun::open(std::string_view header, std::string_view footer) {
  kit::WindowLayout layout;
  layout.frame = kit::Rect{x_, y_, x_ + width_ + 1, y_ + height_ + 1};
  layout.framed = true;
  layout.clearOnShow = true;
  layout.keepContents = true;
  layout.bodyAttr = colours_.item;
  layout.frameAttr = layout.headerAttr = colours_.frame;
  layout.header = kit::Text(header);
  // A window placed too low has no room for even one item between its frames.
  if (height_ < 1) return false;
  window_.emplace(kit_.windows, layout);
  if (!window_->show()) return false;
  screen_.cursorHidden();
  // Read after show, when the frame is on the screen: moveScrollMark puts this character back
  // where the mark has been.
  const kit::Text frameChar = screen_.readAt(1, y_ + 1, x_);
  if (!frameChar.empty()) border_ = static_cast<Byte>(frameChar.front());

  // A footer wider than the line would run over the frame and off the
  // window, where nothing restores the screen: it is cut to the line.
  const kit::Text line = kit::centreWith(footer, HorizontalLine, width_);
  screen_.writeAt(std::string_view(line).substr(0, static_cast<std::size_t>(width_)),
                  y_ + height_ + 1, x_ + 1, colours_.frame);
  for (int k = 1; k <= height_; ++k) writeItem(k, 0, colours_.item);
  writeItem(1, 0, colours_.select);
  mouse_.show();
  return true;
}

void PickListRun::drawPage() {
  // The pointer is off while cells change, so that it neither spoils the new text nor restores old
  // text over it.
  mouse_.hide();
  for (int k = top_ + 1; k <= top_ + height_; ++k) writeItem(k, top_, colours_.item);
  mouse_.show();
  pageDrawn_ = true;
}

void PickListRun::moveScrollMark(int from, int to) {
  mouse_.hide();
  // The border is restored before the mark is drawn; when both fall on the same row, the mark has
  // to win.
  screen_.writeAt(kit::Text(1, static_cast<char>(border_)), markRow(from), x_, colours_.frame);
  screen_.writeAt(kit::Text(1, static_cast<char>(ScrollMark)), markRow(to), x_, colours_.frame);
  mouse_.show();
}

void PickListRun::up() {
  if (current_ <= 1) return;
  // Reaching top_ means the highlight has left the page upwards, so the page scrolls by one item.
  if (--current_ == top_) {
    --top_;
    drawPage();
  }
}

void PickListRun::down() {
  if (current_ >= count_) return;
  if (++current_ == top_ + height_ + 1) {
    ++top_;
    drawPage();
  }
}

void PickListRun::pageUp() {
  if (top_ == 0) {
    current_ = 1;
  } else {
    // Both move by the same amount, so the highlight keeps its row. Only a further PgUp, with top_
    // at 0, jumps to the first item.
    for (int i = 0; i < height_ && top_ > 0; ++i) --current_, --top_;
  }
  drawPage();
}

void PickListRun::pageDown() {
  if (top_ + height_ == count_) {
    current_ = count_;
    top_ = count_ - height_;
  } else {
    // With 25 items, 10 rows and item 3 highlighted, PgDn goes to item 13 (top_ 10), then 18 (top_
    // 15), and a third press takes the branch above to item 25.
    for (int i = 0; i < height_ && top_ + height_ < count_; ++i) ++current_, ++top_;
  }
  drawPage();
}

Byte PickListRun::handleLeftClick() {
  const int row = mouse_.row();
  if (mouse_.inArea(x_ + 1, y_ + 1, x_ + width_, y_ + height_)) {
    // Row y_ + 1 is item top_ + 1. Returning Enter makes run choose the item at once.
    current_ = top_ + (row - y_);
    return Enter;
  }
  if (!mouse_.inArea(x_, y_, x_ + width_ + 1, y_ + height_ + 1)) return 0;
  if (row == y_) {
    up();
  } else if (row == y_ + height_ + 1) {
    down();
  } else {
    // The row scaled back by count / height.
    current_ = std::clamp(static_cast<int>(kit::roundHalfEven((row - y_) * count_, height_)), 1,
                          count_);
    top_ = std::max(0, current_ - height_);
    drawPage();
  }
  return 0;
}

void PickListRun::handleMiddleClick() {
  if (!mouse_.inArea(x_ + 1, y_ + 1, x_ + width_, y_ + height_)) return;
  const int row = mouse_.row();
  // Highlights the item without choosing it; the pointer then moves to the right frame column,
  // outside the item area.
  current_ = top_ + (row - y_);
  mouse_.moveTo(x_ + width_ + 1, row + 1);
}

Byte PickListRun::handleScan(Byte scan) {
  namespace s = kit::scan;
  switch (scan) {
    case s::Up: up(); break;
    case s::Down: down(); break;
    case s::PgUp: pageUp(); break;
    case s::PgDn: pageDown(); break;
    case s::Home:
      current_ = 1, top_ = 0;
      // A list that fits never scrolls, so the two lines run repaints are enough.
      if (height_ < count_) drawPage();
      break;
    case s::End:
      current_ = count_, top_ = count_ - height_;
      if (height_ < count_) drawPage();
      break;
    // Stays within the visible page, so top_ is unchanged and no page is drawn.
    case s::CtrlHome: current_ = top_ + 1; break;
    case s::CtrlEnd: current_ = top_ + height_; break;
    case s::MouseLeft: return handleLeftClick();
    case s::MouseRight: return Esc;
    case s::MouseMiddle: handleMiddleClick(); break;
    default: break;
  }
  return 0;
}

int PickListRun::run() {
  int previous = 0;
  Byte ch = 0;
  do {
    moveScrollMark(previous, current_);
    previous = current_;
    // Kept because the handler may change top_, while the old highlight must be cleared on the row
    // where it was drawn.
    const int previousTop = top_;
    const KeyWord key = mouse_.waitKeyOrClick();
    ch = kit::keyChar(key);
    // In a do-while loop this jumps to the condition below: Enter and Esc end the list, and other
    // characters change nothing.
    if (ch != 0) continue;
    pageDrawn_ = false;
    ch = handleScan(kit::keyScan(key));
    // After a page redraw the old row holds another item, so it must not be written again. The
    // highlight comes last, as the old and new item may be the same.
    if (!pageDrawn_) writeItem(previous, previousTop, colours_.item);
    writeItem(current_, top_, colours_.select);
  } while (ch != Enter && ch != Esc);
  return ch == Enter ? current_ : 0;
}

}  // namespace

bool pickList(kit::Kit& kit, int x, int y, const PickListColours& colours, std::uint16_t count,
              std::string_view header, std::string_view footer, std::vector<kit::Text>& items,
              std::uint16_t& choice) {
  const kit::Help::Place help(kit.help, "list", true);
  choice = 0;
  // A count larger than the vector is cut to its size, which keeps the item numbers valid as
  // indexes.
  const int shown = static_cast<int>(std::min<std::size_t>(count, items.size()));
  if (shown == 0) return false;
  if (kit.memory.totalFree() < MinFreeMemory) return false;

  std::size_t width = 0;
  for (int k = 0; k < shown; ++k) width = std::max(width, items[static_cast<std::size_t>(k)].size());
  for (int k = 0; k < shown; ++k) {
    auto& item = items[static_cast<std::size_t>(k)];
    // Pads the caller's own strings, so the highlight bar spans the full width and the caller gets
    // them back padded.
    item = kit::padRight(item, static_cast<int>(width));
  }

  PickListRun list(kit, x, y, colours, shown, static_cast<int>(width), items);
  if (!list.open(header.substr(0, MaxLabel), footer.substr(0, MaxLabel)))
    return false;
  const int chosen = list.run();
  choice = static_cast<std::uint16_t>(chosen);
  return chosen != 0;
}

}  // namespace ui
