/*
 * Reads the current directory once, so both fields start out equal.
 */
#include "ui/browse_state.h"

namespace ui {

using files::FileSystem;

BrowseState rememberStartDirectory(const FileSystem& files) {
  const std::string here = files.currentDirectory();
  return BrowseState{here, here};
}

}  // namespace ui
