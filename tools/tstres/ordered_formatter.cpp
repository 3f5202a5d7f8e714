#include "ordered_formatter.h"

namespace tstres {
namespace {

// Runs per batch and worker threads: enough to keep three cores busy, and
// the memory held to some sixty runs, within half as much again as CSV's
// (64 runs a batch held 1.7 times). The workers are started once: a thread
// of its own for each batch left its stack and allocation arena behind, and
// the memory grew with the runs.
constexpr std::size_t batchRuns = 16;
constexpr std::size_t workerCount = 3;

}  // namespace

OrderedFormatter::OrderedFormatter(std::ostream& out, Format format)
    : out_(out), format_(std::move(format)), workers_(workerCount) {
  batch_.reserve(batchRuns);
  threads_.reserve(workerCount);
  for (std::size_t i = 0; i < workerCount; ++i) threads_.emplace_back([this, i] { work(i); });
}

OrderedFormatter::~OrderedFormatter() {
  {
    const std::lock_guard lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void OrderedFormatter::add(const results::RunRecord& run) {
  batch_.push_back(run);
  if (batch_.size() == batchRuns) launch();
}

void OrderedFormatter::finish() {
  if (!batch_.empty()) launch();
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return written_ == launched_; });
  if (failure_) std::rethrow_exception(failure_);
}

void OrderedFormatter::launch() {
  std::unique_lock lock(mutex_);
  Worker& w = workers_[launched_ % workerCount];
  changed_.wait(lock, [&] { return !w.next && !w.busy; });
  w.next = Batch{std::move(batch_), launched_++};
  lock.unlock();
  changed_.notify_all();
  batch_.clear();
  batch_.reserve(batchRuns);
}

void OrderedFormatter::work(std::size_t index) {
  Worker& w = workers_[index];
  for (;;) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return w.next || closing_; });
    if (!w.next) return;
    Batch batch = std::move(*w.next);
    w.next.reset();
    w.busy = true;
    lock.unlock();
    formatAndWrite(std::move(batch));
  }
}

void OrderedFormatter::formatAndWrite(Batch batch) {
  std::string text;
  std::exception_ptr failed;
  try {
    for (const results::RunRecord& r : batch.runs) format_(text, r);
  } catch (...) {
    failed = std::current_exception();
  }
  batch.runs = {};
  std::unique_lock lock(mutex_);
  // The stream is written by one batch at a time, in order; a failed batch
  // before this one fails it too, so nothing after it is written.
  changed_.wait(lock, [&] { return written_ == batch.number; });
  if (!failure_ && failed) failure_ = failed;
  if (!failure_) {
    lock.unlock();
    try {
      out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    if (!failure_ && failed) failure_ = failed;
  }
  ++written_;
  workers_[batch.number % workerCount].busy = false;
  lock.unlock();
  changed_.notify_all();
}

}  // namespace tstres
