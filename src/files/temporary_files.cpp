/*
 * Builds the names of temporaries kept beside a target and finds those whose writer is gone.
 * Making and scanning share prefixOf, so both sides agree on the name; the scan then reads the
 * process id back out of it and asks isStale whether the file may go.
 */
#include "files/temporary_files.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <ctime>
#include <filesystem>
#include <optional>

#include "files/full_name.h"

namespace files {
namespace {

namespace fs = std::filesystem;

constexpr std::time_t StaleAge = 24 * 60 * 60;
constexpr std::size_t UniquePart = 6;  // mkstemp's XXXXXX

std::string prefixOf(const std::string& target, std::string_view kind) {
  std::string prefix = "." + fs::path(target).filename().string() + ".";
  if (!kind.empty()) prefix += std::string(kind) + ".";
  return prefix;
}

// The process id of a name "PREFIX<pid>.XXXXXX"; nothing for another form.
std::optional<pid_t> ownerOf(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = name.substr(prefix.size());
  // The shortest form is one digit, a dot and six characters. In "123.AbCdEf", 10 long, the dot
  // must be at 10 - 6 - 1 = 3.
  if (rest.size() < UniquePart + 2 || rest[rest.size() - UniquePart - 1] != '.') return std::nullopt;
  const std::string_view digits = rest.substr(0, rest.size() - UniquePart - 1);
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // The digits must be used up entirely, so with an empty kind "append.123" is refused and other
  // kinds are left alone. Zero and negative ids would make kill address process groups.
  if (error != std::errc{} || end != digits.data() + digits.size() || pid <= 0) return std::nullopt;
  return pid;
}

bool isStale(const fs::path& path, pid_t owner) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  if (std::time(nullptr) - st.st_mtime > StaleAge) return true;
  // Signal 0 only probes. ESRCH means no such process, while EPERM means it runs under another
  // user, so its file is kept.
  return ::kill(owner, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string temporaryPattern(const std::string& target, std::string_view kind) {
  return (fs::path(directoryOf(target)) / (prefixOf(target, kind) + std::to_string(::getpid()) + ".XXXXXX")).string();
}

std::vector<std::string> staleTemporaries(const std::string& target, std::string_view kind) {
  std::vector<std::string> found;
  const std::string prefix = prefixOf(target, kind);
  std::error_code error;
  for (fs::directory_iterator it(directoryOf(target), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    const auto owner = ownerOf(name, prefix);
    if (owner && isStale(it->path(), *owner)) found.push_back(it->path().string());
  }
  return found;
}

void removeStaleTemporaries(const std::string& target, std::string_view kind) {
  for (const std::string& path : staleTemporaries(target, kind)) ::unlink(path.c_str());
}

}  // namespace files
