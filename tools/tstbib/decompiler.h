// Library bytes back to source text that builds the same bytes again.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "kit/types.h"
#include "library_entries.h"
#include "source_model.h"

namespace tstbib {

// The statements of one body; each compiles to exactly its records.
std::vector<Statement> decompileBody(std::span<const kit::Byte> body);

// One entry as source: a "test" line, its statements.
std::string dumpEntry(const RawEntry& entry, const std::string& heading);

// The whole library; entries are headed by their listed number, if any.
std::string dumpLibrary(std::span<const kit::Byte> file);

}  // namespace tstbib
