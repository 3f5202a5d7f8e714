// A console that keeps what was written, for asserting the log's bytes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/console.h"
#include "kit/types.h"

namespace library::testing {

class RecordingConsole : public kit::Console {
 public:
  void write(std::string_view text) override { written_ += text; }
  const kit::Text& written() const { return written_; }

  // The lines ended by CR LF, in order.
  std::vector<kit::Text> lines() const {
    std::vector<kit::Text> out;
    std::size_t start = 0;
    for (std::size_t end; (end = written_.find("\r\n", start)) != kit::Text::npos; start = end + 2) {
      out.push_back(written_.substr(start, end - start));
    }
    return out;
  }
  // What the last line shows once every CR-ended overwrite has happened.
  std::vector<kit::Text> shownLines() const {
    std::vector<kit::Text> out;
    for (const kit::Text& line : lines()) out.push_back(line.substr(line.rfind('\r') + 1));
    return out;
  }

 private:
  kit::Text written_;
};

}  // namespace library::testing
