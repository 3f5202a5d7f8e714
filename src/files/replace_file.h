// Replacing a file whole: the new contents go to a file beside it, which is
// flushed to the disk and then renamed over it (the directory flushed too),
// so a failure or a kill at any point leaves the old file as it was or the
// new one whole. The new file's name carries the writer's process id; one
// that a killed writer left is removed by the next replacement of that file
// (docs/files.md).
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>

#include "files/descriptor.h"

namespace files {

// Puts bytes into a descriptor; false, errno set, when that fails. The
// default is writeAll; tests pace it to interrupt a write part-way.
using ByteWriter = std::function<bool(int fd, std::string_view bytes)>;
// Puts the whole contents into the descriptor it is given.
using ContentWriter = std::function<bool(int fd)>;

// Whether a replacement is flushed to the disk (the new file before the
// rename, the directory after it), so that it also outlives a power
// failure. A kill needs no flush: the rename alone keeps the file whole.
enum class Flush { ToTheDisk, No };

// Where no file can be made beside an existing one (its directory is
// read-only), `InPlace::WhenDirectoryIsClosed` writes the file where it is,
// as a plain rewrite would; by default that is a failure.
enum class InPlace { Never, WhenDirectoryIsClosed };

// A pipe or a device is written where it is. Opening one never waits; by
// default a pipe that nobody reads, or that is full, then fails at once
// (the program's own files). `PipeWait::ForTheReader` waits for a reader
// that is there to take what is written, as writing standard output would
// (a command-line tool's output).
enum class PipeWait { Never, ForTheReader };

// The new file beside `target`, removed again unless it was committed.
class Replacement {
 public:
  // `target` is the file a link names (resolved by the caller). Making the
  // file may fail: ok() is false and error() tells why.
  explicit Replacement(std::string target);
  ~Replacement();
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  bool ok() const { return static_cast<bool>(fd_); }
  int error() const { return error_; }
  int fd() const { return fd_.get(); }
  // Gives it `mode`, flushes it (unless Flush::No), closes it, renames it
  // over the target and flushes the directory; errno of the first failure,
  // 0 when all went.
  int commit(mode_t mode, Flush flush = Flush::ToTheDisk);
  // Gives it the old file's owner and group, as far as the writer may.
  void keepOwner(uid_t owner, gid_t group);

 private:
  std::string target_;
  std::string path_;
  Descriptor fd_;
  int error_ = 0;
};

// The file a path names: a symbolic link followed (the path itself when it
// is none, or dangles).
std::string linkTarget(const std::string& path);
// The permission bits a file replacing `path` gets: those of the file
// there, or 0666 less the umask for a new one.
mode_t replacementMode(const std::string& path);
// The process's umask, read without changing it (umask(2) can only be read
// by setting it, which would give a file another thread creates meanwhile
// the wrong mode).
mode_t currentUmask();

// `path` in the file system's form. A symbolic link is followed, so the file
// it points to is replaced and the link stays; the old file's mode, owner and
// group are kept (as far as the writer may give them). An existing file that
// may not be written is refused, as writing it in place would be. A device or
// a pipe is written where it is (see PipeWait). The errno of a failure, 0 on
// success.
[[nodiscard]] int tryReplaceFile(const std::string& path, const ContentWriter& write,
                                 InPlace inPlace = InPlace::Never, Flush flush = Flush::ToTheDisk,
                                 PipeWait pipeWait = PipeWait::Never);
// The same; every failure is a run-time error (kit::RunTimeError).
void replaceFile(const std::string& path, std::string_view contents);
void replaceFile(const std::string& path, const ContentWriter& write,
                 InPlace inPlace = InPlace::Never, Flush flush = Flush::ToTheDisk);

}  // namespace files
