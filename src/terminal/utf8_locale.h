// Puts the process's character type (LC_CTYPE) into UTF-8 for the terminal
// session: the environment's when it is UTF-8, C.UTF-8 otherwise. The
// previous one comes back on destruction.
#pragma once

#include <string>

namespace terminal {

class Utf8Locale {
 public:
  Utf8Locale();
  ~Utf8Locale();
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

 private:
  std::string previous_;
};

}  // namespace terminal
