// Writes one run's three moments to a store on a thread of its own, so the
// run never waits on the store and never fails because of it. The first
// failure stops the writing of that run to the store; from then on the run
// is kept whole in the spool (when one is given) after every event, and
// finish() reports the failure and where the run went. A writer thread that
// cannot start, and any exception on it (memory running out among them),
// is such a failure; without the thread the run is kept in the spool by
// the caller's own thread. finish() waits a bounded time: past it, or on an
// end request, the store is given up on and the run goes to the spool.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <variant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>

#include "results/results_thread.h"
#include "results/run_record.h"
#include "results/spool.h"
#include "results/store.h"

namespace results {

class StoreWriter {
 public:
  // Opens the store named by target (on the writer's thread) and records
  // the run's header there.
  StoreWriter(std::string target, RunHeader header,
              std::optional<std::filesystem::path> spoolDir = std::nullopt);
  // A run whose header `begun` has recorded already (--once's start, made
  // before the run): its answers and its end go there. `begun` was opened
  // with the token of `stopsBegun`, so giving up on it ends its waits too.
  StoreWriter(std::string target, RunHeader header, std::unique_ptr<Store> begun, std::stop_source stopsBegun,
              std::optional<std::filesystem::path> spoolDir);
  // Waits for what was handed over, as finish() does; while an exception
  // unwinds (an end request) the store is given up on at once.
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  void addAnswer(AnswerRecord answer);
  void endRun(RunEnd end);

  // How long finish() waits for the store: a write's own bound, so a run's
  // end is given up on no later than any one statement would be.
  static constexpr std::chrono::milliseconds Patience{5000};
  // How finish() passes the time between looks at the writer: the program's
  // passes through the screen, so an end request is answered there (it
  // throws; the run is then spooled and the exception goes on).
  using Pause = std::function<void(int ms)>;

  // Waits until everything handed over is written or has failed, at most
  // `patience`; the failure's reason in a few words, or nothing when all
  // landed.
  std::optional<std::string> finish(const Pause& pause = {}, std::chrono::milliseconds patience = Patience);
  // After a failure: whether the run is kept whole in the spool, as far as
  // it got, for a later delivery.
  bool keptLocally() const { return keptLocally_; }

 private:
  using Task = std::variant<AnswerRecord, RunEnd>;
  void post(Task task);
  void work();
  // Adds the task to the run; writes it to the store, or keeps the run
  // locally once the store has failed.
  void handle(Task task, Store* store, bool failedBefore);
  void fail(std::string reason);
  bool hasFailed();
  void keepLocally();
  // Whether the thread is done, waiting for it at most `ms`.
  bool doneWithin(int ms);
  // Stops a store still at work (its wait ends at the stop request), then
  // joins the thread.
  void giveUpAndJoin();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool closing_ = false;
  bool done_ = false;  // the thread's body has ended
  std::condition_variable doneCv_;
  std::stop_source stop_;  // every store of this writer waits with its token
  std::optional<std::string> failure_;
  std::optional<std::filesystem::path> spoolDir_;
  std::unique_ptr<SpoolEntry> spooled_;  // once the run is being kept locally
  bool keptLocally_ = false;
  const std::string runId_;
  const std::string target_;
  // The run as far as it got, whole: what the spool keeps when the store
  // fails. The writer thread's while it runs.
  RunRecord run_;
  std::unique_ptr<Store> begun_;  // the writer thread's, once it runs
  ResultsThread thread_;  // last: it starts once everything above is made
};

}  // namespace results
