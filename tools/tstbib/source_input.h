// Sources read and compiled in memory, for the commands that take them.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "compiler.h"
#include "source_model.h"

namespace tstbib {

// A name ending in .bib (any case) is a library; anything else a source.
bool isLibraryName(std::string name);

struct CompiledSources {
  std::vector<SourceFile> files;
  Bytes library;
};

// Every source read and compiled, in order; the first fault is reported on
// `err` (file, line, column) and gives nothing.
std::optional<CompiledSources> compileSources(const std::vector<std::string>& paths, std::ostream& err);

}  // namespace tstbib
