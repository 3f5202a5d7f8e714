// The display lines of a directory listing:
//   directory: name padded to the name column, "  <DIR>", blank, DD-MM-YY
//   file:      name padded to the name column, size right-aligned, blank, DD-MM-YY
// The name column is 13 wide and widens for long names; the size column is
// 7 wide and widens for long numbers.
#pragma once

#include <cstdint>
#include <vector>

#include "kit/types.h"
#include "ui/directory_order.h"
#include "files/file_system.h"

namespace ui {

constexpr int UsualNameColumn = 13;
constexpr int UsualSizeColumn = 7;
// The widest line a framed window on the screen holds.
constexpr int WidestListingLine = kit::ScreenWidth - 2;

struct ListingLayout {
  int nameColumn = UsualNameColumn;
  int sizeColumn = UsualSizeColumn;
  int lineWidth() const { return nameColumn + sizeColumn + 1 + 8; }
};

// Columns wide enough for every entry, within `maxLineWidth`; a name that
// still does not fit is shown cut, ending in "~".
ListingLayout layoutFor(const std::vector<ListedEntry>& entries, int maxLineWidth);

kit::Text dateText(const files::FileDate& date);
kit::Text sizeText(std::uintmax_t size);
kit::Text listingLine(const ListedEntry& e, const ListingLayout& layout);

}  // namespace ui
