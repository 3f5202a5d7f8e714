#include "testing/results_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <thread>

namespace testrun {
namespace {

constexpr std::chrono::milliseconds Retry{10};

// The directory, not the file: the overwrite form backs up and recreates
// the file, and a lock on the directory covers all of it without a lock
// file of its own beside the results.
std::string directoryOf(const std::string& path) {
  const std::filesystem::path parent = std::filesystem::path(path).parent_path();
  return parent.empty() ? "." : parent.string();
}

}  // namespace

ResultsLock::ResultsLock(const std::string& path, std::chrono::milliseconds patience,
                         const Pause& pause) {
  fd_ = ::open(directoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  try {
    for (;;) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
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
  } catch (...) {
    ::close(fd_);  // no destructor runs for an object never made
    throw;
  }
}

ResultsLock::~ResultsLock() {
  if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
}

}  // namespace testrun
