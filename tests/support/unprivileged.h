// Runs a check as a user without privileges. Root reads every file whatever
// its mode bits, so a file made unreadable with chmod is unreadable only to
// others: when the tests run as root, the check runs in a child process that
// has given up root (user and group 65534) and reports through its exit
// status. Whatever the check needs must be reachable by that user.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace test_support {

inline bool asUnprivileged(const std::function<bool()>& check) {
  if (::geteuid() != 0) return check();
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
    ::_exit(dropped && check() ? 0 : 1);  // no destructors: the parent owns every resource
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace test_support
