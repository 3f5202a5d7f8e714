// A C stream owned by a scope, and the checks that turn its failures into
// the run-time error.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace testrun {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Opens a disk-form path; null on failure (errno tells why).
FilePtr openFile(const std::string& path, const char* mode);

// Writes all bytes or throws the run-time error (a disk write error).
void writeAll(std::FILE* f, std::string_view bytes, const std::string& what);
// Flushes and closes, throwing the run-time error when either fails.
void closeChecked(FilePtr file, const std::string& what);

}  // namespace testrun
