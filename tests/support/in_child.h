// Runs a piece of a test in a child process set up as a fault needs (no
// privileges, a file-size limit, a directory mounted read-only) and brings
// back the text it returns. The parent's own state is never changed.
#pragma once

#include <grp.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>
#include <string>

#include "support/unprivileged.h"

namespace test_support {

struct ChildSetup {
  bool unprivileged = false;       // user and group 65534 when run as root
  long fileSizeLimit = 0;          // bytes; 0 for none (SIGXFSZ ignored, as the programs do)
  std::string readOnlyDirectory;   // mounted over itself read-only, in the child's own namespace
};

namespace detail {

inline bool mountReadOnly(const std::string& dir) {
  return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
         ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(nullptr, dir.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

inline bool setUp(const ChildSetup& s) {
  if (!s.readOnlyDirectory.empty() && !mountReadOnly(s.readOnlyDirectory)) return false;
  if (s.fileSizeLimit > 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{static_cast<rlim_t>(s.fileSizeLimit), static_cast<rlim_t>(s.fileSizeLimit)};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
  }
  if (s.unprivileged && ::geteuid() == 0)
    return ::setgroups(0, nullptr) == 0 && ::setgid(UnprivilegedUser) == 0 && ::setuid(UnprivilegedUser) == 0;
  return true;
}

}  // namespace detail

// What `body` returned in the child, or "<child failed>" when the child
// could not be set up or did not end normally.
inline std::string inChild(const ChildSetup& setup, const std::function<std::string()>& body) {
  int fds[2];
  if (::pipe(fds) != 0) return "<child failed>";
  const pid_t pid = ::fork();
  if (pid < 0) return "<child failed>";
  if (pid == 0) {
    ::close(fds[0]);
    if (!detail::setUp(setup)) ::_exit(3);
    const std::string text = body();
    const bool written = ::write(fds[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(written ? 0 : 4);  // no destructors: the parent owns every resource
  }
  ::close(fds[1]);
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child failed>";
  return text;
}

}  // namespace test_support
