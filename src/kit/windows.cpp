// The window stack. Every window owns a buffer for the screen under it (and
// under its shadow), and a keep-contents window one more for its own cells;
// both are taken at creation, so showing and hiding never run out of memory.
#include "kit/windows.h"

#include <algorithm>

#include "kit/strings.h"

namespace kit {
namespace {

constexpr Byte ShadowAttr = 7;
// Tones fall by 35 Hz a step from 1320 Hz; 30 steps keep them audible and
// bound a full-screen window's growing to 30 step delays.
constexpr int MaxExplodeSteps = 30;
constexpr unsigned StepTone(int step) { return static_cast<unsigned>(1320 - 35 * step); }

std::size_t cellBytes(const Rect& r) {
  return static_cast<std::size_t>(r.width()) * static_cast<std::size_t>(r.height()) * 2;
}

bool onScreen(const Rect& r) {
  return r.x1 >= 1 && r.y1 >= 1 && r.x2 <= ScreenWidth && r.y2 <= ScreenHeight && r.x1 <= r.x2 &&
         r.y1 <= r.y2;
}

Rect interiorOf(const WindowLayout& layout) {
  if (!layout.framed) return layout.frame;
  return Rect{layout.frame.x1 + 1, layout.frame.y1 + 1, layout.frame.x2 - 1, layout.frame.y2 - 1};
}

}  // namespace

// The active text window, attribute and cursor, as a window found them.
struct ActiveState {
  Rect window;
  Byte attr = 7;
  int x = 1, y = 1;
  CursorShape shape = CursorShape::Normal;
};

struct Windows::Record {
  WindowLayout layout;
  WindowStyle style;
  bool shadow = false;
  Rect saved;  // the frame, plus the shadow's cells when it has one
  std::optional<SavedCells> under;
  std::optional<SavedCells> contents;
  bool shownBefore = false;
  CursorShape shape = CursorShape::Normal;
  int cursorX = 1, cursorY = 1;  // where the cursor was when last hidden
  ActiveState before;            // in force when it came on top
};

namespace {

ActiveState capture(const Screen& screen) {
  return ActiveState{screen.window(), screen.currentAttr(), screen.cursorScreenColumn(),
                     screen.cursorScreenRow(), screen.cursorShape()};
}

void apply(Screen& screen, const ActiveState& s) {
  screen.setWindow(s.window);
  screen.setCurrentAttr(s.attr);
  screen.moveCursorScreen(s.x, s.y);
  screen.setCursorShape(s.shape);
}

void fill(Screen& screen, const Rect& r, Byte attr) {
  if (r.x1 > r.x2) return;
  const Text blanks = repeatChar(' ', r.width());
  for (int y = r.y1; y <= r.y2; ++y) screen.writeAt(blanks, y, r.x1, attr);
}

int stepCount(const Rect& frame) {
  const int half = std::max((frame.width() + 1) / 2, (frame.height() + 1) / 2);
  return std::clamp(half, 1, MaxExplodeSteps);
}

// The rectangle of growing step k of n, centred in the frame; step n is the
// frame itself.
Rect stepRect(const WindowLayout& layout, int k, int n) {
  const Rect& f = layout.frame;
  const int least = layout.framed ? 2 : 1;
  const int w = std::max(std::min(least, f.width()), f.width() * k / n);
  const int h = std::max(std::min(least, f.height()), f.height() * k / n);
  const int x1 = f.x1 + (f.width() - w) / 2;
  const int y1 = f.y1 + (f.height() - h) / 2;
  return Rect{x1, y1, x1 + w - 1, y1 + h - 1};
}

}  // namespace

Windows::Windows(Screen& screen, Memory& memory, Sound& sound)
    : screen_(screen), memory_(memory), sound_(sound) {}

Windows::~Windows() = default;

Windows::Record* Windows::find(WindowHandle handle) const {
  const auto it = records_.find(handle);
  return it == records_.end() ? nullptr : it->second.get();
}

bool Windows::create(WindowHandle& handle, const WindowLayout& layout) {
  // A frame needs a row and a column of interior inside it.
  const int least = layout.framed ? 3 : 1;
  if (!onScreen(layout.frame) || layout.frame.width() < least || layout.frame.height() < least)
    return false;

  auto record = std::make_unique<Record>();
  record->layout = layout;
  record->style = style;
  const Rect& f = layout.frame;
  record->shadow = style.shadowOn && f.x2 + 2 <= ScreenWidth && f.y2 + 1 <= ScreenHeight;
  record->saved = record->shadow ? Rect{f.x1, f.y1, f.x2 + 2, f.y2 + 1} : f;

  const std::size_t underBytes = cellBytes(record->saved);
  const std::size_t contentBytes = layout.keepContents ? cellBytes(f) : 0;
  if (memory_.largestBlock() < std::max(underBytes, contentBytes) ||
      memory_.totalFree() < underBytes + contentBytes)
    return false;

  record->under.emplace(underBytes / 2);
  if (layout.keepContents) record->contents.emplace(contentBytes / 2);
  record->shape = screen_.cursorShape();
  const Rect inside = interiorOf(layout);
  record->cursorX = inside.x1;
  record->cursorY = inside.y1;

  handle = nextHandle_++;
  records_.emplace(handle, std::move(record));
  return true;
}

void Windows::saveUnder(Record& r) {
  screen_.saveRect(r.saved.x1, r.saved.y1, r.saved.x2, r.saved.y2, false, r.under);
}

void Windows::restoreUnder(Record& r) {
  screen_.restoreRect(r.saved.x1, r.saved.y1, r.saved.x2, r.saved.y2, false, r.under);
}

void Windows::drawWindow(Record& r) {
  const WindowLayout& s = r.layout;
  const Rect& f = s.frame;
  if (s.keepContents && r.shownBefore) {
    screen_.restoreRect(f.x1, f.y1, f.x2, f.y2, false, r.contents);
  } else {
    if (s.framed) screen_.drawBox(f.x1, f.y1, f.x2, f.y2, s.frameAttr, s.headerAttr, s.header);
    if (s.clearOnShow) fill(screen_, interiorOf(s), s.bodyAttr);
  }
  drawShadow(r);
}

// Attribute 7 on the row below, two columns to the right, and on the two
// columns to the right from the second row down; the characters stay.
void Windows::drawShadow(const Record& r) {
  if (!r.shadow) return;
  const Rect& f = r.layout.frame;
  screen_.recolourCells(f.width(), f.y2 + 1, f.x1 + 2, ShadowAttr);
  for (int y = f.y1 + 1; y <= f.y2; ++y) screen_.recolourCells(2, y, f.x2 + 1, ShadowAttr);
}

// An intermediate step: a blank box in the body colour, framed when the
// window is; the header comes only with the full size.
void Windows::drawStep(const Record& r, const Rect& step) {
  fill(screen_, step, r.layout.bodyAttr);
  if (r.layout.framed && step.width() >= 2 && step.height() >= 2)
    screen_.drawBox(step.x1, step.y1, step.x2, step.y2, r.layout.frameAttr, r.layout.headerAttr, {});
}

// The screen's pause reads no key, so an animation never throws an input
// event, not even from a destructor while an exception unwinds.
void Windows::pace(const Record& r, int step) {
  if (r.style.explodeSound) sound_.tone(StepTone(step));
  screen_.pause(r.style.explodeStepDelay);
}

// While a key waits or the display lags behind, the steps left would only be
// overtaken: the animation goes to its last step at once, without waiting.
void Windows::grow(Record& r) {
  const int n = stepCount(r.layout.frame);
  for (int k = 1; k < n && !screen_.behind(); ++k) {
    restoreUnder(r);
    drawStep(r, stepRect(r.layout, k, n));
    pace(r, k);
  }
  restoreUnder(r);
  drawWindow(r);
  if (!screen_.behind()) pace(r, n);
  if (r.style.explodeSound) sound_.silence();
}

void Windows::shrink(Record& r) {
  const int n = stepCount(r.layout.frame);
  for (int k = 1; k < n && !screen_.behind(); ++k) {
    restoreUnder(r);
    drawStep(r, stepRect(r.layout, n - k, n));
    pace(r, k);
  }
  restoreUnder(r);
  if (!screen_.behind()) pace(r, n);
  if (r.style.explodeSound) sound_.silence();
}

void Windows::makeCurrent(const Record& r, int x, int y, CursorShape shape) {
  const Rect inside = interiorOf(r.layout);
  screen_.setWindow(inside);
  screen_.setCurrentAttr(r.layout.bodyAttr);
  if (inside.contains(x, y)) screen_.moveCursorScreen(x, y);
  screen_.setCursorShape(shape);
}

bool Windows::show(WindowHandle handle) {
  Record* r = find(handle);
  if (r == nullptr || isShown(handle)) return false;
  r->before = capture(screen_);
  saveUnder(*r);
  try {
    if (r->style.explodeOn)
      grow(*r);
    else
      drawWindow(*r);
  } catch (...) {
    // Not on the stack, so nothing else would ever take it off.
    restoreUnder(*r);
    apply(screen_, r->before);
    throw;
  }
  stack_.push_back(handle);
  const Rect inside = interiorOf(r->layout);
  const bool resume = r->layout.keepContents && r->shownBefore;
  makeCurrent(*r, resume ? r->cursorX : inside.x1, resume ? r->cursorY : inside.y1, r->shape);
  return true;
}

WindowHandle Windows::hideTop() {
  if (stack_.empty()) return NoWindow;
  const WindowHandle handle = stack_.back();
  Record& r = *find(handle);
  r.cursorX = screen_.cursorScreenColumn();
  r.cursorY = screen_.cursorScreenRow();
  r.shape = screen_.cursorShape();
  const Rect& f = r.layout.frame;
  if (r.layout.keepContents) screen_.saveRect(f.x1, f.y1, f.x2, f.y2, false, r.contents);
  if (r.style.explodeOn)
    shrink(r);
  else
    restoreUnder(r);
  stack_.pop_back();
  r.shownBefore = true;
  apply(screen_, r.before);
  return handle;
}

// Takes the windows from the top down to the raised one off the screen,
// keeping their images, then puts the others back in their order and the
// raised one last, so every saved-under screen matches what lies under it.
bool Windows::raise(WindowHandle handle) {
  Record* r = find(handle);
  const auto it = std::find(stack_.begin(), stack_.end(), handle);
  if (r == nullptr || it == stack_.end()) return false;
  if (it + 1 == stack_.end()) {
    makeCurrent(*r, screen_.cursorScreenColumn(), screen_.cursorScreenRow(), screen_.cursorShape());
    return true;
  }

  const auto index = static_cast<std::size_t>(it - stack_.begin());
  std::vector<std::optional<SavedCells>> images(stack_.size() - index);
  for (std::size_t j = stack_.size(); j-- > index;) {
    Record& w = *find(stack_[j]);
    const Rect& f = w.layout.frame;
    auto& image = images[j - index];
    image.emplace(cellBytes(f) / 2);
    screen_.saveRect(f.x1, f.y1, f.x2, f.y2, false, image);
    restoreUnder(w);
  }
  auto redraw = [this](Record& w, std::optional<SavedCells>& image) {
    const Rect& f = w.layout.frame;
    saveUnder(w);
    screen_.restoreRect(f.x1, f.y1, f.x2, f.y2, false, image);
    drawShadow(w);
  };
  for (std::size_t j = index + 1; j < stack_.size(); ++j) redraw(*find(stack_[j]), images[j - index]);
  redraw(*r, images[0]);

  // The window that lay on it inherits what lay under it; the raised one
  // remembers the state it now covers, and resumes where it was covered.
  Record& above = *find(stack_[index + 1]);
  const ActiveState resumed = above.before;
  above.before = r->before;
  r->before = capture(screen_);
  stack_.erase(it);
  stack_.push_back(handle);
  makeCurrent(*r, resumed.x, resumed.y, resumed.shape);
  return true;
}

void Windows::destroy(WindowHandle handle) {
  // A window still on the screen keeps its record, so the stack never holds
  // a handle without one.
  if (handle == NoWindow || isShown(handle)) return;
  records_.erase(handle);
}

WindowHandle Windows::top() const { return stack_.empty() ? NoWindow : stack_.back(); }

bool Windows::isShown(WindowHandle handle) const {
  return std::find(stack_.begin(), stack_.end(), handle) != stack_.end();
}

bool Windows::exists(WindowHandle handle) const { return find(handle) != nullptr; }

Rect Windows::interior(WindowHandle handle) const {
  const Record* r = find(handle);
  return r == nullptr ? Rect{} : interiorOf(r->layout);
}

}  // namespace kit
