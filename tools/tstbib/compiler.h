// Turns source statements into body records and library entries.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "source_model.h"

namespace tstbib {

using Bytes = std::vector<kit::Byte>;

// Question names of one test and the numbers they stand for.
using NameTable = std::map<std::string, std::uint16_t>;

NameTable questionNames(const SourceEntry& entry);

// The records of one statement. Throws SourceError (file name empty).
Bytes compileStatement(const Statement& statement, const NameTable& names);

// The body of one test. Throws SourceError (file name empty).
Bytes compileBody(const SourceEntry& entry);

struct CompileResult {
  Bytes library;
  std::optional<SourceError> error;
};

// Every entry of every file, in order: length field, body; then a tail byte.
CompileResult compileLibrary(const std::vector<SourceFile>& files);

}  // namespace tstbib
