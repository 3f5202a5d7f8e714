// The local spool: runs whose record could not reach their store, each kept
// whole on local disk (one file per run, mode 0600, replaced whole through
// the file layer) until it is sent, once, to the store it was meant for.
#pragma once

#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "files/descriptor.h"
#include "results/run_record.h"

namespace results {

// $XDG_STATE_HOME/tst/spool, else $HOME/.local/state/tst/spool; nothing when
// neither names an absolute directory.
std::optional<std::filesystem::path> spoolDirectory(const char* xdgStateHome, const char* home);

// A run in the spool and the target it was meant for.
struct SpooledRun {
  std::string target;
  RunRecord run;
};

// Holds the run's lock while it lives, so that a flush elsewhere leaves the
// run alone until its writer is done with it.
class SpoolEntry {
 public:
  SpoolEntry(std::filesystem::path dir, std::string runId);
  ~SpoolEntry();
  SpoolEntry(const SpoolEntry&) = delete;
  SpoolEntry& operator=(const SpoolEntry&) = delete;

  // Replaces the run's file with this whole record. Throws StoreError.
  void keep(const SpooledRun& run);

 private:
  std::filesystem::path dir_;
  std::string runId_;
  files::Descriptor lock_;
};

struct FlushReport {
  int sent = 0;     // delivered now
  int already = 0;  // the store had them whole already: a repeat recognised
  int kept = 0;     // could not be sent, or refused by their store; still in the spool
  // "target: reason" once per target that could not be reached, and
  // "RUN_ID.refused: отказано: reason" for each run a store refused.
  std::vector<std::string> problems;
};

// Sends every spooled run to its target (or to `target` when given) and
// removes what landed. Runs whose writer is still at work are left alone. A
// run its store refuses is set aside (RUN_ID.refused, with the reason) and
// the others go on. A spool directory that is not the user's own, or that
// others may write, is refused. A stop request ends the flush at once; what
// is not sent stays.
FlushReport flushSpool(const std::filesystem::path& dir, const std::optional<std::string>& target,
                       std::stop_token stop = {});

// The target as the spool keeps it: an SQLite path made absolute, so that
// a flush from another directory finds the same file.
std::string spoolTarget(const std::string& target);

// The file formats, for the tests.
std::string spoolText(const SpooledRun& run);
std::optional<SpooledRun> parseSpoolText(const std::string& text);

}  // namespace results
