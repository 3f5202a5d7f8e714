/*
 * Moves whole files between disk and memory for the tool by handing both directions to the shared
 * file layer.
 */
#include "files.h"

#include <cstring>
#include <string_view>

#include "files/read_whole.h"
#include "files/replace_file.h"
#include "files/write_all.h"

namespace tstbib {

std::optional<std::string> readWholeFile(const std::string& path) { return files::readWhole(path); }

bool writeWholeFile(const std::string& path, const std::vector<kit::Byte>& bytes, std::string& error) {
  const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  const int failed = files::tryReplaceFile(path, [contents](int fd) { return files::writeAll(fd, contents); });
  // The layer reports failure as an errno number and success as 0, so error stays untouched on
  // success.
  if (failed != 0) error = std::strerror(failed);
  return failed == 0;
}

}  // namespace tstbib
