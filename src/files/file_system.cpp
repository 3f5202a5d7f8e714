/*
 * Lists directories, describes single paths and reports space through std::filesystem and POSIX
 * calls, with failures given back as an empty optional or false. The base class builds both of its
 * visits on list; RealFileSystem turns this round and builds list on visit, which calls stat for
 * each entry. Its visitNames skips stat, so it also hands over names that visit leaves out, such
 * as dangling links.
 */
#include "files/file_system.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <climits>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace files {
namespace {

namespace fs = std::filesystem;

// std::tm counts years from 1900 and months from 0, so tm_year 95 with tm_mon 11 becomes 1995 and
// 12. A time that cannot be converted gives the default FileDate, 1 January 1980.
FileDate localDate(std::time_t t) {
  std::tm parts{};
  if (localtime_r(&t, &parts) == nullptr) return {};
  return FileDate{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday};
}

EntryKind kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return EntryKind::Directory;
  if (S_ISREG(mode)) return EntryKind::File;
  return EntryKind::Other;
}

}  // namespace

bool FileSystem::visit(const std::string& directory,
                       const std::function<void(DirEntry&&)>& take) const {
  auto entries = list(directory);
  if (!entries) return false;
  for (DirEntry& e : *entries) take(std::move(e));
  return true;
}

bool FileSystem::visitNames(const std::string& directory,
                            const std::function<bool(const std::string&)>& take) const {
  const auto entries = list(directory);
  if (!entries) return false;
  for (const DirEntry& e : *entries) {
    if (!take(e.name)) break;
  }
  return true;
}

bool RealFileSystem::visitNames(const std::string& directory,
                                const std::function<bool(const std::string&)>& take) const {
  std::error_code error;
  fs::directory_iterator it(fs::path(directory), error);
  if (error) return false;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return false;
    if (!take(it->path().filename().string())) break;
  }
  // A failed increment turns the iterator into the end one, so the loop stops with error still
  // set. A stop asked for by take leaves error clear and counts as success.
  return !error;
}

// The inherited visit calls list, so this works only while the class overrides visit; without that
// the two would call each other without end. Entries gathered before a failure are dropped.
std::optional<std::vector<DirEntry>> RealFileSystem::list(const std::string& directory) const {
  std::vector<DirEntry> entries;
  if (!visit(directory, [&](DirEntry&& e) { entries.push_back(std::move(e)); })) return std::nullopt;
  return entries;
}

bool RealFileSystem::visit(const std::string& directory,
                           const std::function<void(DirEntry&&)>& take) const {
  std::error_code error;
  fs::directory_iterator it(fs::path(directory), error);
  if (error) return false;
  for (const fs::directory_iterator end; it != end; it.increment(error)) {
    if (error) return false;
    const std::string name = it->path().filename().string();
    // A dangling link or an entry removed meanwhile has nothing to show.
    if (auto entry = stat(it->path().string())) {
      entry->name = name;
      take(std::move(*entry));
    }
  }
  return !error;
}

std::optional<DirEntry> RealFileSystem::stat(const std::string& path) const {
  struct ::stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return std::nullopt;
  DirEntry entry;
  entry.kind = kindOf(info.st_mode);
  // Only a regular file's st_size is taken as a size; directories and other kinds report 0.
  entry.size = entry.kind == EntryKind::File ? static_cast<std::uintmax_t>(info.st_size) : 0;
  entry.modified = localDate(info.st_mtime);
  entry.name = fs::path(path).filename().string();
  return entry;
}

std::optional<SpaceInfo> RealFileSystem::space(const std::string& path) const {
  struct ::statvfs info {};
  if (::statvfs(path.c_str(), &info) != 0) return std::nullopt;
  // f_blocks and f_bavail are counted in f_frsize units, with f_bsize used where that is 0: 1000
  // blocks of 4096 give 4096000 bytes. f_bavail leaves out blocks reserved for privileged users.
  const auto unit = static_cast<std::uintmax_t>(info.f_frsize ? info.f_frsize : info.f_bsize);
  return SpaceInfo{unit * info.f_blocks, unit * info.f_bavail};
}

std::string RealFileSystem::currentDirectory() const {
  std::error_code error;
  const fs::path here = fs::current_path(error);
  // A directory deeper than PATH_MAX has no absolute name the system takes
  // back (ENAMETOOLONG): names taken against "." still reach its files.
  if (error || here.native().size() >= PATH_MAX) return ".";
  return here.string();
}

}  // namespace files
