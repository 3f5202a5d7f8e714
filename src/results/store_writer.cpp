#include "results/store_writer.h"

#include <signal.h>

#include <exception>
#include <memory>

namespace results {
namespace {

// Every signal blocked while the writer's thread starts, so it inherits the
// mask: signals reach the program's own thread, where they are awaited, and
// a write past a file-size limit fails with EFBIG instead of ending the
// program.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t old_;
};

std::thread startBlocked(StoreWriter* writer, void (StoreWriter::*work)(std::string, RunHeader),
                         std::string target, RunHeader header) {
  const AllSignalsBlocked blocked;
  return std::thread(work, writer, std::move(target), std::move(header));
}

}  // namespace

StoreWriter::StoreWriter(std::string target, RunHeader header)
    : runId_(header.runId), thread_(startBlocked(this, &StoreWriter::work, std::move(target), std::move(header))) {}

StoreWriter::~StoreWriter() { finish(); }

void StoreWriter::addAnswer(AnswerRecord answer) {
  post([this, a = std::move(answer)](Store& store) { store.addAnswer(runId_, a); });
}

void StoreWriter::endRun(RunEnd end) {
  post([this, e = std::move(end)](Store& store) { store.endRun(runId_, e); });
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

void StoreWriter::work(std::string target, RunHeader header) {
  std::unique_ptr<Store> store;
  try {
    store = openStore(target, OpenMode::ReadWrite);
    store->beginRun(header);
  } catch (const std::exception& e) {
    fail(e.what());
  } catch (...) {
    fail("неизвестная ошибка");
  }
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return closing_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
      if (failure_) continue;  // after a failure the rest of the run is dropped
    }
    try {
      task(*store);
    } catch (const std::exception& e) {
      fail(e.what());
    } catch (...) {
      fail("неизвестная ошибка");
    }
  }
}

}  // namespace results
