// Writes one run's three moments to a store on a thread of its own, so the
// run never waits on the store and never fails because of it. The first
// failure stops the writing of that run; finish() reports it.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "results/run_record.h"
#include "results/store.h"

namespace results {

class StoreWriter {
 public:
  // Opens the store named by target (on the writer's thread) and records
  // the run's header there.
  StoreWriter(std::string target, RunHeader header);
  // Waits for what was handed over.
  ~StoreWriter();
  StoreWriter(const StoreWriter&) = delete;
  StoreWriter& operator=(const StoreWriter&) = delete;

  void addAnswer(AnswerRecord answer);
  void endRun(RunEnd end);

  // Waits until everything handed over is written or has failed; the
  // failure's reason in a few words, or nothing when all landed.
  std::optional<std::string> finish();

 private:
  using Task = std::function<void(Store&)>;
  void post(Task task);
  void work(std::string target, RunHeader header);
  void fail(std::string reason);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool closing_ = false;
  std::optional<std::string> failure_;
  const std::string runId_;
  std::thread thread_;
};

}  // namespace results
