// One level of a pull-down menu: its items, geometry and drawing.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "kit/menus.h"
#include "kit/screen.h"
#include "kit/types.h"

namespace kit::menu {

struct Item {
  Text text{};
  const Text* bound = nullptr;  // read whenever drawn
  int position = 0;             // row in a vertical level, column offset in a bar
  int selectPosition = 0;       // 1-based index of the select character, 0 for none
  MenuCode code = 0;
  Text help{};
  const Text* boundHelp = nullptr;
  int submenu = -1;  // index of its level in the menu, -1 for none

  std::string_view label() const { return bound ? std::string_view(*bound) : text; }
  std::string_view helpText() const { return boundHelp ? std::string_view(*boundHelp) : help; }
};

struct Level {
  int left = 1, top = 1, helpRow = 0;
  MenuOrientation orientation = MenuOrientation::Vertical;
  FrameChars frame{};
  MenuColours colours{};
  Text header;
  std::vector<Item> items;
  int width = 0;   // longest item text at the time it was added
  int extent = 0;  // bar only: furthest position + text length at add time
  std::size_t current = 0;
  std::optional<SavedCells> saved;  // the screen under the level while shown
  Rect savedRect{};
  std::optional<SavedCells> savedHelp;

  bool horizontal() const { return orientation == MenuOrientation::Horizontal; }
  // The whole level with its frame, before clipping to the screen.
  Rect rect() const;
};

// Records an item's text length in the level's width and extent.
void measure(Level& level, const Item& item);

void draw(Screen& screen, const Level& level);
void drawItem(Screen& screen, const Level& level, std::size_t index, bool selected);
void drawHelp(Screen& screen, const Level& level);

// Saves the screen under the level (and its help row); false when the memory
// service refuses, with nothing kept.
bool saveUnder(Screen& screen, Level& level);
void restoreUnder(Screen& screen, Level& level);

// The item whose select character is ch (letters in either case).
std::optional<std::size_t> findBySelectChar(const Level& level, Byte ch);

}  // namespace kit::menu
