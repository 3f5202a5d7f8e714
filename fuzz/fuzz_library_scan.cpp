// The scan of a whole library file from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "library/library_scan.h"

// With size bytes copied into the reader, the scan can be held to the input: flag, table and entry
// positions must all agree with it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  library::MemoryLibraryReader reader(std::vector<std::uint8_t>(data, data + size));
  library::LibraryTable table;
  TailConsole log;
  const bool ok = library::scanLibrary(reader, "/fuzz/tst.bib", table, log);

  FUZZ_CHECK(ok == table.loaded);
  FUZZ_CHECK(table.count <= library::MaxLibraryEntries);
  // A refused file is done here; the layout checks below hold for an accepted one only.
  if (!ok) return 0;
  FUZZ_CHECK(size >= library::MinLibrarySize);
  // The end of the body before, 0 ahead of the first. An entry at offset 20 with length 5 moves it
  // to 25, so the next body may start at 27 at the earliest.
  std::int64_t previous = 0;
  for (std::size_t i = 0; i < table.count; ++i) {
    const library::LibraryEntry& e = table.entries[i];
    FUZZ_CHECK(e.name.size() <= library::MaxEntryNameLength);
    FUZZ_CHECK(e.offset >= previous + 2);  // after its own length field
    FUZZ_CHECK(e.offset <= static_cast<std::int64_t>(size));
    previous = e.offset + e.length;
  }
  for (std::size_t i = table.count; i < library::MaxLibraryEntries; ++i) {
    FUZZ_CHECK(table.entries[i].name.empty() && table.entries[i].length == 0);
  }
  return 0;
}
