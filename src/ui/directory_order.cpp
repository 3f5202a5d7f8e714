#include "ui/directory_order.h"

#include <tuple>

#include "ui/case866.h"

namespace ui {

// std::string compares its bytes as unsigned char, which is the byte-wise
// code page 866 order with prefixes first.
bool listedBefore(const ListedEntry& a, const ListedEntry& b) {
  const kit::Text ua = upperCase866(a.name), ub = upperCase866(b.name);
  return std::tie(ua, a.name, a.entry.name) < std::tie(ub, b.name, b.entry.name);
}

SortResult orderEntries(kit::Memory& memory, std::vector<ListedEntry>& entries) {
  // A reference and a copy of each name, as a sort of names would hold them.
  std::size_t bytes = 0;
  for (const ListedEntry& e : entries) bytes += sizeof(void*) + e.name.size() + 1;
  return sortElements(memory, bytes, entries, listedBefore);
}

}  // namespace ui
