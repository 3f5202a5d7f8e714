// The kernel's own termios2 (arbitrary speeds) cannot be included beside
// <termios.h>, so this file uses it alone.
#include "terminal/output_link.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>

namespace terminal {
namespace {

constexpr unsigned PseudoTerminalDefault = 38400;
// Start, eight data bits and stop: ten bits a byte on an asynchronous line.
constexpr std::uint64_t BitsPerByte = 10;

}  // namespace

unsigned linkBitsPerSecond(int fd) {
  termios2 t{};
  if (::ioctl(fd, TCGETS2, &t) != 0) return 0;
  return t.c_ospeed == PseudoTerminalDefault ? 0 : t.c_ospeed;
}

OutputLink::OutputLink(int fd) : fd_(fd), bitsPerSecond_(linkBitsPerSecond(fd)) {}

void OutputLink::wrote(std::size_t bytes, std::uint64_t nowUs) {
  if (bitsPerSecond_ == 0) return;
  dueUs_ = std::max(dueUs_, nowUs) + bytes * BitsPerByte * 1000000 / bitsPerSecond_;
}

bool OutputLink::behind(std::uint64_t nowUs) const {
  if (nowUs + SlackUs < dueUs_) return true;
  int queued = 0;
  return ::ioctl(fd_, TIOCOUTQ, &queued) == 0 && queued > 0;
}

}  // namespace terminal
