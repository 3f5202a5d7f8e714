/*
 * Builds and takes apart full names as text, and finds the real spelling of a path typed in the
 * wrong case. fullPath does the joining for parentDirectory and matchTypedCase; only
 * directoryWritable and matchTypedCase look at the disk, the latter through the FileSystem it is
 * given.
 */
#include "files/full_name.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

#include "kit/case866.h"
#include "kit/cp866.h"

namespace files {
namespace {

namespace fs = std::filesystem;

std::string withoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

kit::Text caseless(std::string_view name) { return kit::upperCase866(shownName(name)); }

// The one entry of `directory` spelt like `name` but for case, if exactly one.
// The names are read one at a time (no stat, nothing held) and the reading
// stops at a second match.
std::optional<std::string> uniqueCaseMatch(const FileSystem& files, const std::string& directory,
                                           const std::string& name) {
  const kit::Text wanted = caseless(name);
  std::optional<std::string> found;
  bool twice = false;
  const bool read = files.visitNames(directory, [&](const std::string& entry) {
    if (caseless(entry) != wanted) return true;
    // Two entries such as Tst.bib and TST.BIB leave no way to choose, so neither is taken.
    if (found) {
      twice = true;
      return false;
    }
    found = entry;
    return true;
  });
  // A reading that broke off may have missed a second match, so its find is not used.
  if (!read || twice) return std::nullopt;
  return found;
}

}  // namespace

kit::Text shownName(std::string_view diskName) { return kit::cp866::fromUtf8(diskName); }

std::string fullPath(std::string_view name, std::string_view base) {
  fs::path p{std::string(name)};
  if (!p.is_absolute()) p = fs::path{std::string(base)} / p;
  // "../b/" against "/a/c" becomes "/a/b/" and then "/a/b". An empty name also leaves a slash to
  // strip.
  return withoutTrailingSlash(p.lexically_normal().string());
}

std::string parentDirectory(std::string_view directory) {
  return fullPath("..", directory);
}

std::string directoryOf(const std::string& file) {
  const fs::path dir = fs::path(file).parent_path();
  return dir.empty() ? "." : dir.string();
}

bool directoryWritable(const std::string& file) { return ::access(directoryOf(file).c_str(), W_OK) == 0; }

std::string matchTypedCase(const FileSystem& files, const std::string& path) {
  if (files.stat(path)) return path;
  const fs::path whole{path};
  std::string built = whole.is_absolute() ? "/" : ".";
  // An absolute path's first component is the root, which built already holds.
  for (auto part = whole.is_absolute() ? std::next(whole.begin()) : whole.begin(); part != whole.end(); ++part) {
    const std::string name = part->string();
    std::string next = fullPath(name, built);
    if (!files.stat(next)) {
      const auto match = uniqueCaseMatch(files, built, name);
      if (!match) return path;
      // Later components are looked up under the corrected spelling: with TST.BIB in /lib,
      // "/lib/tst.bib" keeps "/lib" and ends as "/lib/TST.BIB".
      next = fullPath(*match, built);
    }
    built = next;
  }
  return built;
}

}  // namespace files
