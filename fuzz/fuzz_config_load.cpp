// The configuration load from arbitrary file bytes: every line is read into
// the colour slots, and whatever was read saves and reads back to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/config_format.h"
#include "fuzz_check.h"

namespace {

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An empty buffer still needs an address; fmemopen takes a size of 0.
File memoryFile(std::vector<char>& bytes) {
  const std::size_t size = bytes.size();
  bytes.reserve(size + 1);
  return File(fmemopen(bytes.data(), size, "rb"));
}

std::vector<std::uint8_t> slots(const config::Settings& s) {
  std::vector<std::uint8_t> out;
  for (int slot = 1; slot <= config::ColourSlotCount; ++slot) {
    out.push_back(config::colourOfSlot(s, slot));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<char> bytes(data, data + size);
  File file = memoryFile(bytes);
  FUZZ_CHECK(file != nullptr);
  config::Settings settings;
  TailConsole log;
  const bool ok = config::readConfigLines(file.get(), "fuzz", settings, log);
  FUZZ_CHECK(ok || log.tail().find("ERROR IN CONFIG.KW: ") != std::string::npos);

  const std::string saved = config::configFileContents(settings);
  FUZZ_CHECK(saved.size() <= 7 * (15 + 1 + 8 + 2));
  std::vector<char> again(saved.begin(), saved.end());
  File back = memoryFile(again);
  FUZZ_CHECK(back != nullptr);
  config::Settings reread;
  TailConsole quiet;
  FUZZ_CHECK(config::readConfigLines(back.get(), "saved", reread, quiet));
  FUZZ_CHECK(quiet.tail().empty());
  FUZZ_CHECK(slots(reread) == slots(settings));
  return 0;
}
