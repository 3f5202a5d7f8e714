// Set-up of the ncurses screen: a failure part-way leaves no stream open.
#include "terminal/curses_screen.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>

#include "kit/runtime_error.h"

namespace terminal {
namespace {

std::ptrdiff_t openDescriptors() {
  const std::filesystem::directory_iterator fds("/proc/self/fd");
  // The iterator itself holds a descriptor on the directory and is counted too; that adds the same
  // to each count, so comparing two counts stays valid.
  return std::distance(begin(fds), end(fds));
}

TEST(CursesScreen, ASetUpThatFailsPartWayClosesWhatItOpened) {
  const int input = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(input, 0);
  const int devNullOut = ::open("/dev/null", O_WRONLY);
  ASSERT_GE(devNullOut, 0);
  struct Case {
    const char* what;
    int output;
    const char* term;
  };
  for (const Case& c : {Case{"the output cannot be reopened", -1, "xterm"},
                        Case{"the terminal type is unknown", devNullOut, "no-such-terminal"}}) {
    const auto before = openDescriptors();
    // An object whose constructor throws gets no destructor call, so whatever the constructor
    // opened before failing has to be released on the way out.
    EXPECT_THROW(CursesScreen(input, c.output, c.term), kit::RunTimeError) << c.what;
    EXPECT_EQ(openDescriptors(), before) << c.what;
  }
  ::close(devNullOut);
  ::close(input);
}

}  // namespace
}  // namespace terminal
