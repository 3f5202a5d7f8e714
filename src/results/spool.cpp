/*
 * Keeps run records as JSON files in a local directory and later moves them into their stores.
 * SpoolEntry::keep locks the run's id and writes the record through spoolText; flushSpool lists
 * the files, tries the same locks without waiting, parses each file and hands the record to
 * Store::insertRun. A file is removed after insertRun returns, whether or not it added anything,
 * so a failure before that leaves the run for the next flush.
 */
#include "results/spool.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>

#include "files/replace_file.h"
#include "files/write_all.h"
#include "results/store.h"
#include "results/store_target.h"

namespace results {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* Suffix = ".run";
constexpr int FormatVersion = 1;

json toJson(const Timestamp& t) { return {{"cs", t.unixCs}, {"offset", t.utcOffsetMinutes}}; }
Timestamp timeOf(const json& j) { return {j.at("cs").get<std::int64_t>(), j.at("offset").get<int>()}; }

json toJson(const RunRecord& r) {
  const RunHeader& h = r.header;
  json out = {{"run_id", h.runId}, {"started_at", toJson(h.startedAt)}, {"respondent", h.respondent},
              {"login", h.login}, {"host", h.host}, {"terminal", h.terminal},
              {"program_version", h.programVersion}, {"library_path", h.libraryPath},
              {"library_sha256", h.librarySha256}, {"test_number", h.testNumber}, {"test_title", h.testTitle},
              {"randomised", h.randomised}, {"random_count", h.randomCount}, {"time_limit_s", h.timeLimitS},
              {"answers", json::array()}};
  // Parts are arrays without keys, and runOf reads them by position. A change of order here needs
  // the same change there and a new FormatVersion, or older files would be read into the wrong
  // fields.
  for (const AnswerRecord& a : r.answers)
    out["answers"].push_back({a.seq, a.question, a.answer, a.label, a.elapsedCs, a.scored});
  // An unfinished run gets no "end" key at all, and runOf leaves the end unset when the key is
  // absent.
  if (r.end) {
    json end = {{"ended_at", toJson(r.end->endedAt)}, {"ending", endingName(r.end->ending)},
                {"totals", json::array()}, {"ranges", json::array()}, {"result_lines", r.end->resultLines}};
    for (const ScaleTotal& t : r.end->totals) end["totals"].push_back({t.scale, t.name, t.total});
    for (const MatchedRange& m : r.end->ranges) end["ranges"].push_back({m.scale, m.range, m.low, m.high, m.text});
    out["end"] = std::move(end);
  }
  return out;
}

// A missing key, or text where a number belongs, throws here; parseSpoolText turns that into an
// empty result, so a half-read record does not get out.
RunRecord runOf(const json& j) {
  RunRecord r;
  RunHeader& h = r.header;
  h.runId = j.at("run_id");
  h.startedAt = timeOf(j.at("started_at"));
  h.respondent = j.at("respondent");
  h.login = j.at("login");
  h.host = j.at("host");
  h.terminal = j.at("terminal");
  h.programVersion = j.at("program_version");
  h.libraryPath = j.at("library_path");
  h.librarySha256 = j.at("library_sha256");
  h.testNumber = j.at("test_number");
  h.testTitle = j.at("test_title");
  h.randomised = j.at("randomised");
  h.randomCount = j.at("random_count");
  h.timeLimitS = j.at("time_limit_s");
  for (const json& a : j.at("answers")) r.answers.push_back({a.at(0), a.at(1), a.at(2), a.at(3), a.at(4), a.at(5)});
  if (j.contains("end")) {
    const json& e = j.at("end");
    RunEnd end;
    end.endedAt = timeOf(e.at("ended_at"));
    const auto ending = parseEnding(e.at("ending"));
    if (!ending) throw std::runtime_error("ending");
    end.ending = *ending;
    for (const json& t : e.at("totals")) end.totals.push_back({t.at(0), t.at(1), t.at(2)});
    for (const json& m : e.at("ranges")) end.ranges.push_back({m.at(0), m.at(1), m.at(2), m.at(3), m.at(4)});
    end.resultLines = e.at("result_lines").get<std::vector<std::string>>();
    r.end = std::move(end);
  }
  return r;
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Leaves -1 behind, so the destructor does not close the descriptor the caller now owns.
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

[[noreturn]] void cannotKeep() { throw StoreError("нет записи в локальный каталог"); }

// Made when missing, for the owner alone.
void makeDirectory(const fs::path& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) cannotKeep();
  ::chmod(dir.c_str(), 0700);
}

int lockFile(const fs::path& dir, const std::string& runId, bool wait) {
  const fs::path path = dir / (runId + ".lock");
  // Without O_CLOEXEC a program started by exec could inherit the descriptor and hold the lock
  // after this process has closed it.
  Descriptor fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (fd.get() < 0) return -1;
  // A flock belongs to the open file, not to the process, so a flush on another thread of the same
  // program is kept out too.
  if (::flock(fd.get(), wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0) return -1;
  return fd.release();
}

// Empty means the file could not be opened. A file of zero length gives an empty string, which
// then fails to parse and is reported as damaged.
std::optional<std::string> readWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), {});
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
  return json{{"format", FormatVersion}, {"target", run.target}, {"run", toJson(run.run)}}.dump() + "\n";
}

