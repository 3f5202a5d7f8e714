/*
 * Empties a table for a new scan; both path fields keep their values.
 */
#include "library/library_table.h"

namespace library {

void clearLibraryTable(LibraryTable& table) {
  table.loaded = false;
  table.count = 0;
  table.entries.fill(LibraryEntry{});
  table.scannedFile.reset();
}

}  // namespace library
