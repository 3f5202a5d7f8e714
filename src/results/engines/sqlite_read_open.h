// Opening a store to read it, whatever the reader may do beside it: a store
// in WAL needs its -shm file, which a reader who may not write the store's
// directory (a colleague's store, a read-only mount, a copy on a stick)
// cannot make. Such a store is read as immutable where that is safe.
#pragma once

#include <sys/types.h>

#include <ctime>
#include <optional>
#include <string>

#include "results/engines/sqlite_handle.h"
#include "results/store.h"

namespace results::sqlite {

// What says a file has not changed: an immutable open reads the main file
// alone, so a checkpoint by a writer meanwhile would be read torn.
struct FileState {
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  bool operator==(const FileState& o) const {
    return inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

struct OpenedStore {
  Connection db;
  bool hasTables;                       // false: a store being made, no runs yet
  std::optional<FileState> mustStayAs;  // set for an immutable open that others could change
};

// Opens and checks the store (prepareSchema). Throws StoreError.
OpenedStore openStoreFile(const std::string& path, OpenMode mode);

// Throws StoreError when the file is no longer as it was.
void requireUnchanged(const std::string& path, const FileState& state);

}  // namespace results::sqlite
