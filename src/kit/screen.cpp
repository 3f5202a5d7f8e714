/*
 * Keeps a cell buffer that all output changes first, and hands the whole of it to the display in
 * paced presents. Console writes go through the cursor and stay inside the active window while the
 * cursor is in it; direct writes, boxes and saved rectangles use absolute 1-based coordinates.
 * Most drawing ends in flushIfDue, which may leave the change waiting in the buffer, so a caller
 * that needs it seen at once calls flush or pause. setCell and the cursor moves present nothing
 * themselves.
 */
#include "kit/screen.h"

#include <algorithm>

namespace kit {

namespace {
int clampTo(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }
// Row by row from 0: (1,1) is 0, (80,1) is 79 and (1,2) is 80. It does no range check, so callers
// test the position first.
int cellIndex(int x, int y) { return (y - 1) * ScreenWidth + (x - 1); }
bool onScreen(int x, int y) { return FullScreen.contains(x, y); }
constexpr int CellCount = ScreenWidth * ScreenHeight;
}  // namespace

Screen::Screen(Display& display, Clock& clock, Memory& memory)
    : display_(display), clock_(clock), memory_(memory) {
  cells_.fill(Cell{});
}

Cell Screen::cell(int x, int y) const {
  return onScreen(x, y) ? cells_[cellIndex(x, y)] : Cell{};
}

void Screen::setCell(int x, int y, Cell c) {
  if (onScreen(x, y)) cells_[cellIndex(x, y)] = c;
}

void Screen::setWindow(int x1, int y1, int x2, int y2) {
  x1 = clampTo(x1, 1, ScreenWidth);
  y1 = clampTo(y1, 1, ScreenHeight);
  // The far corner is clamped against the near one already clamped, so the window has at least one
  // cell: columns 90 to 10 become 80 to 80. The row and scroll loops index the buffer unchecked
  // because of this.
  x2 = clampTo(x2, x1, ScreenWidth);
  y2 = clampTo(y2, y1, ScreenHeight);
  window_ = Rect{x1, y1, x2, y2};
  cursorX_ = x1;
  cursorY_ = y1;
}

void Screen::write(std::string_view text) {
  for (char c : text) {
    const auto b = static_cast<Byte>(c);
    switch (b) {
      case 13: cursorX_ = window_.x1; break;
      case 10: lineFeed(); break;
      case 8:
        if (cursorX_ > window_.x1) --cursorX_;
        break;
      case 7: display_.beep(); break;
      default: putChar(b); break;
    }
  }
  // Once for the whole text, not for each character.
  flushIfDue();
}

// The cursor wraps as soon as the last column is written, as the era's
// console output did.
void Screen::putChar(Byte ch) {
  setCell(cursorX_, cursorY_, Cell{ch, currentAttr_});
  if (++cursorX_ > window_.x2) {
    cursorX_ = window_.x1;
    lineFeed();
  }
}

void Screen::lineFeed() {
  if (cursorY_ < window_.y2) {
    ++cursorY_;
  } else {
    // The cursor stays on its row and the text moves up instead. This also happens when
    // moveCursorScreen has put the cursor below the window.
    scrollWindowUp(window_.y1);
  }
}

// Rows fromRow+1..bottom move up one; the bottom row is blanked.
void Screen::scrollWindowUp(int fromRow) {
  // Goes from the top down, so each row is copied before it is overwritten.
  for (int y = fromRow; y < window_.y2; ++y) {
    for (int x = window_.x1; x <= window_.x2; ++x) cells_[cellIndex(x, y)] = cells_[cellIndex(x, y + 1)];
  }
  blankRow(window_.y2);
}

void Screen::blankRow(int y) {
  for (int x = window_.x1; x <= window_.x2; ++x) cells_[cellIndex(x, y)] = Cell{' ', currentAttr_};
}

void Screen::clearWindow() {
  for (int y = window_.y1; y <= window_.y2; ++y) blankRow(y);
  cursorX_ = window_.x1;
  cursorY_ = window_.y1;
  flushIfDue();
}

// Direct writes run on through the screen like video memory does, and stop
// at its end.
void Screen::writeAt(std::string_view text, int row, int column, Byte attr) {
  if (!onScreen(column, row)) return;
  int i = cellIndex(column, row);
  for (char c : text) {
    if (i >= CellCount) break;
    cells_[i++] = Cell{static_cast<Byte>(c), attr};
  }
  flushIfDue();
}

Text Screen::readAt(int count, int row, int column) const {
  Text out;
  if (!onScreen(column, row)) return out;
  for (int i = cellIndex(column, row); count > 0 && i < CellCount; --count, ++i) {
    out += static_cast<char>(cells_[i].ch);
  }
  return out;
}

void Screen::recolourCells(int count, int row, int column, Byte attr) {
  if (!onScreen(column, row)) return;
  for (int i = cellIndex(column, row); count > 0 && i < CellCount; --count, ++i) cells_[i].attr = attr;
  flushIfDue();
}

void Screen::drawBox(int x1, int y1, int x2, int y2, Byte frameAttr, Byte headerAttr,
                     std::string_view header) {
  if (x2 <= x1 || y2 <= y1) return;
  const auto& f = frameChars_;
  setCell(x1, y1, {f[0], frameAttr});
  setCell(x1, y2, {f[1], frameAttr});
  setCell(x2, y1, {f[2], frameAttr});
  setCell(x2, y2, {f[3], frameAttr});
  for (int x = x1 + 1; x < x2; ++x) {
    setCell(x, y1, {f[4], frameAttr});
    setCell(x, y2, {f[4], frameAttr});
  }
  for (int y = y1 + 1; y < y2; ++y) {
    setCell(x1, y, {f[5], frameAttr});
    setCell(x2, y, {f[5], frameAttr});
  }
  const int inner = x2 - x1 - 1;
  if (!header.empty() && inner > 0) {
    const auto shown = header.substr(0, static_cast<std::size_t>(inner));
    // Centres the header between the corners; an odd spare cell goes to the right. With x1 10, x2
    // 20 and four characters, inner is 9 and start is 11 + 5 / 2 = 13, leaving two cells before
    // and three after.
    const int start = x1 + 1 + (inner - static_cast<int>(shown.size())) / 2;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      setCell(start + static_cast<int>(i), y1, {static_cast<Byte>(shown[i]), headerAttr});
    }
  }
  flushIfDue();
}

