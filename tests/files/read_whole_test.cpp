// A whole file a tool was named: a regular file and a named pipe are read to
// their end, a directory and a missing name are nothing.
#include "files/read_whole.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>

#include "support/temp_directory.h"

namespace {

TEST(ReadWhole, AFileAndANamedPipeAreReadToTheirEndADirectoryIsNot) {
  test_support::TempDirectory dir("tstread");
  const std::string file = dir.path("source.tst"), pipe = dir.path("pipe.tst");
  // Past one read's block, so that the blocks are joined.
  const std::string bytes = std::string(100000, 'x') + std::string("\r\n\0end", 6);
  std::ofstream(file, std::ios::binary) << bytes;
  EXPECT_EQ(files::readWhole(file), bytes);

  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::thread writer([&] {
    const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    for (std::size_t at = 0; at < bytes.size();) {
      const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
      if (n <= 0) break;
      at += static_cast<std::size_t>(n);
    }
    ::close(fd);
  });
  EXPECT_EQ(files::readWhole(pipe), bytes);
  writer.join();

  EXPECT_FALSE(files::readWhole(dir.root()));
  EXPECT_FALSE(files::readWhole(dir.path("missing")));
}

}  // namespace
