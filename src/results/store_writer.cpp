#include "results/store_writer.h"

#include <cstring>
#include <exception>
#include <memory>
#include <new>

namespace results {
namespace {

std::string reasonOf(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e)) return "недостаточно памяти";
  return e.what();
}

std::string reasonOf(const std::exception_ptr& thrown) {
  try {
    std::rethrow_exception(thrown);
  } catch (const std::exception& e) {
    return reasonOf(e);
  } catch (...) {
    return "неизвестная ошибка";
  }
}

}  // namespace

StoreWriter::StoreWriter(std::string target, RunHeader header, std::optional<std::filesystem::path> spoolDir)
    : StoreWriter(std::move(target), std::move(header), nullptr, {}, std::move(spoolDir)) {}

StoreWriter::StoreWriter(std::string target, RunHeader header, std::unique_ptr<Store> begun,
                         std::stop_source stopsBegun, std::optional<std::filesystem::path> spoolDir)
    : stop_(std::move(stopsBegun)),
      spoolDir_(std::move(spoolDir)),
      runId_(header.runId),
      target_(std::move(target)),
      run_{std::move(header), {}, std::nullopt},
      begun_(std::move(begun)),
      thread_([this] { work(); }) {
  if (!thread_.started()) {
    failure_ = "не удаётся запустить поток записи: " + std::string(std::strerror(thread_.error()));
    keepLocally();
  }
}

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
    if (thread_.started()) {
      tasks_.push_back(std::move(task));
    }
  }
  if (!thread_.started()) {
    // No writer thread: the store has failed from the start.
    try {
      handle(std::move(task), nullptr, true);
      keepLocally();
    } catch (const std::exception&) {
      keptLocally_ = false;
    }
    return;
  }
  wake_.notify_one();
}

std::optional<std::string> StoreWriter::finish(const Pause& pause, std::chrono::milliseconds patience) {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_one();
  if (!thread_.started()) return failure_;
  constexpr int SliceMs = 50;
  const auto deadline = std::chrono::steady_clock::now() + patience;
  try {
    while (!doneWithin(SliceMs) && std::chrono::steady_clock::now() < deadline)
      if (pause) pause(SliceMs);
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

void StoreWriter::giveUpAndJoin() {
  if (!doneWithin(0)) stop_.request_stop();
  if (const std::exception_ptr thrown = thread_.join()) {
    fail(reasonOf(thrown));
    keepLocally();
  }
}

bool StoreWriter::hasFailed() {
  const std::lock_guard lock(mutex_);
  return failure_.has_value();
}

void StoreWriter::fail(std::string reason) {
  const std::lock_guard lock(mutex_);
  if (!failure_) failure_ = std::move(reason);
}

void StoreWriter::keepLocally() {
  try {
    if (!spoolDir_) throw StoreError("нет локального каталога");
    if (!spooled_) spooled_ = std::make_unique<SpoolEntry>(*spoolDir_, run_.header.runId);
    spooled_->keep({spoolTarget(target_), run_});
    keptLocally_ = true;
  } catch (const std::exception&) {
    // A later event may find the directory writable again; a run kept
    // earlier in its course stays kept (its file is whole), but its newer
    // events are not: say so.
    keptLocally_ = false;
  }
}

void StoreWriter::handle(Task task, Store* store, bool failedBefore) {
  if (auto* answer = std::get_if<AnswerRecord>(&task)) {
    run_.answers.push_back(std::move(*answer));
    if (!failedBefore) store->addAnswer(runId_, run_.answers.back());
  } else {
    run_.end = std::move(std::get<RunEnd>(task));
    if (!failedBefore) store->endRun(runId_, *run_.end);
  }
}

void StoreWriter::work() {
  // However the body ends, finish() learns it at once.
  struct Done {
    StoreWriter& w;
    ~Done() {
      const std::lock_guard lock(w.mutex_);
      w.done_ = true;
      w.doneCv_.notify_all();
    }
  } const done{*this};
  std::unique_ptr<Store> store = std::move(begun_);
  // A failure of the store, or of anything else here (memory running out):
  // the run goes to the spool from then on.
  const auto attempt = [&](const auto& step) {
    try {
      step();
    } catch (const std::exception& e) {
      fail(reasonOf(e));
      keepLocally();
    } catch (...) {
      fail("неизвестная ошибка");
      keepLocally();
    }
  };
  if (!store) attempt([&] {
    store = openStore(target_, OpenMode::ReadWrite, stop_.get_token());
    store->beginRun(run_.header);
  });
  for (;;) {
    std::deque<Task> batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      batch.swap(tasks_);
    }
    // Once the store has failed, the spool's file is replaced once for all
    // the events waiting, not once for each (each replacement is flushed to
    // the disk), so a writer given up on is done at once.
    const bool failedBefore = hasFailed();
    for (Task& task : batch) {
      const bool failed = hasFailed();
      attempt([&] { handle(std::move(task), store.get(), failed); });
    }
    if (failedBefore || hasFailed()) attempt([&] { keepLocally(); });
  }
}

}  // namespace results
