#include "ui/directory_order.h"

#include <new>
#include <tuple>
#include <utility>

#include "kit/case866.h"

namespace ui {
namespace {

// An entry's sort key, upper-cased once rather than at every comparison.
struct SortKey {
  kit::Text upper;
  const ListedEntry* entry;
};

// std::string compares its bytes as unsigned char, which is the byte-wise
// code page 866 order with prefixes first. Ties go to the name as spelt,
// then to the raw name.
bool keyBefore(const SortKey& a, const SortKey& b) {
  return std::tie(a.upper, a.entry->name, a.entry->entry.name) <
         std::tie(b.upper, b.entry->name, b.entry->entry.name);
}

}  // namespace

SortResult orderEntries(kit::Memory& memory, std::vector<ListedEntry>& entries) {
  // A reference and a copy of each name, as a sort of names would hold them.
  std::size_t bytes = 0;
  for (const ListedEntry& e : entries) bytes += sizeof(void*) + e.name.size() + 1;
  try {
    std::vector<SortKey> keys;
    keys.reserve(entries.size());
    for (const ListedEntry& e : entries) keys.push_back({kit::upperCase866(e.name), &e});
    const SortResult result = sortElements(memory, bytes, keys, keyBefore);
    if (result != SortResult::Sorted) return result;
    std::vector<ListedEntry> ordered;
    ordered.reserve(entries.size());
    for (const SortKey& k : keys) ordered.push_back(*k.entry);
    entries = std::move(ordered);
    return SortResult::Sorted;
  } catch (const std::bad_alloc&) {
    return SortResult::OutOfMemory;
  }
}

}  // namespace ui
