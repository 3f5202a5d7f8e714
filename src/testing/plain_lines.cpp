/*
 * Characters gather in one line that CR and BS let later text overwrite; the device receives it
 * only once a newline or flush ends it.
 */
#include "testing/plain_lines.h"

#include "kit/strings.h"

namespace testrun {

void PlainConsole::write(std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '\r': column_ = 0; break;
      case '\b': column_ = column_ > 0 ? column_ - 1 : 0; break;
      case '\a': break;
      case '\n':
        lines_.write(kit::trimRight(line_) + "\n");
        line_.clear();
        column_ = 0;
        break;
      default:
        // "10%", CR, "ok" leaves "ok%": CR erases nothing.
        if (column_ < line_.size()) line_[column_] = c;
        else line_ += c;
        ++column_;
    }
  }
}

void PlainConsole::flush() {
  if (kit::trimRight(line_).empty()) return;
  write("\n");
}

}  // namespace testrun
