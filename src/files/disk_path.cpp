/*
 * Converts names between code page 866 and UTF-8, trimming blanks only on the way to disk.
 */
#include "files/disk_path.h"

#include "kit/cp866.h"
#include "kit/strings.h"

namespace files {

DiskPath DiskPath::fromShown(std::string_view shown) {
  return DiskPath{kit::cp866::toUtf8(kit::trimRight(shown))};
}

kit::Text DiskPath::shown() const { return kit::cp866::fromUtf8(bytes); }

}  // namespace files
