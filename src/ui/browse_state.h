// The chooser's directories, owned by the program context and passed in.
#pragma once

#include <string>

#include "files/file_system.h"

namespace ui {

// Both in the file system's form (absolute POSIX paths, UTF-8).
struct BrowseState {
  std::string startDirectory;   // where the program started; never changed
  std::string browseDirectory;  // the directory a listing opens in
};

// Run once at start-up: both directories become the current directory.
BrowseState rememberStartDirectory(const files::FileSystem& files);

}  // namespace ui
