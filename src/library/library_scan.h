// The scan of a library file: the length fields and the titles, seeking
// over the bodies, into the LibraryTable. No user interface here.
#pragma once

#include <optional>
#include <string_view>

#include "kit/console.h"
#include "kit/types.h"
#include "library/library_reader.h"
#include "library/library_table.h"

namespace library {

constexpr std::size_t MaxLibraryFileNameLength = 29;  // what the prompt's field holds
constexpr std::uint16_t MinLibrarySize = 3;

// The name with ".bib" appended when it has no "." anywhere.
kit::Text withLibraryExtension(std::string_view name);

// The part after the last "/", trailing blanks removed; nothing when it is
// longer than the 29 characters the prompt's field holds, as a cut name would
// offer a file that does not exist.
std::optional<kit::Text> bareLibraryName(std::string_view fullName);

// Checks the size, scans every entry and, on success, marks the table loaded
// with libraryPath = fullName (trailing blanks removed) and logs the success
// line. The table is untouched when the size is refused. While entries that
// are not listed are passed over, the counter line also shows how far into
// the file the scan has got ("3 (45%)"), so a long run of them is seen to move.
bool scanLibrary(LibraryReader& file, std::string_view fullName, LibraryTable& table,
                 kit::Console& log);

}  // namespace library
