// Runs a check as a user without privileges. Root reads every file whatever
// its mode bits, so a file made unreadable with chmod is unreadable only to
// others: when the tests run as root, the check runs in a child process that
// has given up root (user and group 65534) and reports through its exit
// status. Whatever the check needs must be reachable by that user (handOver).
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace test_support {

// The user asUnprivileged runs a check as when the tests run as root.
constexpr uid_t UnprivilegedUser = 65534;

// Makes that user the owner of path (when running as root), so that the
// mode bits given to the owner are the ones the check meets.
inline bool handOver(const char* path) {
  return ::geteuid() != 0 || ::chown(path, UnprivilegedUser, UnprivilegedUser) == 0;
}

inline bool asUnprivileged(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(UnprivilegedUser) == 0 &&
                         ::setuid(UnprivilegedUser) == 0;
    ::_exit(dropped && check() ? 0 : 1);  // no destructors: the parent owns every resource
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test_support
