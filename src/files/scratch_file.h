// Scratch data of one process, out of its memory: an unnamed file in the
// directory of temporary files ($TMPDIR, else /tmp) that no other program
// can open and that is gone with its descriptor, even after a kill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "files/descriptor.h"

namespace files {

// What kept a scratch file from being made, written or read: the error
// and the directory it was to be in.
class ScratchError : public std::system_error {
 public:
  ScratchError(int error, const std::string& directory)
      : std::system_error(error, std::generic_category(), "scratch file in " + directory), directory_(directory) {}
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

class ScratchFile {
 public:
  // Throws ScratchError when no such file can be made.
  ScratchFile();

  // Appends at the end; throws ScratchError when the write fails.
  void append(std::string_view bytes);
  std::int64_t size() const { return size_; }
  // Up to `count` bytes from `offset`; fewer only at the end of the file.
  std::size_t readAt(std::int64_t offset, char* into, std::size_t count) const;

 private:
  std::string directory_;
  Descriptor fd_;
  std::int64_t size_ = 0;
};

}  // namespace files
