// Any bytes as a test source for the authoring tool: the reader either gives
// statements or one positioned error, never a fault; what it reads compiles
// or is refused at a position, and a compiled library dumps and builds back
// to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compiler.h"
#include "decompiler.h"
#include "fuzz_check.h"
#include "source_reader.h"

namespace {

tstbib::CompileResult compileText(std::string_view text) {
  const tstbib::ReadResult read = tstbib::readSource(text, "fuzz.tst");
  FUZZ_CHECK(read.file.has_value() != read.error.has_value());
  if (!read.file) return {{}, read.error};
  return tstbib::compileLibrary({*read.file});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const tstbib::CompileResult built =
      compileText({reinterpret_cast<const char*>(data), size});
  if (built.error) return 0;
  const tstbib::CompileResult again = compileText(tstbib::dumpLibrary(built.library));
  FUZZ_CHECK(!again.error);
  FUZZ_CHECK(again.library == built.library);
  return 0;
}
