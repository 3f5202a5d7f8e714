// Records that the report and the stats keep out of memory: fixed-width
// numbers in this machine's order (the bytes never leave the process) and
// texts with their length, appended to a buffer that goes to a scratch
// file past 64 KB, and read back in the order written.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "files/scratch_file.h"

namespace tstres {

template <typename T>
void putValue(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

inline void putText(std::string& out, const std::string& text) {
  putValue<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

// Reads from `offset` of the file on, then the bytes of `tail` (records not
// yet written out), a buffer at a time.
class ScratchReader {
 public:
  ScratchReader(const files::ScratchFile* file, std::int64_t offset, std::string_view tail = {})
      : file_(file), offset_(offset), tail_(tail) {}

  bool atEnd();
  template <typename T>
  T take() {
    char bytes[sizeof(T)];
    fill(bytes, sizeof(T));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }
  void takeText(std::string& text) {
    text.resize(take<std::uint32_t>());
    fill(text.data(), text.size());
  }

 private:
  bool refill();
  void fill(char* into, std::size_t count);

  const files::ScratchFile* file_;
  std::int64_t offset_;
  std::string_view tail_;
  bool inTail_ = false;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
};

// Records appended in order and read back in that order.
class ScratchLog {
 public:
  std::string& pending() { return pending_; }
  // Call after each record: writes the buffer out once it is large.
  void written();
  ScratchReader reader() const { return {file_.get(), 0, pending_}; }

 private:
  std::unique_ptr<files::ScratchFile> file_;
  std::string pending_;
};

}  // namespace tstres
