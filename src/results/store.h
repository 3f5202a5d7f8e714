// The results store: one interface over every engine, so that the run and
// the tools never know which engine keeps the records.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "results/run_record.h"

namespace results {

// A store that cannot do what was asked. what() is the reason in a few
// words, in Russian, for the log line after a run.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The store could be reached, and it refuses this one run for what the run
// holds (a name the server's encoding cannot keep, a row that contradicts
// the store): sending it again would be refused again, and other runs for
// the same store are not held up by it.
class RunRefused : public StoreError {
 public:
  using StoreError::StoreError;
};

// Which runs a query returns; every field left empty matches all.
struct RunFilter {
  std::optional<std::string> testTitle;
  std::optional<std::string> respondent;
  std::optional<std::string> login;
  std::optional<Timestamp> since;  // started at or after
  std::optional<Timestamp> until;  // started before
  bool incompleteOnly = false;     // runs with no ending
};

class Store {
 public:
  virtual ~Store() = default;

  // The three moments of a run, each its own transaction.
  virtual void beginRun(const RunHeader& header) = 0;
  virtual void addAnswer(const std::string& runId, const AnswerRecord& answer) = 0;
  virtual void endRun(const std::string& runId, const RunEnd& end) = 0;

  // A whole run at once (merge, push, the spool); false when a run of that
  // id is already there, which is left as it is.
  virtual bool insertRun(const RunRecord& run) = 0;

  // Runs that match, oldest first by start time.
  virtual void forEachRun(const RunFilter& filter,
                          const std::function<void(const RunRecord&)>& visit) = 0;
  virtual std::optional<RunRecord> loadRun(const std::string& runId) = 0;

  // Whether the store holds a completed run (ended `end` or `time_limit`)
  // of test `testNumber` of the library with that digest, by `login` and,
  // when `respondent` is given, by that respondent. The default walks the
  // login's runs; an engine may answer it with one query.
  virtual bool hasCompletedRun(const std::string& librarySha256, int testNumber, const std::string& login,
                               const std::optional<std::string>& respondent);
};

enum class OpenMode { ReadWrite, ReadOnly };

// A target names the store: an SQLite file path (created on first use when
// writing). Throws StoreError. A stop request makes a server store give up
// whatever it waits for at once (an SQLite file's waits are bounded by its
// busy timeout).
std::unique_ptr<Store> openStore(const std::string& target, OpenMode mode, std::stop_token stop = {});

}  // namespace results
