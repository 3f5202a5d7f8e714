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

}  // namespace ui
