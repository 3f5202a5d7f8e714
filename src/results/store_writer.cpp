#include "results/store_writer.h"

#include "results/blocked_signals.h"

#include <algorithm>
#include <exception>
#include <memory>

namespace results {
namespace {

using Work = void (StoreWriter::*)(std::string, RunHeader, std::unique_ptr<Store>);

std::thread startBlocked(StoreWriter* writer, Work work, std::string target, RunHeader header,
                         std::unique_ptr<Store> begun) {
  const AllSignalsBlocked blocked;
  return std::thread(work, writer, std::move(target), std::move(header), std::move(begun));
}

}  // namespace

StoreWriter::StoreWriter(std::string target, RunHeader header, std::optional<std::filesystem::path> spoolDir)
    : StoreWriter(std::move(target), std::move(header), nullptr, {}, std::move(spoolDir)) {}

StoreWriter::StoreWriter(std::string target, RunHeader header, std::unique_ptr<Store> begun,
                         std::stop_source stopsBegun, std::optional<std::filesystem::path> spoolDir)
    : stop_(std::move(stopsBegun)),
      spoolDir_(std::move(spoolDir)),
      runId_(header.runId),
      thread_(startBlocked(this, &StoreWriter::work, std::move(target), std::move(header), std::move(begun))) {}

StoreWriter::~StoreWriter() {
  if (std::uncaught_exceptions() > 0) stop_.request_stop();
  finish();
}

void StoreWriter::addAnswer(AnswerRecord answer) {
  post(std::move(answer));
}

void StoreWriter::endRun(RunEnd end) {
  post(std::move(end));
}

void StoreWriter::post(Task task) {
  {
    const std::lock_guard lock(mutex_);
    if (closing_) return;
    tasks_.push_back(std::move(task));
  }
  wake_.notify_one();
}

std::optional<std::string> StoreWriter::finish(const Pause& pause, std::chrono::milliseconds patience) {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (!thread_.joinable()) return failure_;
  constexpr int SliceMs = 50;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  try {
    while (!doneWithin(SliceMs)) {
      if (std::chrono::steady_clock::now() >= deadline) break;
      if (pause) pause(SliceMs);
    }
  } catch (...) {
    giveUpAndJoin();
    throw;
  }
  giveUpAndJoin();
  return failure_;
}

bool StoreWriter::doneWithin(int ms) {
  std::unique_lock lock(mutex_);
  return doneCv_.wait_for(lock, std::chrono::milliseconds(ms), [&] { return done_; });
}

// A store still at work past its time is given up on: its wait ends at the
// stop request, and what is left of the run goes to the spool.
void StoreWriter::giveUpAndJoin() {
  if (!doneWithin(0)) stop_.request_stop();
  if (thread_.joinable()) thread_.join();
}

void StoreWriter::fail(std::string reason) {
  const std::lock_guard lock(mutex_);
  failure_ = std::move(reason);
}

void StoreWriter::keepLocally(const std::string& target, const RunRecord& run) {
  try {
    if (!spoolDir_) throw StoreError("нет локального каталога");
    if (!spooled_) spooled_ = std::make_unique<SpoolEntry>(*spoolDir_, run.header.runId);
    spooled_->keep({spoolTarget(target), run});
    keptLocally_ = true;
  } catch (const std::exception&) {
    // A later event may find the directory writable again; a run kept
    // earlier in its course stays kept (its file is whole), but its newer
    // events are not: say so.
    keptLocally_ = false;
  }
}

void StoreWriter::work(std::string target, RunHeader header, std::unique_ptr<Store> begun) {
  std::unique_ptr<Store> store = std::move(begun);
  // The run as far as it got, whole: what the spool keeps when the store fails.
  RunRecord run{header, {}, std::nullopt};
  bool failedBefore = false;
  const auto attempt = [&](const auto& write) {
    try {
      write();
      return;
    } catch (const std::exception& e) {
      fail(e.what());
    } catch (...) {
      fail("неизвестная ошибка");
    }
    failedBefore = true;
    store.reset();
  };
  if (!store) {
    attempt([&] {
      store = openStore(target, OpenMode::ReadWrite, stop_.get_token());
      store->beginRun(header);
    });
  }
  if (failedBefore) keepLocally(target, run);
  for (;;) {
    std::deque<Task> batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || !tasks_.empty(); });
      if (tasks_.empty()) break;
      batch.swap(tasks_);
    }
    // Once the store has failed, the spool's file is rewritten once for
    // every batch of events, not once for each.
    for (Task& task : batch) {
      const bool keep = failedBefore;
      if (auto* answer = std::get_if<AnswerRecord>(&task)) {
        run.answers.push_back(std::move(*answer));
        if (!keep) attempt([&] { store->addAnswer(runId_, run.answers.back()); });
      } else {
        run.end = std::move(std::get<RunEnd>(task));
        if (!keep) attempt([&] { store->endRun(runId_, *run.end); });
      }
    }
    if (failedBefore) keepLocally(target, run);
  }
  const std::lock_guard lock(mutex_);
  done_ = true;
  doneCv_.notify_all();
}

}  // namespace results
