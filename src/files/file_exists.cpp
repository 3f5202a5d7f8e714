/*
 * Tests existence through stat, so a link that dangles counts as missing.
 */
#include "files/file_exists.h"

namespace files {

bool fileExists(const FileSystem& files, const DiskPath& path) {
  return !path.empty() && files.stat(path.bytes).has_value();
}

bool fileExists(const DiskPath& path) { return fileExists(RealFileSystem{}, path); }

}  // namespace files
