#include "files/file_exists.h"

#include "files/full_name.h"

namespace files {

bool fileExists(const FileSystem& files, std::string_view name) {
  const std::string path = diskName(name);
  return !path.empty() && files.stat(path).has_value();
}

bool fileExists(std::string_view name) { return fileExists(RealFileSystem{}, name); }

}  // namespace files
