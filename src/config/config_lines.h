// The lines of a configuration file as the load reads them: at most 255
// characters each (the rest of a longer line is skipped), ended by CR LF, a
// lone LF or a lone CR; a Ctrl-Z ends the file.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "kit/types.h"

namespace config {

class ConfigLineReader {
 public:
  // `file` stays the caller's; `name` goes into a run-time error's report.
  ConfigLineReader(std::FILE* file, std::string name) : file_(file), name_(std::move(name)) {}

  // The next line, nothing at the end. A failed read is a run-time error.
  std::optional<kit::Text> next();

 private:
  int get();

  std::FILE* file_;
  std::string name_;
  bool ended_ = false;
};

}  // namespace config
