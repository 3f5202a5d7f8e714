// The file-system service under the file chooser and the name matching:
// directory listings, attributes, space figures and the current directory.
// Paths and names here are in the file system's own form (the bytes of a
// DiskPath, absolute POSIX paths); code page 866 text is made a disk path
// only by DiskPath::fromShown.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace files {

// Only directories and regular files are ever listed; Other covers devices,
// pipes and sockets, which a test library can never be.
enum class EntryKind { Directory, File, Other };

struct FileDate {
  int year = 1980, month = 1, day = 1;
  friend bool operator==(const FileDate&, const FileDate&) = default;
};

struct DirEntry {
  EntryKind kind = EntryKind::File;
  std::uintmax_t size = 0;
  FileDate modified;  // local time of the last change
  std::string name;   // as the file system spells it
};

struct SpaceInfo {
  std::uintmax_t total = 0;
  std::uintmax_t free = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Every entry of the directory except "." and ".." (hidden ones included),
  // in no particular order; nothing when the directory cannot be read.
  virtual std::optional<std::vector<DirEntry>> list(const std::string& directory) const = 0;
  // The same entries handed over one at a time, so that nothing need hold the
  // whole directory; false when it cannot be read (what was handed over is
  // then not the whole of it). By default through list().
  virtual bool visit(const std::string& directory,
                     const std::function<void(DirEntry&&)>& take) const;
  // The names alone, one at a time, for as long as `take` returns true;
  // false when the directory cannot be read. By default through list().
  virtual bool visitNames(const std::string& directory, const std::function<bool(const std::string&)>& take) const;
  // The entry a path names (symbolic links followed), if stat succeeds.
  virtual std::optional<DirEntry> stat(const std::string& path) const = 0;
  // Size and free space of the file system holding the path.
  virtual std::optional<SpaceInfo> space(const std::string& path) const = 0;
  virtual std::string currentDirectory() const = 0;
};

// The real one, on std::filesystem and POSIX. It never changes the
// process's current directory.
class RealFileSystem final : public FileSystem {
 public:
  std::optional<std::vector<DirEntry>> list(const std::string& directory) const override;
  bool visit(const std::string& directory,
             const std::function<void(DirEntry&&)>& take) const override;
  std::optional<DirEntry> stat(const std::string& path) const override;
  std::optional<SpaceInfo> space(const std::string& path) const override;
  std::string currentDirectory() const override;
  // Names without a stat of each, and stops when told.
  bool visitNames(const std::string& directory, const std::function<bool(const std::string&)>& take) const override;
};

}  // namespace files
