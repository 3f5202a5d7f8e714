#include "results/engines/sqlite_read_open.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "results/engines/sqlite_schema.h"
#include "results/engines/sqlite_store.h"

namespace results::sqlite {
namespace {

std::optional<FileState> stateOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return FileState{st.st_ino, st.st_size, st.st_mtim};
}

bool onReadOnlyFileSystem(const std::string& path) {
  struct statvfs fs {};
  return ::statvfs(path.c_str(), &fs) == 0 && (fs.f_flag & ST_RDONLY) != 0;
}

bool directoryWritable(const std::string& path) {
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  return ::access(dir.empty() ? "." : dir.c_str(), W_OK) == 0;
}

// A WAL that holds pages not yet in the main file: an immutable open would
// miss them.
bool walHoldsPages(const std::string& path) {
  const auto wal = stateOf(path + "-wal");
  return wal && wal->size > 0;
}

// The path as a URI filename: every byte outside the unreserved set and '/'
// percent-encoded, so '?' or '#' in a name stays part of it.
std::string immutableUri(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += ch;
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

OpenedStore openPlain(const std::string& path, OpenMode mode) {
  Connection db(path, mode == OpenMode::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  check(sqlite3_busy_timeout(db.get(), SqliteBusyTimeoutMs), db.get());
  const bool hasTables = prepareSchema(db, mode);
  return {std::move(db), hasTables, std::nullopt};
}

}  // namespace

// SQLite, refused a file to write on a read-only mount, tries it read-only
// and then fails on the -shm file or a missing file, with an errno that no
// longer says why: the mount does.
OpenedStore openForWriting(const std::string& path) {
  try {
    return openPlain(path, OpenMode::ReadWrite);
  } catch (const StoreError&) {
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    if (onReadOnlyFileSystem(stateOf(path) ? path : (dir.empty() ? "." : dir.string())))
      throw StoreError("файловая система только для чтения");
    throw;
  }
}

OpenedStore openStoreFile(const std::string& path, OpenMode mode) {
  if (mode == OpenMode::ReadWrite) return openForWriting(path);
  try {
    return openPlain(path, mode);
  } catch (const StoreError&) {
    // Only a reader kept from the -shm file is helped by an immutable open;
    // any other failure (no such file, not a store) stands as it was.
    const auto before = stateOf(path);
    const bool readOnlyMount = onReadOnlyFileSystem(path);
    if (!before || (!readOnlyMount && directoryWritable(path))) throw;
    if (walHoldsPages(path)) throw StoreError("каталог базы закрыт для записи, а её журнал -wal не пуст");
    Connection db(immutableUri(path), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    const bool hasTables = prepareSchema(db, mode);
    // Nothing changes a file on a read-only mount; elsewhere a writer could.
    return {std::move(db), hasTables, readOnlyMount ? std::nullopt : before};
  }
}

void requireUnchanged(const std::string& path, const FileState& state) {
  if (stateOf(path) != state) throw StoreError("база изменилась во время чтения");
}

}  // namespace results::sqlite
