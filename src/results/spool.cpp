#include "results/spool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "files/descriptor.h"
#include "files/open_regular.h"
#include "files/replace_file.h"
#include "files/write_all.h"
#include "results/run_json.h"
#include "results/store.h"
#include "results/store_target.h"

namespace results {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* Suffix = ".run";
constexpr const char* RefusedSuffix = ".refused";
// Format 2 keeps the run in the JSON Lines export's encoding (run_json.h);
// files of format 1 are still read.
constexpr int FormatVersion = 2;

[[noreturn]] void cannotKeep() { throw StoreError("нет записи в локальный каталог"); }

// The spool is the user's own: a directory (not a link to one) that belongs
// to the user and that nobody else may write, so no classmate can replace
// it or its files and hide or plant runs.
bool ownDirectory(const fs::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return false;
  return S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Every directory of the path the program makes is made for the owner alone
// (whatever the umask): a classmate sharing the group could otherwise
// replace one of them, and the spool under it.
void makeDirectory(const fs::path& dir) {
  fs::path path;
  for (const fs::path& part : dir) {
    path /= part;
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) cannotKeep();
  }
  if (!ownDirectory(dir)) throw StoreError("локальный каталог не свой или открыт для записи другим");
}

// A spool file opened by the file layer's rules: no link followed, a regular
// file only, never waiting on a pipe or a device.
files::OpenedFile openSpoolFile(const fs::path& path, int flags) {
  return files::openRegular(path.string(), flags | O_NOFOLLOW, 0600);
}

// The run's lock: held, and still the file of that name (a flush that sent
// the run removes it, and a lock taken on a removed file locks nothing).
files::Descriptor lockFile(const fs::path& dir, const std::string& runId) {
  const fs::path path = dir / (runId + ".lock");
  files::OpenedFile opened = openSpoolFile(path, O_RDWR | O_CREAT);
  if (!opened.ok() || ::flock(opened.fd.get(), LOCK_EX | LOCK_NB) != 0) return {};
  struct stat held {}, named {};
  if (::fstat(opened.fd.get(), &held) != 0 || ::lstat(path.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
      held.st_dev != named.st_dev)
    return {};
  return std::move(opened.fd);
}

// A spool file far larger than any run is not one.
constexpr std::size_t LargestRunFile = 64 << 20;

enum class Read { Ok, Missing, NotRegular, Failed };

Read readWhole(const fs::path& path, std::string& out) {
  const files::OpenedFile opened = openSpoolFile(path, O_RDONLY);
  if (!opened.ok()) {
    if (opened.error == ENOENT) return Read::Missing;
    return opened.notRegular || opened.error == ELOOP ? Read::NotRegular : Read::Failed;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(opened.fd.get(), buffer, sizeof buffer);
    if (n == 0) return Read::Ok;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 || out.size() + static_cast<std::size_t>(n) > LargestRunFile) return Read::Failed;
    out.append(buffer, static_cast<std::size_t>(n));
  }
}

}  // namespace

// A relative or empty first value falls through to the second: "state" with "/srv/a" gives
// /srv/a/.local/state/tst/spool.
std::optional<fs::path> spoolDirectory(const char* xdgStateHome, const char* home) {
  if (xdgStateHome && fs::path(xdgStateHome).is_absolute()) return fs::path(xdgStateHome) / "tst" / "spool";
  if (home && fs::path(home).is_absolute()) return fs::path(home) / ".local" / "state" / "tst" / "spool";
  return std::nullopt;
}

std::string spoolText(const SpooledRun& run) {
  return nlohmann::ordered_json{{"format", FormatVersion}, {"target", run.target}, {"run", runJson(run.run)}}.dump() +
         "\n";
}

