// Writing every byte to a descriptor, without stdio buffering.
#pragma once

#include <string_view>

namespace files {

// Writes all bytes, retrying after signals; false, errno set, when the
// descriptor fails (a write of nothing counts as a full disk). Only write(2)
// is called, so it may be used where only async-signal-safe calls may.
bool writeAll(int fd, std::string_view bytes);

}  // namespace files
