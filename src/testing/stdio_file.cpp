/*
 * Wraps C streams so that a short write, or a failed flush or close, throws a run-time error
 * carrying errno, or EIO where errno was left at 0.
 */
#include "testing/stdio_file.h"

#include <cerrno>

#include "kit/runtime_error.h"

namespace testrun {

FilePtr openFile(const std::string& path, const char* mode) {
  return FilePtr(std::fopen(path.c_str(), mode));
}

void writeAll(std::FILE* f, std::string_view bytes, const std::string& what) {
  if (bytes.empty()) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    kit::throwRunTimeError(errno != 0 ? errno : EIO, true, what);
  }
}

void closeChecked(FilePtr file, const std::string& what) {
  std::FILE* f = file.release();
  errno = 0;
  const bool flushed = std::fflush(f) == 0;
  // Saved before fclose can overwrite errno; the stream is closed before either error is thrown.
  const int flushErr = errno;
  const bool closed = std::fclose(f) == 0;
  if (!flushed) kit::throwRunTimeError(flushErr != 0 ? flushErr : EIO, true, what);
  if (!closed) kit::throwRunTimeError(errno != 0 ? errno : EIO, true, what);
}

}  // namespace testrun
