// A fresh directory made the current one for the test (results files are
// named relative to it), and the file helpers the results tests share.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace testrun::testing {

namespace fs = std::filesystem;

class WorkDirectory {
 public:
  WorkDirectory() : previous_(fs::current_path()) {
    char pattern[] = "/tmp/tstresXXXXXX";
    const char* made = mkdtemp(pattern);
    root_ = made ? made : "";
    if (!root_.empty()) fs::current_path(root_);
  }
  ~WorkDirectory() {
    std::error_code ignored;
    fs::current_path(previous_, ignored);
    fs::remove_all(root_, ignored);
  }
  WorkDirectory(const WorkDirectory&) = delete;
  WorkDirectory& operator=(const WorkDirectory&) = delete;

  bool ok() const { return !root_.empty(); }

  // Names in the directory (symbolic links included, not followed).
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(root_)) out.insert(e.path().filename().string());
    return out;
  }

 private:
  fs::path previous_;
  std::string root_;
};

inline std::string readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary) << bytes;
}

}  // namespace testrun::testing
