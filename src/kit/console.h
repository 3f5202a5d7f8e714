// The one place program messages are written to (standard output of the era).
#pragma once

#include <string_view>

namespace kit {

class Console {
 public:
  virtual ~Console() = default;
  // Code page 866 bytes; CR, LF, BS and BEL are control bytes.
  virtual void write(std::string_view text) = 0;
  void writeLine(std::string_view text) {
    write(text);
    write("\r\n");
  }
};

}  // namespace kit
