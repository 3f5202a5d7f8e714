#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "results/run_fields.h"
#include "results/store_target.h"
#include "commands.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres merge SRC... -o DEST\n"
    "Copies into DEST (created when missing) every run of the sources that DEST\n"
    "does not hold yet, by run id: merging a store again adds nothing. A run that\n"
    "DEST holds only in part (its record cut off) is completed; one it holds whole\n"
    "is left as it is there, and when the source's copy differs that is reported\n"
    "as a warning.\n"
    "Every source is opened before anything is written; a source that is DEST\n"
    "itself is refused.\n"
    "A run of a source that cannot be read (a bad value) is skipped with a warning\n"
    "naming it, and never copied.\n"
    "Exit status: 0 merged, 1 merged with warnings, 2 errors.\n";

bool sameFile(const std::string& a, const std::string& b) {
  std::error_code ec;
  // equivalent compares the files themselves, so a.db and ./a.db or a symbolic link count as the
  // same. The error code form yields false instead of throwing when DEST does not exist yet.
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

// Runs written to DEST in one transaction: a sync per batch, not per run,
// and a merge killed half-way keeps whole batches, so running it again adds
// just the rest.
constexpr std::size_t batchRuns = 2000;

struct Tally {
  int added = 0, present = 0, differing = 0, skipped = 0;
};

// One batch is written to DEST on a thread of its own while the source is
// read on into the next: a merge costs the slower of reading and writing,
// not their sum. DEST is used by one batch at a time, in order, and its
// warnings are told on the reading thread.
class Merger {
 public:
  Merger(results::Store& dest, const std::string& sourceName, const std::string& destName, std::ostream& err)
      : dest_(dest), sourceName_(sourceName), destName_(destName), err_(err) {
    batch_.reserve(batchRuns);
  }

  void add(const results::RunRecord& run) {
    batch_.push_back(run);
    if (batch_.size() == batchRuns) launch();
  }

  // Writes what is left and waits for it; rethrows a batch's failure.
  void finish() {
    if (!batch_.empty()) launch();
    collect();
  }

  Tally tally;

 private:
  struct Written {
    int added = 0, present = 0, differing = 0;
    std::string warnings;
  };

  void launch() {
    collect();
    pending_ = std::async(std::launch::async, [this, runs = std::move(batch_)] { return write(runs); });
    batch_.clear();
    batch_.reserve(batchRuns);
  }

  void collect() {
    if (!pending_.valid()) return;
    const Written w = pending_.get();
    tally.added += w.added;
    tally.present += w.present;
    tally.differing += w.differing;
    err_ << w.warnings;
  }

  Written write(const std::vector<results::RunRecord>& runs) const {
    Written w;
    const std::vector<bool> added = dest_.insertRuns(runs);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      if (added[i])
        ++w.added;
      else
        compare(runs[i], w);
    }
    return w;
  }

  void compare(const results::RunRecord& run, Written& w) const {
    ++w.present;
    // Who recorded it is where the copy was, not what the run holds.
    const auto there = dest_.loadRun(run.header.runId);
    if (there && results::unstamped(*there) == results::unstamped(run)) return;
    ++w.differing;
    w.warnings += "tstres merge: warning: run " + run.header.runId + " of " + sourceName_ + " differs from the one in " +
                  destName_ + "; " + destName_ + "'s is kept\n";
  }

  results::Store& dest_;
  const std::string& sourceName_;
  const std::string& destName_;
  std::ostream& err_;
  std::vector<results::RunRecord> batch_;
  std::future<Written> pending_;  // the batch being written
};

// DEST's bulk load ends however the merge does; after a kill the next
// merge into it ends it.
class BulkLoad {
 public:
  explicit BulkLoad(results::Store& dest) : dest_(dest) { dest_.beginBulkLoad(); }
  ~BulkLoad() {
    if (ended_) return;
    try {
      dest_.endBulkLoad();
    } catch (const results::StoreError&) {
      // The merge's own error is the one told; the next merge ends the load.
    }
  }
  BulkLoad(const BulkLoad&) = delete;
  BulkLoad& operator=(const BulkLoad&) = delete;

  void end() {
    ended_ = true;
    dest_.endBulkLoad();
  }

 private:
  results::Store& dest_;
  bool ended_ = false;
};

Tally mergeOne(results::Store& source, results::Store& dest, const std::string& sourceName,
               const std::string& destName, std::ostream& err) {
  Merger merger(dest, sourceName, destName, err);
  const int skipped =
      readRuns(source, {}, [&](const results::RunRecord& run) { merger.add(run); }, "merge", sourceName, err);
  merger.finish();
  merger.tally.skipped = skipped;
  return merger.tally;
}

int run(const Args& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto options = readOptions(args, {{"-o"}, {}}, error);
  if (!options) return usageError(mergeCommand, error, err);
  const auto destName = options->value("-o");
  if (!destName || options->operands.empty()) return usageError(mergeCommand, "give sources and -o DEST", err);
  std::vector<std::unique_ptr<results::Store>> sources;
  for (const std::string& name : options->operands) {
    if (sameFile(name, *destName)) {
      err << "tstres merge: " << results::shownTarget(name) << " is DEST itself\n";
      return Errors;
    }
    sources.push_back(openForReading("merge", name, err));
    if (!sources.back()) return Errors;
  }
  std::unique_ptr<results::Store> dest;
  try {
    dest = results::openStore(*destName, results::OpenMode::ReadWrite);
  } catch (const results::StoreError& e) {
    err << "tstres merge: " << results::shownTarget(*destName) << ": " << e.what() << "\n";
    return Errors;
  }
  bool warned = false;
  const std::string shownDest = results::shownTarget(*destName);
  BulkLoad load(*dest);
  for (std::size_t i = 0; i < sources.size(); ++i) {
    const std::string name = results::shownTarget(options->operands[i]);
    const Tally t = mergeOne(*sources[i], *dest, name, shownDest, err);
    out << name << ": " << t.added << " runs added, " << t.present << " already in " << shownDest << "\n";
    warned = warned || t.differing > 0 || t.skipped > 0;
  }
  load.end();
  return warned ? Warnings : Clean;
}

}  // namespace

const Command mergeCommand{"merge", "merge SRC... -o DEST              runs of several stores into one", help, run};

}  // namespace tstres
