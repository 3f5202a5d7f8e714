#include "results/store_writer.h"

#include "results/blocked_signals.h"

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
    : StoreWriter(std::move(target), std::move(header), nullptr, std::move(spoolDir)) {}

StoreWriter::StoreWriter(std::string target, RunHeader header, std::unique_ptr<Store> begun,
                         std::optional<std::filesystem::path> spoolDir)
    : spoolDir_(std::move(spoolDir)),
      runId_(header.runId),
      thread_(startBlocked(this, &StoreWriter::work, std::move(target), std::move(header), std::move(begun))) {}

StoreWriter::~StoreWriter() { finish(); }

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

std::optional<std::string> StoreWriter::finish() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  return failure_;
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
  const auto failed = [&](std::string reason) {
    fail(std::move(reason));
    keepLocally(target, run);
  };
  const auto attempt = [&](const auto& write) {
    try {
      write();
    } catch (const std::exception& e) {
      failed(e.what());
    } catch (...) {
      failed("неизвестная ошибка");
    }
  };
  if (!store) attempt([&] {
      store = openStore(target, OpenMode::ReadWrite);
      store->beginRun(header);
    });
  for (;;) {
    Task task;
    bool failedBefore = false;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      failedBefore = failure_.has_value();
    }
    if (const auto* answer = std::get_if<AnswerRecord>(&task)) {
      run.answers.push_back(*answer);
      if (failedBefore) keepLocally(target, run);
      else attempt([&] { store->addAnswer(runId_, *answer); });
    } else {
      run.end = std::get<RunEnd>(task);
      if (failedBefore) keepLocally(target, run);
      else attempt([&] { store->endRun(runId_, *run.end); });
    }
  }
}

}  // namespace results
