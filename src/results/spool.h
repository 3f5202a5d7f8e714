// The local spool: runs whose record could not reach their store, each kept
// whole on local disk (one file per run, mode 0600, replaced whole through
// the file layer) until it is sent, once, to the store it was meant for.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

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
  int lock_ = -1;
};

struct FlushReport {
  int sent = 0;     // delivered now
  int already = 0;  // the store had them whole already: a repeat recognised
  int kept = 0;     // could not be sent; still in the spool
  std::vector<std::string> problems;  // "target: reason", once per target
};

// Sends every spooled run to its target (or to `target` when given) and
// removes what landed. Runs whose writer is still at work are left alone.
FlushReport flushSpool(const std::filesystem::path& dir, const std::optional<std::string>& target);

// The target as the spool keeps it: an SQLite path made absolute, so that
// a flush from another directory finds the same file.
std::string spoolTarget(const std::string& target);

// The file formats, for the tests.
std::string spoolText(const SpooledRun& run);
std::optional<SpooledRun> parseSpoolText(const std::string& text);

}  // namespace results
