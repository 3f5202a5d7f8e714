// The directory listing of the file chooser: the matching subdirectories and
// files of BrowseDirectory in a pick list, walked into and up with "..".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/kit_fwd.h"
#include "kit/types.h"
#include "ui/browse_state.h"
#include "files/file_system.h"
#include "ui/directory_order.h"

namespace ui {

struct ListingColours {
  kit::Byte box = 7;     // items and the notices
  kit::Byte frame = 7;   // list frame
  kit::Byte select = 7;  // highlighted line
};

// At most this many lines are listed; the footer tells how many were not.
constexpr std::size_t MaxListingLines = 255;

// True with `picked` the full path (file system form) of the file chosen.
// A mask may carry a directory part ("/data/*.bib", "sub/*.*"), taken
// against BrowseDirectory. Directories are read by path; the process's
// current directory is never changed.
struct DirectoryListing {
  std::vector<ListedEntry> lines;  // directories first, each group in listing order
  std::size_t leftOut = 0;         // matching entries not listed
};
// What the listing of `directory` under `pattern` shows, read with no more
// than its lines held; nothing when the directory cannot be read, nothing
// matches, or the sort runs out of memory.
std::optional<DirectoryListing> readDirectoryListing(kit::Memory& memory, const files::FileSystem& files,
                                                     const std::string& directory,
                                                     const kit::Text& pattern);

bool listDirectory(kit::Kit& kit, const files::FileSystem& files, BrowseState& state, int x, int y,
                   const ListingColours& colours, std::string_view mask, std::string& picked);

}  // namespace ui