bool Screen::saveRect(int x1, int y1, int x2, int y2, bool allocate,
                      std::optional<SavedCells>& buffer) {
  const Rect r{x1, y1, x2, y2};
  if (r.width() <= 0 || r.height() <= 0) return false;
  const auto cellsNeeded = static_cast<std::size_t>(r.width() * r.height());
  if (allocate) {
    if (memory_.largestBlock() < cellsNeeded * 2) return false;
    buffer.emplace(cellsNeeded);
  } else if (!buffer || buffer->size() < cellsNeeded) {
    return false;
  }
  std::size_t i = 0;
  for (int y = y1; y <= y2; ++y) {
    // cell gives a blank outside the screen, so a rectangle that hangs over the edge still fills
    // every slot and restoreRect, walking in the same order, puts each cell back in its place.
    for (int x = x1; x <= x2; ++x) (*buffer)[i++] = cell(x, y);
  }
  return true;
}

void Screen::restoreRect(int x1, int y1, int x2, int y2, bool release,
                         std::optional<SavedCells>& buffer) {
  if (!buffer) return;
  const Rect r{x1, y1, x2, y2};
  if (r.width() > 0 && r.height() > 0 &&
      buffer->size() >= static_cast<std::size_t>(r.width() * r.height())) {
    std::size_t i = 0;
    for (int y = y1; y <= y2; ++y) {
      for (int x = x1; x <= x2; ++x) setCell(x, y, (*buffer)[i++]);
    }
  }
  // The buffer is released even when it was too small to be restored.
  if (release) buffer.reset();
  flushIfDue();
}

void Screen::moveCursor(int x, int y) {
  // Coordinates are relative to the window, and a position outside it leaves the cursor where it
  // was; moveCursorScreen clamps instead.
  if (x < 1 || y < 1 || x > window_.width() || y > window_.height()) return;
  cursorX_ = window_.x1 + x - 1;
  cursorY_ = window_.y1 + y - 1;
}

void Screen::moveCursorScreen(int x, int y) {
  cursorX_ = clampTo(x, 1, ScreenWidth);
  cursorY_ = clampTo(y, 1, ScreenHeight);
}

void Screen::insertLine() {
  // Only the row matters here: moveCursorScreen can leave the cursor above or below the window,
  // and then nothing is shifted.
  if (!window_.contains(window_.x1, cursorY_)) return;
  // Goes from the bottom up, so no row is overwritten before it has been copied down.
  for (int y = window_.y2; y > cursorY_; --y) {
    for (int x = window_.x1; x <= window_.x2; ++x) cells_[cellIndex(x, y)] = cells_[cellIndex(x, y - 1)];
  }
  blankRow(cursorY_);
  flushIfDue();
}

void Screen::deleteLine() {
  if (!window_.contains(window_.x1, cursorY_)) return;
  scrollWindowUp(cursorY_);
  flushIfDue();
}

void Screen::pause(int ms) {
  flush();
  display_.sleepMs(ms);
}

void Screen::flush() {
  display_.present(cells_, CursorState{cursorX_, cursorY_, cursorShape_ == CursorShape::Normal});
  lastPresentMs_ = clock_.nowMs();
  presentedOnce_ = true;
  // Any present ends the run of skipped frames, so the next skip starts a new MaxSkipMs count.
  skipping_ = false;
}

// The clock counts whole milliseconds: only more than FrameIntervalMs of them
// is sure to be at least FrameIntervalMs of real time.
// A frame skipped because the display is behind restarts the interval, so
// the question is asked at most once per interval. Long work still shows a
// sign of life: after MaxSkipMs of skipped frames one goes anyway.
void Screen::flushIfDue() {
  const std::uint64_t now = clock_.nowMs();
  // After a present at 100, a call at 116 returns here and one at 117 goes on. The very first call
  // always presents.
  if (presentedOnce_ && now - lastPresentMs_ <= FrameIntervalMs) return;
  if (presentedOnce_ && display_.behind()) {
    // The start is kept through the whole run, while lastPresentMs_ moves with each skip. A run
    // starting at 117 forces a present at the first due call from 367 on.
    if (!skipping_) skipStartMs_ = now;
    skipping_ = true;
    if (now - skipStartMs_ < MaxSkipMs) {
      lastPresentMs_ = now;
      return;
    }
  }
  flush();
}

}  // namespace kit
