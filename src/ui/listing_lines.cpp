/*
 * Turns listing entries into fixed-column text. layoutFor measures the whole listing first, and
 * listingLine then formats an entry with that layout, so lines made with the same layout have
 * their columns aligned.
 */
#include "ui/listing_lines.h"

#include <algorithm>
#include <string>

#include "kit/strings.h"

namespace ui {

using files::EntryKind;
using files::FileDate;
namespace {

constexpr int DateWidth = 8;

// Keeps the last two digits: 2024 gives "24", and 5 gives "05".
kit::Text twoDigits(int n) { return kit::padLeftWith(std::to_string(n % 100), '0', 2); }

kit::Text shownInColumn(const kit::Text& name, int column) {
  // One cell stays blank before the size: a 13-wide column holds 12 characters, and a longer name
  // keeps 11 of them plus "~".
  const auto room = static_cast<std::size_t>(std::max(column - 1, 1));
  if (name.size() <= room) return kit::padRight(name, column);
  return kit::padRight(name.substr(0, room - 1) + "~", column);
}

}  // namespace

ListingLayout layoutFor(const std::vector<ListedEntry>& entries, int maxLineWidth) {
  ListingLayout layout;
  int longestName = 0;
  for (const ListedEntry& e : entries) {
    longestName = std::max(longestName, static_cast<int>(e.name.size()));
    if (e.entry.kind == EntryKind::File)
      layout.sizeColumn =
          std::max(layout.sizeColumn, static_cast<int>(sizeText(e.entry.size).size()));
  }
  // With 78 cells and a 7-wide size column, 62 are left for the name; a longest name of 20 then
  // takes 21, its blank included.
  const int room = maxLineWidth - layout.sizeColumn - 1 - DateWidth;
  layout.nameColumn = std::max(UsualNameColumn, std::min(longestName + 1, room));
  return layout;
}

kit::Text dateText(const FileDate& date) {
  return twoDigits(date.day) + "-" + twoDigits(date.month) + "-" + twoDigits(date.year);
}

kit::Text sizeText(std::uintmax_t size) { return std::to_string(size); }

kit::Text listingLine(const ListedEntry& e, const ListingLayout& layout) {
  const bool directory = e.entry.kind == EntryKind::Directory;
  const kit::Text middle = directory ? kit::Text("<DIR>") : sizeText(e.entry.size);
  return shownInColumn(e.name, layout.nameColumn) +
         kit::padLeftWith(middle, ' ', layout.sizeColumn) + " " + dateText(e.entry.modified);
}

}  // namespace ui
