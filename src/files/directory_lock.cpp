#include "files/directory_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "files/full_name.h"

namespace files {
namespace {

constexpr std::chrono::milliseconds Retry{10};

}  // namespace

// The directory, not the file: the overwrite form backs up and recreates
// the file, and a lock on the directory covers all of it without a lock
// file of its own beside the results. A request to end that the pause
// throws closes the directory with the member that owns it.
DirectoryLock::DirectoryLock(const std::string& path, std::chrono::milliseconds patience,
                             const Pause& pause) {
  fd_ = Descriptor(::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd_) return;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) == 0) {
      held_ = true;
      return;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return;  // no locks here: write alone
    if (std::chrono::steady_clock::now() >= deadline) return;
    if (pause) {
      pause(Retry);
    } else {
      std::this_thread::sleep_for(Retry);
    }
  }
}

}  // namespace files
