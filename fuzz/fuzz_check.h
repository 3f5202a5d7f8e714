// Invariant checks shared by the fuzz targets: a broken one aborts, which
// libFuzzer reports as a finding.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "kit/console.h"

#define FUZZ_CHECK(cond)                                                      \
  do {                                                                        \
    if (!(cond)) {                                                            \
      std::fprintf(stderr, "invariant broken: %s (%s:%d)\n", #cond, __FILE__, \
                   __LINE__);                                                 \
      std::abort();                                                           \
    }                                                                         \
  } while (0)

// Keeps only the tail of what was written, enough to check the last lines.
class TailConsole : public kit::Console {
 public:
  void write(std::string_view text) override {
    tail_ += text;
    if (tail_.size() > 4096) tail_.erase(0, tail_.size() - 1024);
  }
  const std::string& tail() const { return tail_; }

 private:
  std::string tail_;
};
