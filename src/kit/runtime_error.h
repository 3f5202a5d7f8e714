// A run-time error of the era's run-time library: a failed operation that
// the program does not test ends the program with a DOS-style error number.
#pragma once

#include <stdexcept>
#include <string>

namespace kit {

class RunTimeError : public std::runtime_error {
 public:
  RunTimeError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

// DOS error number for an errno value: 2 file not found, 3 path not found,
// 4 too many open files, 5 access denied, 150 write-protected, ...
// `writing` picks 101 (disk write error) over 100 (disk read error) for
// errors without a closer match.
int dosErrorFromErrno(int err, bool writing);

// Throws RunTimeError for errno `err`.
[[noreturn]] void throwRunTimeError(int err, bool writing, const std::string& what);

}  // namespace kit
