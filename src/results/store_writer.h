// Writes one run's three moments to a store on a thread of its own, so the
// run never waits on the store and never fails because of it. The first
// failure stops the writing of that run to the store; from then on the run
// is kept whole in the spool (when one is given) after every event, and
// finish() reports the failure and where the run went.
#pragma once

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <variant>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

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
  // before the run): its answers and its end go there.
  StoreWriter(std::string target, RunHeader header, std::unique_ptr<Store> begun,
              std::optional<std::filesystem::path> spoolDir);
  // Waits for what was handed over.
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  void addAnswer(AnswerRecord answer);
  void endRun(RunEnd end);

  // Waits until everything handed over is written or has failed; the
  // failure's reason in a few words, or nothing when all landed.
  std::optional<std::string> finish();
  // After a failure: whether the run is kept whole in the spool, as far as
  // it got, for a later delivery.
  bool keptLocally() const { return keptLocally_; }

 private:
  using Task = std::variant<AnswerRecord, RunEnd>;
  void post(Task task);
  void work(std::string target, RunHeader header, std::unique_ptr<Store> begun);
  void fail(std::string reason);
  void keepLocally(const std::string& target, const RunRecord& run);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool closing_ = false;
  std::optional<std::string> failure_;
  std::optional<std::filesystem::path> spoolDir_;
  std::unique_ptr<SpoolEntry> spooled_;  // once the run is being kept locally
  bool keptLocally_ = false;
  const std::string runId_;
  std::thread thread_;
};

}  // namespace results
