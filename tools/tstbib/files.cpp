/*
 * Moves whole files between disk and memory, reporting failure through return values: an empty
 * optional when reading, false with a system message when writing.
 */
#include "files.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string_view>

#include "files/replace_file.h"
#include "files/write_all.h"

namespace tstbib {

std::optional<std::string> readWholeFile(const std::string& path) {
  std::error_code ec;
  // Checked first because some platforms let a directory be opened as a stream. The error_code
  // form keeps a failed lookup from throwing; the open below then decides.
  if (std::filesystem::is_directory(path, ec)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(s).str();
}

bool writeWholeFile(const std::string& path, const std::vector<kit::Byte>& bytes, std::string& error) {
  const std::string_view contents(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // The view does not copy the bytes, so they must stay unchanged until the call returns. Any
  // result other than 0 is treated as an errno value.
  const int failed = files::tryReplaceFile(path, [contents](int fd) { return files::writeAll(fd, contents); });
  if (failed != 0) error = std::strerror(failed);
  return failed == 0;
}

}  // namespace tstbib
