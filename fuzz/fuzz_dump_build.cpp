// Any bytes as a library: the dump must read back without an error and build
// the very same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "compiler.h"
#include "decompiler.h"
#include "fuzz_check.h"
#include "source_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<kit::Byte> file(data, data + size);
  const std::string source = tstbib::dumpLibrary(file);
  const tstbib::ReadResult r = tstbib::readSource(source, "dump");
  FUZZ_CHECK(!r.error);
  const tstbib::CompileResult c = tstbib::compileLibrary({*r.file});
  FUZZ_CHECK(!c.error);
  FUZZ_CHECK(c.library == file);
  return 0;
}
