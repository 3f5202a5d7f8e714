/*
 * Runs a program with its three standard streams on pipes and gathers what it writes in two
 * strings. The constructor forks and keeps the parent's ends; from then on readSome is the one
 * place that reads, and both waits call it in a loop until their condition or deadline. A
 * descriptor of -1 means closed throughout, and a set status_ means the child has been reaped.
 */
#include "pipe_session.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>

#include "exec_image.h"

namespace e2e {

namespace {

// Counts matches that don't overlap: "aa" is found twice in "aaaa". The search moves on by the
// length of `what`, which must not be empty.
std::size_t occurrences(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

}  // namespace

PipeSession::PipeSession(const std::string& program, const std::vector<std::string>& args,
                         const PtyOptions& options) {
  int in[2], out[2], err[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0 || ::pipe(err) != 0) throw std::runtime_error("pipe failed");
  ExecImage image(program, args, options.environment);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    ::dup2(in[0], 0);
    ::dup2(out[1], 1);
    ::dup2(err[1], 2);
    // The child must not keep in[1]: while it held a write end of its own input, closing the
    // parent's would never give it an end of file.
    for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) ::close(fd);
    ::setsid();  // no controlling terminal, as under a script or a service
    // Status 126 tells a failed change of directory from 127, a failed exec.
    if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), image.argv(), image.envp());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  in_ = in[1];
  outFd_ = out[0];
  errFd_ = err[0];
}

PipeSession::~PipeSession() {
  closeInput();
  // Once reaped, the pid may belong to another process, so it is signalled only while status_ is
  // unset.
  if (!status_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  for (int fd : {outFd_, errFd_})
    if (fd >= 0) ::close(fd);
}

void PipeSession::send(std::string_view bytes) {
  // The program may have ended: a write then fails instead of killing the test.
  std::signal(SIGPIPE, SIG_IGN);
  // A write may take only part of the bytes; the loop sends the rest.
  while (!bytes.empty() && in_ >= 0) {
    const ssize_t n = ::write(in_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

void PipeSession::closeInput() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

bool PipeSession::readSome(int timeoutMs) {
  // poll skips negative descriptors, so an output already closed can stay in its slot.
  pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
  if (outFd_ < 0 && errFd_ < 0) return false;
  // A timeout also returns true, since the outputs are still open; the callers watch the deadline
  // themselves.
  if (::poll(fds, 2, timeoutMs) <= 0) return true;
  for (int i = 0; i < 2; ++i) {
    if (fds[i].fd < 0 || (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
    if (n > 0) {
      (i == 0 ? out_ : err_).append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      ::close(fds[i].fd);
      (i == 0 ? outFd_ : errFd_) = -1;
    }
  }
  return true;
}

bool PipeSession::waitForOutput(std::string_view utf8, int times, std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // Output that came earlier counts too, so a wait for the second showing of a prompt passes 2,
  // not 1.
  while (occurrences(out_, utf8) < static_cast<std::size_t>(times)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !readSome(static_cast<int>(left.count()))) return false;
  }
  return true;
}

std::optional<ExitStatus> PipeSession::waitExit(std::chrono::milliseconds timeout) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  // Reading to the end of both outputs comes before the reaping: a child blocked on a full pipe
  // could not exit.
  while (outFd_ >= 0 || errFd_ >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    readSome(static_cast<int>(left.count()));
  }
  // A child can be reaped only once, so the kept status answers later calls.
  if (!status_) {
    int raw = 0;
    if (::waitpid(pid_, &raw, 0) != pid_) return std::nullopt;
    status_ = WIFSIGNALED(raw) ? ExitStatus{true, WTERMSIG(raw)} : ExitStatus{false, WEXITSTATUS(raw)};
  }
  return status_;
}

}  // namespace e2e
