// The real services' figures from the system's own texts.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "kit/system_services.h"

namespace kit {
namespace {

TEST(SystemMemory, ReadsMemAvailableInBytes) {
  struct Case {
    std::string text;
    std::size_t bytes;
  };
  // A kB in this text is 1024 bytes, so 250 kB gives 256000. A missing line and a figure that is
  // no number both give 0.
  const Case cases[] = {
      {"MemTotal:       16337620 kB\nMemFree:         1000 kB\nMemAvailable:    250 kB\n", 250 * 1024},
      {"MemAvailable:0 kB\n", 0},
      {"MemFree:         1000 kB\n", 0},
      {"MemAvailable:   lots\n", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(memAvailableFromMeminfo(c.text), c.bytes) << c.text;
}

TEST(SystemMemory, BothFiguresComeFromTheFile) {
  const std::string path = ::testing::TempDir() + "/meminfo";
  // The temporary stream closes at the end of this statement, so the text is in the file before it
  // is read.
  std::ofstream(path) << "MemTotal: 9 kB\nMemAvailable: 300 kB\n";
  SystemMemory memory(path);
  EXPECT_EQ(memory.largestBlock(), 300u * 1024);
  EXPECT_EQ(memory.totalFree(), 300u * 1024);
  EXPECT_GT(SystemMemory(path + ".missing").totalFree(), 0u) << "falls back to the free pages";
}

TEST(SystemMemory, AReadingIsReusedWhileItIsFresh) {
  const std::string path = ::testing::TempDir() + "/meminfo-age";
  std::ofstream(path) << "MemAvailable: 300 kB\n";
  SystemMemory kept(path, std::chrono::hours(1));
  SystemMemory always(path, std::chrono::milliseconds(0));
  EXPECT_EQ(kept.largestBlock(), 300u * 1024);
  // Both objects read the file once before it is rewritten. After that, the one with the hour's
  // age must answer 300 kB from its reading, and the one with age 0 must read again.
  EXPECT_EQ(always.largestBlock(), 300u * 1024);
  std::ofstream(path) << "MemAvailable: 200 kB\n";
  EXPECT_EQ(kept.totalFree(), 300u * 1024) << "one reading for a burst of queries";
  EXPECT_EQ(always.totalFree(), 200u * 1024);
}

}  // namespace
}  // namespace kit
