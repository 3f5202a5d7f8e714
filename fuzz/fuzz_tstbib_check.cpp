// Any bytes as a library for the authoring tool's check: it must not crash
// or read out of bounds, whatever the branches, loops and totals.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "checker.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<kit::Byte> file(data, data + size);
  tstbib::CheckOptions options;
  options.randomRun = size > 0 ? 1 + data[0] % 12 : 3;
  const tstbib::CheckReport report = tstbib::checkLibrary(file, "fuzz.bib", options);
  FUZZ_CHECK(report.error.has_value() || size >= 3);
  return 0;
}
