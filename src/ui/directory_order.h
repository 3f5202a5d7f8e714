// The order of a listing: names compared byte-wise in code page 866 after
// upper-casing, the name as spelt breaking ties; a shorter name comes before
// a longer one that begins with it.
#pragma once

#include <string>
#include <vector>

#include "kit/services.h"
#include "kit/types.h"
#include "files/file_system.h"
#include "ui/sort_elements.h"

namespace ui {

// One entry of a listing with its code page 866 name.
struct ListedEntry {
  files::DirEntry entry;
  kit::Text name;  // code page 866 form of entry.name
};

// Sorts one group (the directories, or the files) of a listing; the entries
// stay as they were when the sort runs out of memory.
SortResult orderEntries(kit::Memory& memory, std::vector<ListedEntry>& entries);

// The first `limit` entries of a listing in its order (directories before
// files, each group in the order above), chosen from entries offered one at
// a time in any order: a bounded selection that never holds more than
// `limit` of them, however many are offered.
class FirstEntries {
 public:
  explicit FirstEntries(std::size_t limit) : limit_(limit) {}
  void offer(ListedEntry e);
  std::size_t offered() const { return offered_; }
  // The kept directories and files, each group in no particular order.
  struct Groups {
    std::vector<ListedEntry> directories, files;
  };
  Groups take() &&;

 private:
  struct Kept {
    bool file;
    kit::Text upper;
    ListedEntry entry;
  };
  static bool before(const Kept& a, const Kept& b);

  std::size_t limit_;
  std::size_t offered_ = 0;
  std::vector<Kept> heap_;  // the last in listing order on top
};

}  // namespace ui