std::optional<SpooledRun> parseSpoolText(const std::string& text) {
  try {
    const json j = json::parse(text);
    // A file of another format is refused whole; flushSpool then counts it as kept and leaves it
    // on disk.
    if (j.at("format") != FormatVersion) return std::nullopt;
    return SpooledRun{j.at("target"), runOf(j.at("run"))};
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

SpoolEntry::~SpoolEntry() {
  if (lock_ >= 0) ::close(lock_);
}

void SpoolEntry::keep(const SpooledRun& run) {
  // The first call takes the lock, waiting if a flush has this run in hand; later calls reuse it,
  // and the destructor lets it go.
  if (lock_ < 0) {
    makeDirectory(dir_);
    lock_ = lockFile(dir_, runId_, true);
    if (lock_ < 0) cannotKeep();
  }
  // The file layer's whole-file replacement: a new file beside it (made
  // 0600 by mkstemp), flushed, renamed over it, the directory flushed.
  files::Replacement file((dir_ / (runId_ + Suffix)).string());
  if (!file.ok() || !files::writeAll(file.fd(), spoolText(run)) || file.commit(0600) != 0) cannotKeep();
}

FlushReport flushSpool(const fs::path& dir, const std::optional<std::string>& target) {
  FlushReport report;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return report;
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir, ec))
    if (e.path().extension() == Suffix) files.push_back(e.path());
  std::sort(files.begin(), files.end());

  // Each target is opened once; one that cannot be reached keeps its runs.
  std::map<std::string, std::unique_ptr<Store>> stores;
  std::map<std::string, std::string> unreachable;
  for (const fs::path& file : files) {
    const std::string runId = file.stem().string();
    const Descriptor lock(lockFile(dir, runId, false));
    if (lock.get() < 0) continue;  // its writer is still at work, or a flush elsewhere
    const auto text = readWhole(file);
    if (!text) continue;  // sent meanwhile by another flush
    const auto spooled = parseSpoolText(*text);
    if (!spooled) {
      ++report.kept;
      report.problems.push_back(file.filename().string() + ": файл повреждён");
      continue;
    }
    const std::string to = target.value_or(spooled->target);
    if (unreachable.contains(to)) {
      ++report.kept;
      continue;
    }
    // A failure to open and a failure to insert are treated alike: the target is given up for the
    // rest of this flush. Three runs for one dead target give kept = 3 and one problem line, with
    // a single attempt to connect.
    try {
      auto& store = stores[to];
      if (!store) store = openStore(to, OpenMode::ReadWrite);
      (store->insertRun(spooled->run) ? report.sent : report.already) += 1;
    } catch (const std::exception& e) {
      stores.erase(to);
      unreachable[to] = e.what();
      report.problems.push_back(to + ": " + e.what());
      ++report.kept;
      continue;
    }
    ::unlink(file.c_str());
    ::unlink((dir / (runId + ".lock")).c_str());
  }
  return report;
}

}  // namespace results
