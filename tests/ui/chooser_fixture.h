// A temporary directory tree and a file system over it whose listing can be
// made to fail and whose space figures are fixed.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>
#include <utime.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "files/file_system.h"

namespace chooser_test {

namespace fs = std::filesystem;

class TreeFileSystem : public files::FileSystem {
 public:
  std::optional<std::vector<files::DirEntry>> list(const std::string& directory) const override {
    ++listings;
    if (unreadable.count(directory)) return std::nullopt;
    return real.list(directory);
  }
  std::optional<files::DirEntry> stat(const std::string& path) const override { return real.stat(path); }
  std::optional<files::SpaceInfo> space(const std::string&) const override { return figures; }
  std::string currentDirectory() const override { return real.currentDirectory(); }

  std::set<std::string> unreadable;
  std::optional<files::SpaceInfo> figures = files::SpaceInfo{1000000, 250000};
  mutable int listings = 0;

 private:
  files::RealFileSystem real;
};

// A fresh directory under /tmp (short, so headers show it whole), removed
// at the end.
class TempTree {
 public:
  TempTree() {
    char pattern[] = "/tmp/chXXXXXX";
    const char* made = mkdtemp(pattern);
    root_ = made ? made : "";
  }
  ~TempTree() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  void dir(const std::string& relative) const {
    fs::create_directories(path(relative));
    stamp(relative);
  }
  void file(const std::string& relative, std::size_t size = 0) const {
    std::ofstream(path(relative)) << std::string(size, 'x');
    stamp(relative);
  }

  // Every entry is dated 5 March 2024, local time.
  static constexpr const char* Date = "05-03-24";

 private:
  void stamp(const std::string& relative) const {
    std::tm when{};
    when.tm_year = 124;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 12;
    when.tm_isdst = -1;
    const std::time_t t = std::mktime(&when);
    const utimbuf times{t, t};
    utime(path(relative).c_str(), &times);
  }

  std::string root_;
};

}  // namespace chooser_test
