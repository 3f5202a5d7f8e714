/*
 * Reads a stream byte by byte into lines. get turns a read failure into a run-time error, so next
 * meets EOF only at a true end.
 */
#include "config/config_lines.h"

#include <cerrno>

#include "kit/runtime_error.h"
#include "kit/strings.h"

namespace config {

namespace {
constexpr int CtrlZ = 26, Cr = 13, Lf = 10;
}  // namespace

int ConfigLineReader::get() {
  const int c = std::fgetc(file_);
  if (c == EOF && std::ferror(file_)) kit::throwRunTimeError(errno, false, name_);
  return c;
}

std::optional<kit::Text> ConfigLineReader::next() {
  if (ended_) return std::nullopt;
  kit::Text line;
  bool any = false;
  for (;;) {
    const int c = get();
    if (c == EOF || c == CtrlZ) {
      ended_ = true;
      if (!any) return std::nullopt;
      return line;
    }
    if (c == Lf) return line;
    if (c == Cr) {
      // One byte of lookahead tells CR LF from a lone CR: the LF is swallowed, while an ordinary
      // byte goes back to open the next line.
      const int after = get();
      if (after == CtrlZ) ended_ = true;
      else if (after != Lf && after != EOF) std::ungetc(after, file_);
      return line;
    }
    any = true;
    if (line.size() < kit::MaxStringLength) line.push_back(static_cast<char>(c));
  }
}

}  // namespace config
