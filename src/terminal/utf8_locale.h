// Puts the process into a UTF-8 locale for the terminal session: the
// environment's locale when it is UTF-8, C.UTF-8 otherwise. The previous
// locale comes back on destruction.
#pragma once

#include <string>

namespace terminal {

class Utf8Locale {
 public:
  Utf8Locale();
  ~Utf8Locale();
  Utf8Locale(const Utf8Locale&) = delete;
  Utf8Locale& operator=(const Utf8Locale&) = delete;

  // The locale name in force (LC_CTYPE).
  const std::string& name() const { return name_; }

 private:
  std::string previous_;
  std::string name_;
};

}  // namespace terminal
