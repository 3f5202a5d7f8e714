// The existence test: a name that is not empty and that stat accepts.
#pragma once

#include "files/disk_path.h"
#include "files/file_system.h"

namespace files {

// Relative names against the current directory. A directory exists too.
bool fileExists(const FileSystem& files, const DiskPath& path);
bool fileExists(const DiskPath& path);

}  // namespace files
