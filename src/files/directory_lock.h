// An advisory lock held while a results file is appended to, backed up or
// overwritten, so that two copies of the program writing results in one
// directory at the same moment write one after the other.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "files/descriptor.h"

namespace files {

class DirectoryLock {
 public:
  // How long a copy waits for another one that holds the lock: writing a
  // result takes milliseconds, so a longer hold means a copy that hangs,
  // and the result is then written anyway rather than lost.
  static constexpr std::chrono::milliseconds Patience{5000};

  // How the wait between two tries passes. The program's passes through the
  // screen's delay, so a request to end is answered there (it throws out of
  // the constructor); without one the thread just sleeps.
  using Pause = std::function<void(std::chrono::milliseconds)>;

  // Locks the directory of `path` (disk form), waiting at most `patience`.
  // Without the lock (timed out, no such directory, a file system without
  // locks) the writer goes on as it would alone.
  explicit DirectoryLock(const std::string& path, std::chrono::milliseconds patience = Patience,
                         const Pause& pause = {});
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;

  bool held() const { return held_; }

 private:
  Descriptor fd_;  // closing it releases the lock
  bool held_ = false;
};

}  // namespace files
