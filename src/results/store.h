// The results store: one interface over every engine, so that the run and
// the tools never know which engine keeps the records.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <vector>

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

// A run that cannot be read (a value that does not parse or is of the wrong
// type, in a store written by something else): skipped, never read as a
// default, so one bad row does not hide the rest.
struct BadRun {
  std::string runId;
  std::string reason;  // in words, as StoreError's
};

using RunVisit = std::function<void(const RunRecord&)>;
using BadRunVisit = std::function<void(const BadRun&)>;

// Where a reader of changes left off; what the value counts is the
// engine's own (0: nothing read yet).
struct ChangeMark {
  std::int64_t value = 0;
  friend bool operator==(const ChangeMark&, const ChangeMark&) = default;
};

// --once at the start of a run: which earlier runs of the same test (the
// library's digest and the test's number) by the same login keep it from
// starting. A run counts as taken when it ended `end` or `time_limit`, or
// when it has no ending and its last event (its start or its latest
// answer) is younger than `unfinishedCountsCs` at the new run's start; and
// no retake was granted for its test, login and respondent after it began.
inline constexpr std::int64_t UnfinishedRunCountsCs = 30 * 60 * 100;  // 30 minutes
struct OnceRule {
  bool sameRespondent = true;  // only runs of the header's respondent count (an empty one: runs without)
  std::int64_t unfinishedCountsCs = UnfinishedRunCountsCs;
};

// A teacher lets one student take a test again: every run of the test of
// `runId` by its login and respondent that began before `grantedAt` stops
// counting for --once. Recorded, never by deleting a run.
struct Retake {
  std::string runId;
  Timestamp grantedAt;
  std::string grantedBy;  // the login that granted it
  friend bool operator==(const Retake&, const Retake&) = default;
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
  // Several whole runs, each as insertRun; an engine may write them in one
  // transaction (a merge of many runs), so either all land or none. Which
  // ones were added, in their order.
  virtual std::vector<bool> insertRuns(const std::vector<RunRecord>& runs);
  // Around a load of many runs by insertRuns (tstres merge): while it lasts
  // an engine may set aside what makes each batch dear, and it puts all
  // back at the end. A load cut off (a kill) leaves whole runs; the next
  // load into the store ends what was set aside.
  virtual void beginBulkLoad() {}
  virtual void endBulkLoad() {}

  // Runs that match, oldest first by start time; each run that cannot be
  // read goes to `skipped` instead, and the walk goes on.
  virtual void forEachRun(const RunFilter& filter, const RunVisit& visit, const BadRunVisit& skipped) = 0;
  // As above; a run that cannot be read is a StoreError naming it.
  void forEachRun(const RunFilter& filter, const RunVisit& visit);
  // A run that cannot be read is a StoreError naming it.
  virtual std::optional<RunRecord> loadRun(const std::string& runId) = 0;

  // The runs that match and changed (began, were answered, ended) after
  // `since`, each whole (or to `skipped`), in no set order; returns the
  // mark to give next time. From ChangeMark{} every run that matches. A run
  // may come again unchanged. The default reads every match each time.
  virtual ChangeMark forEachChangedRun(const RunFilter& filter, ChangeMark since, const RunVisit& visit,
                                       const BadRunVisit& skipped);

  // Whether the store holds a completed run (ended `end` or `time_limit`)
  // of test `testNumber` of the library with that digest, by `login` and,
  // when `respondent` is given, by that respondent. The default walks the
  // login's runs; an engine may answer it with one query.
  virtual bool hasCompletedRun(const std::string& librarySha256, int testNumber, const std::string& login,
                               const std::optional<std::string>& respondent);

  // --once: the check and the run's start in one step, so two sessions
  // started together cannot both pass it. Records the header and returns
  // true when no run counts as taken (OnceRule), else records nothing and
  // returns false.
  virtual bool beginRunOnce(const RunHeader& header, const OnceRule& rule) = 0;

  // Records a retake; false, and nothing recorded, when no run has that id.
  virtual bool grantRetake(const Retake& retake) = 0;
};

// "запуск ID: reason", the words for a run that cannot be read.
std::string badRunText(const BadRun& bad);

enum class OpenMode { ReadWrite, ReadOnly };

// A target names the store: an SQLite file path (created on first use when
// writing) or a PostgreSQL server (store_target.h, docs/server.md). Throws
// StoreError. A stop request makes a server store give up
// whatever it waits for at once (an SQLite file's waits are bounded by its
// busy timeout).
std::unique_ptr<Store> openStore(const std::string& target, OpenMode mode, std::stop_token stop = {});

}  // namespace results
