#include "files/whole_append.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "files/descriptor.h"
#include "files/temporary_files.h"
#include "files/write_all.h"

namespace files {
namespace {

constexpr std::string_view NoteKind = "append";

struct Note {
  unsigned long long device = 0, inode = 0, before = 0, length = 0;
};

std::string noteText(const struct stat& st, std::uint64_t length) {
  return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
         std::to_string(st.st_size) + " " + std::to_string(length) + "\n";
}

// A note cut short by a kill does not parse: its append never began.
std::optional<Note> readNote(const std::string& notePath) {
  char text[128] = {};
  const Descriptor fd(::open(notePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return std::nullopt;
  const ssize_t n = ::read(fd.get(), text, sizeof text - 1);
  if (n <= 0 || text[n - 1] != '\n') return std::nullopt;
  Note note;
  if (std::sscanf(text, "%llu %llu %llu %llu", &note.device, &note.inode, &note.before,
                  &note.length) != 4)
    return std::nullopt;
  return note;
}

void repair(const std::string& path, const Note& note) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  if (st.st_dev != note.device || st.st_ino != note.inode) return;
  const auto size = static_cast<unsigned long long>(st.st_size);
  if (size > note.before && size < note.before + note.length)
    [[maybe_unused]] const int ignored = ::truncate(path.c_str(), static_cast<off_t>(note.before));
}

// The note, written before the block; removed on every way out.
class AppendNote {
 public:
  AppendNote(const std::string& path, const struct stat& st, std::uint64_t length) {
    const std::string pattern = temporaryPattern(path, NoteKind);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    Descriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (!fd) return;
    path_ = name.data();
    if (!writeAll(fd.get(), noteText(st, length))) {
      ::unlink(path_.c_str());
      path_.clear();
    }
  }
  ~AppendNote() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  AppendNote(const AppendNote&) = delete;
  AppendNote& operator=(const AppendNote&) = delete;

 private:
  std::string path_;
};

}  // namespace

int appendWhole(int fd, const std::string& path, std::string_view block, const ByteWriter& write) {
  struct stat before {};
  if (::fstat(fd, &before) != 0) return errno;
  if (block.empty()) return 0;
  // Where no note can be made (a directory closed to new files) the block
  // goes out without one, as one write.
  const AppendNote note(path, before, block.size());
  if (write(fd, block)) return 0;
  const int error = errno;
  // Best effort: the failure being reported is the one that matters.
  [[maybe_unused]] const int ignored = ::ftruncate(fd, before.st_size);
  return error;
}

void repairTornAppends(const std::string& path) {
  for (const std::string& notePath : staleTemporaries(path, NoteKind)) {
    if (const auto note = readNote(notePath)) repair(path, *note);
    ::unlink(notePath.c_str());
  }
}

}  // namespace files
