/*
 * Works out a menu level's rectangle, paints the level and looks after the screen beneath it.
 * measure has to run for the added items first, because rect() rests on the width and extent it
 * collects. saveUnder must come before draw, or the saved cells would hold the menu itself;
 * restoreUnder puts them back afterwards. Drawing leaves clipping to setCell, while saving clips
 * the rectangle through onScreen.
 */
#include "kit/menu_level.h"

#include <algorithm>

#include "kit/case866.h"

namespace kit::menu {
namespace {

// These values index Level::frame, so their order must match the order of its characters.
enum FramePart { UpperLeft, LowerLeft, UpperRight, LowerRight, Horizontal, Vertical };

// Cells off the screen are dropped by setCell, so a level may reach past it.
void put(Screen& screen, int x, int y, std::string_view text, Byte attr) {
  for (const char c : text) screen.setCell(x++, y, Cell{static_cast<Byte>(c), attr});
}

void fill(Screen& screen, int x, int y, int count, Byte ch, Byte attr) {
  for (int i = 0; i < count; ++i) screen.setCell(x + i, y, Cell{ch, attr});
}

std::optional<Rect> onScreen(const Rect& r) {
  const Rect c{std::max(r.x1, 1), std::max(r.y1, 1), std::min(r.x2, ScreenWidth),
               std::min(r.y2, ScreenHeight)};
  // A level wholly off the screen leaves an inverted rectangle here, and there is nothing to save.
  if (c.x1 > c.x2 || c.y1 > c.y2) return std::nullopt;
  return c;
}

void drawFrame(Screen& screen, const Level& level) {
  const Rect r = level.rect();
  const Byte attr = level.colours.frame;
  const auto& f = level.frame;
  const int inner = r.width() - 2;
  screen.setCell(r.x1, r.y1, Cell{f[UpperLeft], attr});
  fill(screen, r.x1 + 1, r.y1, inner, f[Horizontal], attr);
  screen.setCell(r.x2, r.y1, Cell{f[UpperRight], attr});
  for (int y = r.y1 + 1; y < r.y2; ++y) {
    screen.setCell(r.x1, y, Cell{f[Vertical], attr});
    fill(screen, r.x1 + 1, y, inner, ' ', level.colours.item);
    screen.setCell(r.x2, y, Cell{f[Vertical], attr});
  }
  screen.setCell(r.x1, r.y2, Cell{f[LowerLeft], attr});
  fill(screen, r.x1 + 1, r.y2, inner, f[Horizontal], attr);
  screen.setCell(r.x2, r.y2, Cell{f[LowerRight], attr});
  if (!level.header.empty() && inner > 0) {
    const std::string_view h = std::string_view(level.header).substr(0, inner);
    // Centres the header between the corners, with an odd spare cell going to the right: 7
    // characters in 18 cells start 5 cells in.
    put(screen, r.x1 + 1 + (inner - static_cast<int>(h.size())) / 2, r.y1, h,
        level.colours.header);
  }
}

}  // namespace

Rect Level::rect() const {
  // A bar is three rows high, and its right side line stands just after the furthest text: left 1
  // and extent 30 put it in column 31. The minimum of 1 keeps the two side lines apart when the
  // bar is empty.
  if (horizontal()) return Rect{left, top, left + std::max(extent, 1), top + 2};
  int lastRow = 0;
  for (const Item& item : items) lastRow = std::max(lastRow, item.position);
  // A blank, the text padded to the width and a blank between the side lines.
  return Rect{left, top, left + width + 3, top + lastRow + 1};
}

void measure(Level& level, const Item& item) {
  const int length = static_cast<int>(item.label().size());
  // Widths only grow, and a bound text counts with its length at this moment; drawItem cuts it if
  // it is longer later.
  level.width = std::max(level.width, length);
  level.extent = std::max(level.extent, item.position + length);
}

void draw(Screen& screen, const Level& level) {
  drawFrame(screen, level);
  for (std::size_t i = 0; i < level.items.size(); ++i)
    drawItem(screen, level, i, i == level.current);
  drawHelp(screen, level);
}

void drawItem(Screen& screen, const Level& level, std::size_t index, bool selected) {
  if (index >= level.items.size()) return;
  const Item& item = level.items[index];
  const Byte attr = selected ? level.colours.selected : level.colours.item;
  int textX = 0, row = 0, room = 0;
  if (level.horizontal()) {
    textX = level.left + item.position;
    row = level.top + 1;
    // Leaves the cells up to, but not including, the right side line.
    room = level.rect().x2 - textX;
  } else {
    textX = level.left + 2;
    row = level.top + item.position;
    room = level.width;
    // Paints the blanks on both sides too, so the selection bar spans the full inner width and a
    // shorter bound text leaves no old characters behind.
    fill(screen, level.left + 1, row, level.width + 2, ' ', attr);
  }
  // A bound text that grew past its room is cut rather than drawn over the frame.
  const std::string_view text = item.label().substr(0, std::max(room, 0));
  put(screen, textX, row, text, attr);
  const int sel = item.selectPosition;
  // Tested against the cut text, so a select character beyond the room is not drawn. A selected
  // item keeps one colour throughout.
  if (!selected && sel >= 1 && sel <= static_cast<int>(text.size()))
    screen.setCell(textX + sel - 1, row,
                   Cell{static_cast<Byte>(text[sel - 1]), level.colours.selectChar});
}

void drawHelp(Screen& screen, const Level& level) {
  if (level.helpRow < 1 || level.helpRow > ScreenHeight) return;
  std::string_view help;
  if (level.current < level.items.size()) help = level.items[level.current].helpText();
  help = help.substr(0, ScreenWidth);
  put(screen, 1, level.helpRow, help, level.colours.help);
  // Blanks the rest of the row, so a shorter help text fully replaces a longer one.
  fill(screen, 1 + static_cast<int>(help.size()), level.helpRow,
       ScreenWidth - static_cast<int>(help.size()), ' ', level.colours.help);
}

bool saveUnder(Screen& screen, Level& level) {
  if (const auto r = onScreen(level.rect())) {
    if (!screen.saveRect(r->x1, r->y1, r->x2, r->y2, true, level.saved)) return false;
    level.savedRect = *r;
  }
  if (level.helpRow >= 1 && level.helpRow <= ScreenHeight &&
      !screen.saveRect(1, level.helpRow, ScreenWidth, level.helpRow, true, level.savedHelp)) {
    // The level's own area may already be saved when the help row is refused, so it is given back
    // before reporting failure.
    restoreUnder(screen, level);
    return false;
  }
  return true;
}

void restoreUnder(Screen& screen, Level& level) {
  if (level.savedHelp)
    screen.restoreRect(1, level.helpRow, ScreenWidth, level.helpRow, true, level.savedHelp);
  if (level.saved) {
    // Uses the rectangle stored by saveUnder, which is clipped and matches the saved cells even if
    // items have since changed what rect() returns.
    const Rect& r = level.savedRect;
    screen.restoreRect(r.x1, r.y1, r.x2, r.y2, true, level.saved);
  }
}

// The first match wins when items share a select character. The full label is searched, even where
// drawing cuts it.
std::optional<std::size_t> findBySelectChar(const Level& level, Byte ch) {
  for (std::size_t i = 0; i < level.items.size(); ++i) {
    const Item& item = level.items[i];
    const std::string_view text = item.label();
    const int sel = item.selectPosition;
    if (sel >= 1 && sel <= static_cast<int>(text.size()) &&
        // Select characters match in either case, Latin and Cyrillic.
        upperCase866(static_cast<Byte>(text[sel - 1])) == upperCase866(ch))
      return i;
  }
  return std::nullopt;
}

}  // namespace kit::menu
