/*
 * Runs the library scan over bytes in memory and ties its table back to offsets in the file.
 */
#include "listing.h"

#include "library/library_reader.h"
#include "library/library_scan.h"

namespace tstbib {

int Listing::numberAt(std::size_t offset) const {
  if (!loaded) return 0;
  for (int k = 0; k < table->count; ++k) {
    if (static_cast<std::size_t>(table->entries[k].offset) == offset) return k + 1;
  }
  return 0;
}

Listing scanListing(std::span<const kit::Byte> file, std::string_view name) {
  Listing listing;
  library::MemoryLibraryReader reader({file.begin(), file.end()});
  CaptureConsole log;
  listing.loaded = library::scanLibrary(reader, name, *listing.table, log);
  // Taken even when the scan fails, so its messages survive although numberAt then gives 0.
  listing.log = log.text();
  return listing;
}

}  // namespace tstbib
