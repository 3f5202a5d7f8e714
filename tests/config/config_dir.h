// A fresh directory that stands in for the program's start directory, with
// a file system whose current directory it is.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "files/file_system.h"

namespace config::testing {

class ConfigDir : public files::FileSystem {
 public:
  ConfigDir() {
    char pattern[] = "/tmp/cfgXXXXXX";
    const char* made = mkdtemp(pattern);
    root_ = made ? made : "";
  }
  ~ConfigDir() override {
    std::error_code ignored;
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(root_, ignored);
  }
  ConfigDir(const ConfigDir&) = delete;
  ConfigDir& operator=(const ConfigDir&) = delete;

  std::optional<std::vector<files::DirEntry>> list(const std::string& d) const override {
    return real_.list(d);
  }
  std::optional<files::DirEntry> stat(const std::string& p) const override { return real_.stat(p); }
  std::optional<files::SpaceInfo> space(const std::string& p) const override {
    return real_.space(p);
  }
  std::string currentDirectory() const override { return root_; }

  std::string path(const std::string& name) const { return root_ + "/" + name; }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Every name in the directory, so a test sees no stray file is left.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(root_)) {
      out.push_back(e.path().filename().string());
    }
    return out;
  }

 private:
  std::string root_;
  files::RealFileSystem real_;
};

}  // namespace config::testing
