// Scratch data of one process, out of its memory: an unnamed file in the
// directory of temporary files ($TMPDIR, else /tmp) that no other program
// can open and that is gone with its descriptor, even after a kill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "files/descriptor.h"

namespace files {

class ScratchFile {
 public:
  // Throws std::system_error when no such file can be made.
  ScratchFile();

  // Appends at the end; throws std::system_error when the write fails.
  void append(std::string_view bytes);
  std::int64_t size() const { return size_; }
  // Up to `count` bytes from `offset`; fewer only at the end of the file.
  std::size_t readAt(std::int64_t offset, char* into, std::size_t count) const;

 private:
  Descriptor fd_;
  std::int64_t size_ = 0;
};

}  // namespace files
