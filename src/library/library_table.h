// The tests of the scanned library: where each body lies and its title.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "files/disk_path.h"
#include "kit/types.h"
#include "library/file_identity.h"

namespace library {

constexpr std::size_t MaxLibraryEntries = 100;
constexpr std::size_t MaxEntryNameLength = 50;

// One listed test.
struct LibraryEntry {
  kit::Text name;            // at most 50 characters, code page 866
  std::int32_t offset = 0;   // file position of the first body byte
  std::uint16_t length = 0;  // body length as stored in the file
};

// One instance, owned by the program context. Entry k (1-based in the
// messages and the pick list) is entries[k - 1]; entries beyond count hold
// nothing of meaning.
struct LibraryTable {
  std::array<LibraryEntry, MaxLibraryEntries> entries;
  std::uint8_t count = 0;
  bool loaded = false;    // true only after a complete scan
  kit::Text libraryPath;  // full name as opened by the scan (code page 866), shown
  files::DiskPath diskPath;  // the same as the file system knows it, to open it again
  // The file as the scan found it before reading it: the offsets hold only
  // for that version (nothing for bytes in memory).
  std::optional<FileIdentity> scannedFile;
};

// No library loaded: loaded false, count 0, every entry empty.
void clearLibraryTable(LibraryTable& table);

}  // namespace library
