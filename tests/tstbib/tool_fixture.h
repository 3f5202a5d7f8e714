// A scratch directory and a way to run the tool's commands in it.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"

namespace tstbib {

// Gives a test its own directory under the system's temporary one and runs the tool in-process,
// keeping its exit code and output. The process id and test name keep parallel runs apart, and
// SetUp empties the directory first in case an ended process left one behind. Output is cleared
// before a run, so out and err show the latest call only. Files are handled as binary, and reading
// a missing one gives an empty string.
class ToolFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("tstbib-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string path(const std::string& name) const { return (dir / name).string(); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(dir / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  int tool(const std::vector<std::string>& args) {
    out_.str("");
    err_.str("");
    return runTool(args, out_, err_);
  }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }

  std::filesystem::path dir;

 private:
  std::ostringstream out_, err_;
};

}  // namespace tstbib
