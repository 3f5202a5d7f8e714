// Loading one listed test: its body read from the library and built. The
// choice itself (the pick list) is made by the caller.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

#include "kit/console.h"
#include "kit/types.h"
#include "library/library_reader.h"
#include "library/library_table.h"
#include "library/test_structure.h"

namespace library {

constexpr int MinNameWidth = 12;

// Opens the library file the scan read; empty on failure.
using LibraryOpener = std::function<std::unique_ptr<LibraryReader>(const files::DiskPath& path)>;

// The opener of the files on disk.
std::unique_ptr<LibraryReader> openLibraryFile(const files::DiskPath& path);

// The display texts of entries 1..count: a blank, the name centred in the
// width of the longest name (at least 12), a blank.
std::vector<kit::Text> testNameList(const LibraryTable& table);

// Reads entry `number` (1..count) and builds it into `test`. When the body
// cannot be read whole (too long for the image, past the end of the file,
// the library gone) the reason is logged, false returned and `test` is left
// as it was.
bool loadTest(const LibraryTable& table, std::size_t number, TestStructure& test,
              kit::Console& log, const LibraryOpener& open = openLibraryFile);

}  // namespace library
