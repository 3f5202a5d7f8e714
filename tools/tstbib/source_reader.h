// Reads a UTF-8 source file into entries of statements.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "source_model.h"

namespace tstbib {

struct ReadResult {
  std::optional<SourceFile> file;
  std::optional<SourceError> error;  // the first fault, when there is one
};

ReadResult readSource(std::string_view utf8, const std::string& fileName);

}  // namespace tstbib
