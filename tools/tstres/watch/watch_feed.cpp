#include "watch/watch_feed.h"

#include <utility>

namespace tstres::watch {

// The results layer's thread: the asynchronous signals blocked (they reach
// the screen's thread, where the terminal waits for them), a fault of its
// own still the terminal's emergency restore's.
StoreFeed::StoreFeed(std::string target, results::RunFilter filter, std::chrono::milliseconds period)
    : target_(std::move(target)), filter_(std::move(filter)), period_(period), thread_([this] { loop(); }) {
  if (!thread_.started()) publish({}, false, "не удалось начать чтение базы");
}

StoreFeed::~StoreFeed() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  static_cast<void>(thread_.join());
}

FeedNews StoreFeed::take() {
  const std::lock_guard lock(mutex_);
  FeedNews out = std::move(news_);
  news_ = {};
  news_.connected = out.connected;
  news_.reason = out.reason;
  return out;
}

void StoreFeed::publish(std::vector<results::RunRecord> runs, bool connected, std::string reason) {
  const std::lock_guard lock(mutex_);
  for (auto& r : runs) news_.changed.push_back(std::move(r));
  news_.reads = true;
  news_.connected = connected;
  news_.reason = std::move(reason);
}

// Waits out the period; true when asked to stop meanwhile.
bool StoreFeed::stopping() {
  std::unique_lock lock(mutex_);
  return wake_.wait_for(lock, period_, [this] { return stop_; });
}

void StoreFeed::loop() {
  std::unique_ptr<results::Store> store;
  results::ChangeMark mark;
  do {
    // Whatever fails here is a store that did not answer: shown, and tried again.
    try {
      if (!store) {
        store = results::openStore(target_, results::OpenMode::ReadOnly);
        mark = {};
      }
      std::vector<results::RunRecord> runs;
      mark = store->forEachChangedRun(filter_, mark, [&](const results::RunRecord& r) { runs.push_back(r); },
                                      [](const results::BadRun&) {});
      publish(std::move(runs), true, "");
    } catch (const std::exception& e) {
      store.reset();
      publish({}, false, e.what());
    }
  } while (!stopping());
}

}  // namespace tstres::watch
