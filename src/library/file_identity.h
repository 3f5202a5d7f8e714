// What the system says of an open file that tells one version of it from
// another: which file it is (device, inode), its size, and when its contents
// and its inode last changed, to the nanosecond.
#pragma once

#include <cstdint>

namespace library {

struct FileIdentity {
  std::uint64_t device = 0, inode = 0;
  std::int64_t size = 0;
  std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
  std::int64_t changedSeconds = 0, changedNanoseconds = 0;

  bool operator==(const FileIdentity&) const = default;
};

}  // namespace library
