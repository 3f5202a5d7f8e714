#include "ui/directory_order.h"

#include <algorithm>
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

bool FirstEntries::before(const Kept& a, const Kept& b) {
  return std::tie(a.file, a.upper, a.entry.name, a.entry.entry.name) <
         std::tie(b.file, b.upper, b.entry.name, b.entry.entry.name);
}

void FirstEntries::offer(ListedEntry e) {
  ++offered_;
  if (limit_ == 0) return;
  const bool file = e.entry.kind != files::EntryKind::Directory;
  Kept k{file, kit::upperCase866(e.name), std::move(e)};
  if (heap_.size() < limit_) {
    heap_.push_back(std::move(k));
    std::push_heap(heap_.begin(), heap_.end(), before);
  } else if (before(k, heap_.front())) {
    std::pop_heap(heap_.begin(), heap_.end(), before);
    heap_.back() = std::move(k);
    std::push_heap(heap_.begin(), heap_.end(), before);
  }
}

FirstEntries::Groups FirstEntries::take() && {
  Groups g;
  for (Kept& k : heap_) (k.file ? g.files : g.directories).push_back(std::move(k.entry));
  heap_.clear();
  return g;
}

}  // namespace ui
