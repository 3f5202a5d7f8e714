// What execve needs to start a program of a test: the argument and
// environment vectors, built before fork (nothing is allocated after it).
#pragma once

#include <map>
#include <string>
#include <vector>

namespace e2e {

class ExecImage {
 public:
  ExecImage(const std::string& program, const std::vector<std::string>& args,
            const std::map<std::string, std::string>& environment)
      : strings_{program} {
    strings_.insert(strings_.end(), args.begin(), args.end());
    for (const auto& [k, v] : environment) strings_.push_back(k + "=" + v);
    const std::size_t argc = args.size() + 1;
    for (std::size_t i = 0; i < strings_.size(); ++i) (i < argc ? argv_ : envp_).push_back(strings_[i].data());
    argv_.push_back(nullptr);
    envp_.push_back(nullptr);
  }
  ExecImage(const ExecImage&) = delete;
  ExecImage& operator=(const ExecImage&) = delete;

  char* const* argv() { return argv_.data(); }
  char* const* envp() { return envp_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> argv_, envp_;
};

}  // namespace e2e
