// The link's speed as the tty tells it, and the time the bytes written need.
#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "terminal/output_link.h"

namespace terminal {
namespace {

// A pseudo-terminal's two ends.
struct Pty {
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && ::grantpt(master) == 0 && ::unlockpt(master) == 0)
      slave = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  // As a serial line's driver, sshd or a relay would.
  bool setSpeed(unsigned bitsPerSecond) const {
    termios2 t{};
    if (::ioctl(slave, TCGETS2, &t) != 0) return false;
    t.c_cflag = (t.c_cflag & ~CBAUD) | BOTHER;
    t.c_ospeed = t.c_ispeed = bitsPerSecond;
    return ::ioctl(slave, TCSETS2, &t) == 0;
  }
  int master = -1, slave = -1;
};

TEST(OutputLink, APseudoTerminalsOwnSpeedSaysNothingASpeedSetIsTheLinks) {
  Pty pty;
  ASSERT_GE(pty.slave, 0);
  EXPECT_EQ(linkBitsPerSecond(pty.slave), 0u) << "38,400, every pseudo-terminal's start";
  OutputLink fast(pty.slave);
  fast.wrote(100000, 0);
  EXPECT_FALSE(fast.behind(1)) << "no speed, no model: the driver's queue alone";

  ASSERT_TRUE(pty.setSpeed(96000));
  EXPECT_EQ(linkBitsPerSecond(pty.slave), 96000u);
  OutputLink slow(pty.slave);
  // 960 bytes at 9,600 bytes a second take 100 ms; two writes add up. What
  // the line carries within a frame interval more does not count.
  slow.wrote(480, 1000);
  slow.wrote(480, 1000);
  EXPECT_TRUE(slow.behind(1000 + 100000 - OutputLink::SlackUs - 1));
  EXPECT_FALSE(slow.behind(1000 + 100000 - OutputLink::SlackUs));
  slow.wrote(192, 500000);  // after a pause: 20 ms from then
  EXPECT_TRUE(slow.behind(517999));
  EXPECT_FALSE(slow.behind(518000));
  EXPECT_FALSE(OutputLink(pty.slave).behind(0)) << "nothing written";
}

}  // namespace
}  // namespace terminal
