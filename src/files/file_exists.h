// The existence test: a name that is not empty and that stat accepts.
#pragma once

#include <string_view>

#include "files/file_system.h"

namespace files {

// `name` in code page 866, relative names against the current directory.
// A directory exists too.
bool fileExists(const FileSystem& files, std::string_view name);
bool fileExists(std::string_view name);

}  // namespace files