std::optional<SpooledRun> parseSpoolText(const std::string& text) {
  try {
    const auto j = nlohmann::ordered_json::parse(text);
    const int format = j.at("format").get<int>();
    if (format == 1) return SpooledRun{j.at("target"), runFromJson(fromSpoolFormat1(j.at("run")))};
    if (format != FormatVersion) return std::nullopt;
    return SpooledRun{j.at("target"), runFromJson(j.at("run"))};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Text that parseTarget refuses comes back unchanged. The path is tidied as text, without
// following links: "../r.db" from /srv/a/work becomes /srv/a/r.db.
std::string spoolTarget(const std::string& target) {
  try {
    if (parseTarget(target).engine != EngineKind::Sqlite) return target;
  } catch (const StoreError&) {
    return target;
  }
  std::error_code ec;
  const fs::path absolute = fs::absolute(target, ec);
  return ec ? target : absolute.lexically_normal().string();
}

SpoolEntry::SpoolEntry(fs::path dir, std::string runId) : dir_(std::move(dir)), runId_(std::move(runId)) {}

SpoolEntry::~SpoolEntry() = default;

void SpoolEntry::keep(const SpooledRun& run) {
  if (!lock_) {
    makeDirectory(dir_);
    lock_ = lockFile(dir_, runId_);
    if (!lock_) cannotKeep();
  }
  // The file layer's whole-file replacement: a new file beside it (made
  // 0600 by mkstemp), flushed, renamed over it, the directory flushed.
  files::Replacement file((dir_ / (runId_ + Suffix)).string());
  if (!file.ok() || !files::writeAll(file.fd(), spoolText(run)) || file.commit(0600) != 0) cannotKeep();
}

namespace {

// A run its store refused is kept beside the others with the reason, and
// never sent again by itself (it would be refused again): renaming it back
// to RUN_ID.run sends it at the next flush.
bool setAside(const fs::path& dir, const std::string& runId, const std::string& text, const std::string& reason) {
  json j = json::parse(text);
  j["refused"] = reason;
  files::Replacement file((dir / (runId + RefusedSuffix)).string());
  if (!file.ok() || !files::writeAll(file.fd(), j.dump() + "\n") || file.commit(0600) != 0) return false;
  ::unlink((dir / (runId + Suffix)).c_str());
  return true;
}

std::string refusalOf(const fs::path& file) {
  std::string text;
  if (readWhole(file, text) != Read::Ok) return "файл повреждён";
  try {
    return json::parse(text).at("refused").get<std::string>();
  } catch (const std::exception&) {
    return "файл повреждён";
  }
}

struct Listing {
  std::vector<fs::path> runs, refused;
};

Listing listSpool(const fs::path& dir) {
  Listing out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.path().extension() == Suffix) out.runs.push_back(e.path());
    if (e.path().extension() == RefusedSuffix) out.refused.push_back(e.path());
  }
  std::sort(out.runs.begin(), out.runs.end());
  std::sort(out.refused.begin(), out.refused.end());
  return out;
}

}  // namespace

FlushReport flushSpool(const fs::path& dir, const std::optional<std::string>& target, std::stop_token stop) {
  FlushReport report;
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) return report;  // nothing was ever kept
  if (!ownDirectory(dir)) {
    report.problems.push_back(dir.string() + ": локальный каталог не свой или открыт для записи другим");
    return report;
  }
  const Listing listing = listSpool(dir);
  for (const fs::path& file : listing.refused) {
    ++report.kept;
    report.problems.push_back(file.filename().string() + ": отказано: " + refusalOf(file));
  }

  // Each target is opened once; one that cannot be reached keeps its runs.
  std::map<std::string, std::unique_ptr<Store>> stores;
  std::map<std::string, std::string> unreachable;
  for (const fs::path& file : listing.runs) {
    if (stop.stop_requested()) break;
    const std::string runId = file.stem().string();
    const fs::path lockPath = dir / (runId + ".lock");
    const files::Descriptor lock = lockFile(dir, runId);
    if (!lock) continue;  // its writer is still at work, or a flush elsewhere
    std::string text;
    const Read read = readWhole(file, text);
    if (read == Read::Missing) {
      // Sent meanwhile by another flush: the lock this one made goes too.
      ::unlink(lockPath.c_str());
      continue;
    }
    const auto spooled = read == Read::Ok ? parseSpoolText(text) : std::nullopt;
    if (!spooled) {
      ++report.kept;
      report.problems.push_back(file.filename().string() +
                                (read == Read::NotRegular ? ": не обычный файл" : ": файл повреждён"));
      continue;
    }
    const std::string to = target.value_or(spooled->target);
    if (unreachable.contains(to)) {
      ++report.kept;
      continue;
    }
    try {
      auto& store = stores[to];
      if (!store) store = openStore(to, OpenMode::ReadWrite, stop);
      (store->insertRun(spooled->run) ? report.sent : report.already) += 1;
    } catch (const RunRefused& e) {
      ++report.kept;
      report.problems.push_back(runId + RefusedSuffix + ": отказано: " + e.what());
      if (setAside(dir, runId, text, e.what())) ::unlink(lockPath.c_str());
      continue;
    } catch (const std::exception& e) {
      stores.erase(to);
      unreachable[to] = e.what();
      report.problems.push_back(shownTarget(to) + ": " + e.what());
      ++report.kept;
      continue;
    }
    ::unlink(file.c_str());
    ::unlink(lockPath.c_str());
  }
  return report;
}

}  // namespace results
