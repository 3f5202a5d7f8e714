#include "kit/screen.h"

#include <algorithm>

namespace kit {

namespace {
int clampTo(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }
int cellIndex(int x, int y) { return (y - 1) * ScreenWidth + (x - 1); }
bool onScreen(int x, int y) { return FullScreen.contains(x, y); }
constexpr int CellCount = ScreenWidth * ScreenHeight;
}  // namespace

Screen::Screen(Backend& backend, Clock& clock, Memory& memory)
    : backend_(backend), clock_(clock), memory_(memory) {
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
      case 7: backend_.beep(); break;
      default: putChar(b); break;
    }
  }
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
    scrollWindowUp(window_.y1);
  }
}

// Rows fromRow+1..bottom move up one; the bottom row is blanked.
void Screen::scrollWindowUp(int fromRow) {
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
  if (release) buffer.reset();
  flushIfDue();
}

void Screen::moveCursor(int x, int y) {
  if (x < 1 || y < 1 || x > window_.width() || y > window_.height()) return;
  cursorX_ = window_.x1 + x - 1;
  cursorY_ = window_.y1 + y - 1;
}

void Screen::moveCursorScreen(int x, int y) {
  cursorX_ = clampTo(x, 1, ScreenWidth);
  cursorY_ = clampTo(y, 1, ScreenHeight);
}

void Screen::insertLine() {
  if (!window_.contains(window_.x1, cursorY_)) return;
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

InputEvent Screen::nextEvent() {
  for (;;) {
    const InputEvent e = nextUnfilteredEvent();
    if (!keyFilter_ || !keyFilter_(e)) return e;
  }
}

InputEvent Screen::nextUnfilteredEvent() {
  flush();
  if (!typedDuringDelay_.empty()) {
    const InputEvent e = typedDuringDelay_.front();
    typedDuringDelay_.pop_front();
    return e;
  }
  for (;;) {
    if (auto e = backend_.waitInput(-1)) {
      if (isBreak(*e)) throw BreakRequested();
      return *e;
    }
  }
}

KeyWord Screen::waitKey() {
  for (;;) {
    const InputEvent e = nextEvent();
    if (!e.mouse) return e.key;
  }
}

Byte Screen::waitChar() {
  if (pendingScan_) {
    const Byte s = *pendingScan_;
    pendingScan_.reset();
    return s;
  }
  const KeyWord k = waitKey();
  if (keyChar(k) == 0) pendingScan_ = keyScan(k);
  return keyChar(k);
}

InputEvent Screen::waitEvent() { return nextEvent(); }

bool Screen::keyPressed() {
  return pendingScan_.has_value() || !typedDuringDelay_.empty() || backend_.inputPending();
}

void Screen::delayMs(int ms) {
  flush();
  if (breakCheck_ && ms > 0) {
    watchedDelay(ms);
  } else {
    backend_.sleepMs(ms);
  }
}

// The era's keyboard handler saw Ctrl+C when it was pressed, not when it was
// read, so a break typed during a delay must not wait in the queue for a read
// that comes after the checking is off.
void Screen::watchedDelay(int ms) {
  const std::uint64_t end = clock_.nowMs() + static_cast<std::uint64_t>(ms);
  for (std::uint64_t now = clock_.nowMs(); now < end; now = clock_.nowMs()) {
    const auto e = backend_.waitInput(static_cast<int>(end - now));
    if (!e) return;
    if (isBreak(*e)) throw BreakRequested();
    typedDuringDelay_.push_back(*e);
  }
}

void Screen::flush() {
  backend_.present(cells_, CursorState{cursorX_, cursorY_, cursorShape_ == CursorShape::Normal});
  lastPresentMs_ = clock_.nowMs();
  presentedOnce_ = true;
}

// The clock counts whole milliseconds: only more than FrameIntervalMs of them
// is sure to be at least FrameIntervalMs of real time.
void Screen::flushIfDue() {
  if (!presentedOnce_ || clock_.nowMs() - lastPresentMs_ > FrameIntervalMs) flush();
}

}  // namespace kit
