// A source text built into library bytes for a test; a fault fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler.h"
#include "source_reader.h"

namespace tstbib {

inline std::vector<kit::Byte> compileSource(const std::string& source) {
  const ReadResult r = readSource(source, "t.tst");
  if (r.error) ADD_FAILURE() << r.error->describe();
  if (!r.file) return {};
  const CompileResult c = compileLibrary({*r.file});
  if (c.error) ADD_FAILURE() << c.error->describe();
  return c.library;
}

}  // namespace tstbib
