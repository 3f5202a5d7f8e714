// The generic in-memory sort: ascending order on std::sort, reporting a lack
// of memory as a result instead of ending the program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "kit/services.h"

namespace ui {

enum class SortResult { Sorted = 0, OutOfMemory = 1 };

// Sorts `elements` ascending by `less`. `bytesNeeded` is the working memory
// the sort asks of the memory service; when that is not free, or an
// allocation fails, the elements are left as they were and OutOfMemory is
// returned. Not stable: `less` must order equal keys itself if that matters.
template <class T, class Less>
SortResult sortElements(kit::Memory& memory, std::size_t bytesNeeded, std::vector<T>& elements,
                        Less less) {
  if (memory.totalFree() < bytesNeeded) return SortResult::OutOfMemory;
  try {
    std::vector<T> work(elements);
    std::sort(work.begin(), work.end(), less);
    elements.swap(work);
  } catch (const std::bad_alloc&) {
    return SortResult::OutOfMemory;
  }
  return SortResult::Sorted;
}

}  // namespace ui
