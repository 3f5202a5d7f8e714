// The scrolling pick list: a framed window of items with a header, a footer
// line and a scroll mark on the left frame, worked by keys and the mouse.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "kit/kit_fwd.h"
#include "kit/types.h"

namespace ui {

struct PickListColours {
  kit::Byte item = 7;    // body and ordinary items
  kit::Byte frame = 7;   // frame, header, footer line, scroll mark
  kit::Byte select = 7;  // the highlighted item
};

// Shows items 1..count of `items` (the caller's array; every item is padded
// with blanks to the longest one, in place) with the window's top-left corner
// at column x, row y. True when an item was chosen, with `choice` its
// number (1-based); false with choice 0 when cancelled or when the list
// could not be shown (no items, under 10,000 bytes free, no window).
bool pickList(kit::Kit& kit, int x, int y, const PickListColours& colours, std::uint16_t count,
              std::string_view header, std::string_view footer, std::vector<kit::Text>& items,
              std::uint16_t& choice);

}  // namespace ui
