/*
 * Keeps menus by handle as trees of levels and runs a choice over them. A menu is built by nesting
 * levelBegin, item calls and levelEnd, with a stack telling which level takes the next item.
 * choose then draws the top level, turns keys into moves, and opens or closes submenus on a second
 * stack of shown levels. Each level saves the screen under it before it is drawn, so levels must
 * close deepest first. A choice leaves its levels on the screen for the next choose; erase or
 * destroy takes them off. One refused memory request sets failed_, which makes find return null
 * from then on.
 */
#include "kit/menus.h"

#include <vector>

#include "kit/menu_cursor.h"
#include "kit/menu_level.h"

namespace kit {

// Levels refer to each other by index, not by pointer, because levels may reallocate as it grows.
struct Menus::Menu {
  MenuExitKeys exitKeys;
  std::vector<menu::Level> levels;  // levels[0] is the top level
  std::vector<int> building;        // levels being built, innermost last (or refused)
  std::vector<int> open;            // shown levels, top level first

  menu::Level& openLevel() { return levels[open.back()]; }
  const menu::Item* currentItem(int level) const {
    const menu::Level& l = levels[level];
    return l.current < l.items.size() ? &l.items[l.current] : nullptr;
  }
  // The level an item opens, if it has one with items in it.
  int submenuOf(const menu::Item* item) const {
    // An item whose submenu has no items counts as a plain item, so Enter selects it and no empty
    // box is opened.
    if (!item || item->submenu < 0) return -1;
    return levels[item->submenu].items.empty() ? -1 : item->submenu;
  }
};

namespace {

// On the building stack for a level that levelBegin could not open.
constexpr int RefusedLevel = -1;

// The second modulo is needed because C++ keeps the sign of a negative dividend: index 0, step -1,
// count 5 gives -1, then 4, the last item. count must not be 0.
std::size_t stepped(std::size_t index, int step, std::size_t count) {
  const auto n = static_cast<long>(count);
  return static_cast<std::size_t>(((static_cast<long>(index) + step) % n + n) % n);
}

void moveTo(Screen& screen, menu::Level& level, std::size_t index) {
  // Staying on the same item redraws nothing. The range check also covers an empty level.
  if (index == level.current || index >= level.items.size()) return;
  // The old item is redrawn unselected while current still points at it, before the new one is
  // highlighted.
  menu::drawItem(screen, level, level.current, false);
  level.current = index;
  menu::drawItem(screen, level, level.current, true);
  menu::drawHelp(screen, level);
}

}  // namespace

Menus::Menus(Screen& screen, Keyboard& keyboard, Memory& memory)
    : screen_(screen), keyboard_(keyboard), memory_(memory) {}
Menus::~Menus() = default;

Menus::Menu* Menus::find(MenuHandle menu) const {
  if (failed_) return nullptr;
  const auto it = menus_.find(menu);
  return it == menus_.end() ? nullptr : it->second.get();
}

bool Menus::reserve(std::size_t bytes) {
  // Only asks whether a block of that size is free and takes nothing. A refusal is permanent,
  // since no code here clears failed_.
  if (memory_.largestBlock() < bytes) failed_ = true;
  return !failed_;
}

MenuHandle Menus::create(const MenuExitKeys& exitKeys) {
  if (failed_ || !reserve(sizeof(Menu))) return NoMenu;
  auto m = std::make_unique<Menu>();
  m->exitKeys = exitKeys;
  // Handles count up from 1 and are not reused, so NoMenu is never handed out and a destroyed
  // menu's handle finds nothing.
  const MenuHandle handle = nextHandle_++;
  menus_.emplace(handle, std::move(m));
  return handle;
}

void Menus::levelBegin(MenuHandle menu, int left, int top, int helpRow,
                       MenuOrientation orientation, const FrameChars& frame,
                       const MenuColours& colours, std::string_view header) {
  Menu* m = find(menu);
  if (!m || !reserve(sizeof(menu::Level) + header.size())) return;
  // The index the new level will have once it is pushed; 0 means the top level, which needs no
  // parent item.
  const int index = static_cast<int>(m->levels.size());
  if (index > 0) {
    // A submenu belongs to the item added last on the current level. One
    // that has no such item is refused, but still stands on the building
    // stack, so its items go nowhere and its levelEnd closes it, not the
    // level around it.
    const bool refused = m->building.empty() || m->building.back() == RefusedLevel;
    menu::Level* parent = refused ? nullptr : &m->levels[m->building.back()];
    if (!parent || parent->items.empty() || parent->items.back().submenu >= 0) {
      m->building.push_back(RefusedLevel);
      return;
    }
    // Must come before the push_back below, which may move the levels and leave parent dangling.
    parent->items.back().submenu = index;
  }
  menu::Level level;
  level.left = left;
  level.top = top;
  level.helpRow = helpRow;
  level.orientation = orientation;
  level.frame = frame;
  level.colours = colours;
  level.header = Text(header);
  m->levels.push_back(std::move(level));
  m->building.push_back(index);
}

void Menus::itemAdd(MenuHandle menu, std::string_view text, int position, int selectPosition,
                    MenuCode code, std::string_view help) {
  addItem(menu,
          menu::Item{.text = Text(text), .position = position, .selectPosition = selectPosition,
                     .code = code, .help = Text(help)},
          sizeof(menu::Item) + text.size() + help.size());
}

void Menus::itemAddBound(MenuHandle menu, const Text* text, int position, int selectPosition,
                         MenuCode code, const Text* help) {
  if (!text) return;
  addItem(menu,
          menu::Item{.bound = text, .position = position, .selectPosition = selectPosition,
                     .code = code, .boundHelp = help},
          sizeof(menu::Item));
}

// Both kinds of item end here. Items for a refused level are dropped before reserve is asked, so
// they cannot set failed_.
void Menus::addItem(MenuHandle menu, menu::Item item, std::size_t bytes) {
  Menu* m = find(menu);
  if (!m || m->building.empty() || m->building.back() == RefusedLevel || !reserve(bytes)) return;
  menu::Level& level = m->levels[m->building.back()];
  // Measured before the push, because the item is moved from there.
  menu::measure(level, item);
  level.items.push_back(std::move(item));
}

void Menus::levelEnd(MenuHandle menu) {
  if (Menu* m = find(menu); m && !m->building.empty()) m->building.pop_back();
}

void Menus::reset(MenuHandle menu) {
  Menu* m = find(menu);
  if (!m) return;
  // Open submenus would no longer hang from their bar entry: close them.
  while (m->open.size() > 1) closeDeepest(*m);
  for (menu::Level& level : m->levels) level.current = 0;
  if (!m->open.empty()) menu::draw(screen_, m->openLevel());
}

bool Menus::openLevel(Menu& m, int level) {
  menu::Level& l = m.levels[level];
  // The level joins open only after its background is saved, so closeDeepest never restores one
  // that was not. A refusal here also disables the whole unit.
  if (!menu::saveUnder(screen_, l)) {
    failed_ = true;
    return false;
  }
  menu::draw(screen_, l);
  m.open.push_back(level);
  return true;
}

// A level's saved background may include parts of the levels above it in the menu, so only the
// last one opened can be restored correctly. open must not be empty.
void Menus::closeDeepest(Menu& m) {
  menu::restoreUnder(screen_, m.openLevel());
  m.open.pop_back();
}

void Menus::closeAll(Menu& m) {
  while (!m.open.empty()) closeDeepest(m);
}

// True also when the current item has no submenu; false means only that the background could not
// be saved.
bool Menus::openSubmenuOfCurrent(Menu& m) {
  const int sub = m.submenuOf(m.currentItem(m.open.back()));
  return sub < 0 || openLevel(m, sub);
}

// Left/Right inside a submenu: go to the neighbouring bar entry and open its
// submenu. Without a bar above, Right opens and Left closes a submenu.
bool Menus::moveAcrossBar(Menu& m, int step) {
  // Ends as one more than the position in open of the deepest horizontal level, or 0 without one.
  // With a bar and two vertical levels open it goes from 3 to 1, and the two vertical ones are
  // closed.
  std::size_t bar = m.open.size();
  while (bar > 0 && !m.levels[m.open[bar - 1]].horizontal()) --bar;
  if (bar == 0) {
    if (step > 0) return openSubmenuOfCurrent(m);
    if (m.open.size() > 1) closeDeepest(m);
    return true;
  }
  while (m.open.size() > bar) closeDeepest(m);
  menu::Level& level = m.openLevel();
  moveTo(screen_, level, stepped(level.current, step, level.items.size()));
  return openSubmenuOfCurrent(m);
}

MenuCode Menus::choose(MenuHandle menu, Byte& key) {
  // A return of 0 with key 0 means no choice was made: unknown handle, failure or an empty top
  // level.
  key = 0;
  Menu* m = find(menu);
  if (!m || m->levels.empty() || m->levels[0].items.empty()) return 0;
  const CursorKeeper cursor(screen_);
  screen_.cursorHidden();
  if (m->open.empty()) {
    if (!openLevel(*m, 0)) return 0;
  } else {
    // Levels still open from an earlier choice are only redrawn, top level first so that submenus
    // land over it. Saving again would store the menu itself as its background.
    for (const int level : m->open) menu::draw(screen_, m->levels[level]);
  }
  for (;;) {
    const KeyWord k = keyboard_.waitKey();
    const Byte mk = menuKeyOf(k);
    // Looked up anew for each key, since the previous one may have opened or closed a level.
    menu::Level& level = m->openLevel();
    const menu::Item* item = m->currentItem(m->open.back());
    // Tested before Enter, Esc and the select characters, so an exit key overrides their usual
    // meaning.
    if (m->exitKeys.test(mk)) {
      key = mk;
      return item ? item->code : 0;
    }
    bool ok = true;
    const Byte ch = keyChar(k);
    if (ch == 13) {
      if (m->submenuOf(item) < 0) {
        key = 13;
        return item->code;
      }
      ok = openSubmenuOfCurrent(*m);
    } else if (ch == 27) {
      // Esc leaves the choice only from the top level; deeper it closes one submenu. The item's
      // code is returned even then, so a caller must look at key to tell Esc from Enter.
      if (m->open.size() == 1) {
        key = 27;
        return item->code;
      }
      closeDeepest(*m);
    } else if (ch != 0) {
      if (const auto hit = menu::findBySelectChar(level, ch)) {
        moveTo(screen_, level, *hit);
        if (m->submenuOf(m->currentItem(m->open.back())) < 0) {
          // Reported as Enter, so callers need not tell the two ways of selecting apart.
          key = 13;
          return level.items[*hit].code;
        }
        ok = openSubmenuOfCurrent(*m);
      }
    } else {
      ok = handleMove(*m, keyScan(k));
    }
    if (!ok) {
      // closeAll takes the Menu itself and so still clears the screen now that failed_ makes find
      // return null.
      closeAll(*m);
      return 0;
    }
  }
}

// Cursor keys; false when a submenu could not be saved under.
bool Menus::handleMove(Menu& m, Byte scanCode) {
  menu::Level& level = m.openLevel();
  const std::size_t count = level.items.size();
  const bool bar = level.horizontal();
  switch (scanCode) {
    case scan::Home: moveTo(screen_, level, 0); return true;
    case scan::End: moveTo(screen_, level, count - 1); return true;
    case scan::Up:
    case scan::Down:
      // On a bar, Up and Down both open the submenu, as there is nothing to step to vertically.
      if (bar) return openSubmenuOfCurrent(m);
      moveTo(screen_, level, stepped(level.current, scanCode == scan::Down ? 1 : -1, count));
      return true;
    case scan::Left:
    case scan::Right: {
      const int step = scanCode == scan::Right ? 1 : -1;
      if (!bar) return moveAcrossBar(m, step);
      moveTo(screen_, level, stepped(level.current, step, count));
      return true;
    }
    default: return true;
  }
}

void Menus::erase(MenuHandle menu, bool resetItems) {
  Menu* m = find(menu);
  if (!m) return;
  closeAll(*m);
  if (resetItems)
    for (menu::Level& level : m->levels) level.current = 0;
}

void Menus::destroy(MenuHandle menu) {
  // Looks in the map directly instead of through find, so a menu can be taken off and freed even
  // after a failure.
  const auto it = menus_.find(menu);
  if (it == menus_.end()) return;
  closeAll(*it->second);
  menus_.erase(it);
}

bool Menus::isShown(MenuHandle menu) const {
  const Menu* m = find(menu);
  return m && !m->open.empty();
}

}  // namespace kit
