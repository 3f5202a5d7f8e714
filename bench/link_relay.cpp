// A slow link between a terminal and a program, for the slow-link benchmark:
//
//   link_relay BYTES_PER_SECOND LOG -- PROGRAM ARGS...
//
// PROGRAM runs on a pseudo-terminal of its own whose line speed is set to the
// link's (ten bits a byte, as a serial line or sshd would set it). Keys typed
// at the relay's terminal go through as they come; what PROGRAM writes is read
// at once and passed on at BYTES_PER_SECOND. Every read of PROGRAM's output is
// logged to LOG as "<CLOCK_MONOTONIC microseconds> <bytes>", so the benchmark
// can tell its frames apart. A resize of the relay's terminal is passed on.
// The relay ends with PROGRAM, with its exit status.
#include <asm/termbits.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>

namespace {

volatile sig_atomic_t resized = 0;
void onResize(int) { resized = 1; }

std::uint64_t nowUs() {
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000000 + static_cast<std::uint64_t>(ts.tv_nsec) / 1000;
}

void writeAll(int fd, const char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    p += w;
    n -= static_cast<std::size_t>(w);
  }
}

// The raw modes of a terminal, set with the kernel's own termios2 so the
// speed can be any number.
bool setLink(int fd, unsigned bitsPerSecond) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return false;
  t.c_cflag = (t.c_cflag & ~CBAUD) | BOTHER;
  t.c_ospeed = t.c_ispeed = bitsPerSecond;
  return ::ioctl(fd, TCSETS2, &t) == 0;
}

void makeRaw(int fd) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  ::ioctl(fd, TCSETS2, &t);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::string(argv[3]) != "--") {
    std::fprintf(stderr, "usage: link_relay BYTES_PER_SECOND LOG -- PROGRAM ARGS...\n");
    return 2;
  }
  const double rate = std::atof(argv[1]);
  std::FILE* log = std::fopen(argv[2], "w");
  if (rate <= 0 || !log) return 2;

  winsize ws{};
  ::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws);
  // posix_openpt, not openpty: <pty.h> brings <termios.h>, which the
  // kernel's termios2 cannot stand beside.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return 2;
  const int slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  if (slave < 0) return 2;
  ::ioctl(slave, TIOCSWINSZ, &ws);
  setLink(slave, static_cast<unsigned>(rate * 10));
  const pid_t child = ::fork();
  if (child < 0) return 2;
  if (child == 0) {
    ::close(master);
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    for (int fd = 0; fd < 3; ++fd) ::dup2(slave, fd);
    if (slave > 2) ::close(slave);
    ::execv(argv[4], argv + 4);
    _exit(127);
  }
  ::close(slave);
  makeRaw(STDIN_FILENO);
  struct sigaction sa{};
  sa.sa_handler = onResize;
  ::sigaction(SIGWINCH, &sa, nullptr);

  std::deque<char> queue;  // read from the program, not yet sent on
  double credit = 0;       // bytes the link may send now
  std::uint64_t last = nowUs();
  bool programOpen = true;
  for (;;) {
    if (resized) {
      resized = 0;
      if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0) ::ioctl(master, TIOCSWINSZ, &ws);
    }
    const std::uint64_t now = nowUs();
    credit = std::min(credit + rate * static_cast<double>(now - last) / 1e6, std::max(rate / 1000, 1.0));
    last = now;
    const auto sendable = static_cast<std::size_t>(std::min(credit, static_cast<double>(queue.size())));
    if (sendable > 0) {
      const std::string chunk(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(sendable));
      queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(sendable));
      writeAll(STDOUT_FILENO, chunk.data(), chunk.size());
      credit -= static_cast<double>(sendable);
    }
    if (!programOpen && queue.empty()) break;
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {programOpen ? master : -1, POLLIN, 0}};
    // While bytes wait, wake each millisecond to send the link's share.
    if (::poll(fds, 2, queue.empty() ? 100 : 1) < 0 && errno != EINTR) break;
    char buf[8192];
    if (fds[0].revents & POLLIN) {
      const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
      if (n <= 0) break;
      writeAll(master, buf, static_cast<std::size_t>(n));
    }
    if (programOpen && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
      const ssize_t n = ::read(master, buf, sizeof buf);
      if (n > 0) {
        std::fprintf(log, "%llu %zd\n", static_cast<unsigned long long>(nowUs()), n);
        std::fflush(log);
        queue.insert(queue.end(), buf, buf + n);
      } else if (n < 0 && errno == EINTR) {
      } else {
        programOpen = false;  // EIO: the program and its children have gone
      }
    }
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  std::fclose(log);
  if (WIFSIGNALED(status)) {
    ::signal(WTERMSIG(status), SIG_DFL);
    ::raise(WTERMSIG(status));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
