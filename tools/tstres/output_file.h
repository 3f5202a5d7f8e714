// Where -o sends a command's text: standard output for none or "-", else
// FILE through the file layer's one replacement, so FILE changes only once
// the text is written whole and keeps what it was (a link, a device, its
// mode and owner).
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <ostream>
#include <string>

namespace tstres {

using TextWriter = std::function<void(std::ostream&)>;

// FILE could not be written: errno's reason in what(), and errno itself for
// a caller that says it in its own words.
class OutputError : public std::runtime_error {
 public:
  OutputError(const std::string& file, int error);
  const std::string& file() const { return file_; }
  int error() const { return error_; }

 private:
  std::string file_;
  int error_;
};

// Runs `write` into the output. Throws std::runtime_error when the output
// cannot be written; a failure (or an exception out of `write`) leaves FILE
// as it was and no temporary file beside it.
void writeOutput(const std::optional<std::string>& file, std::ostream& out, const TextWriter& write);

}  // namespace tstres
