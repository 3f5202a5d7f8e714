// The refresh of the teacher's screen: the store read on a thread of its
// own, about once a second, so the screen never waits on it. What each read
// brought waits here until the screen takes it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "results/results_thread.h"
#include "results/store.h"

namespace tstres::watch {

// What came since the screen last asked.
struct FeedNews {
  std::vector<results::RunRecord> changed;  // whole runs, as the store has them now
  bool reads = false;       // at least one read ended (well or not) since the last take
  bool connected = false;   // the last read ended well
  std::string reason;       // why it did not (UTF-8), from the store
};

class Feed {
 public:
  virtual ~Feed() = default;
  // Never waits for the store.
  virtual FeedNews take() = 0;
};

class StoreFeed final : public Feed {
 public:
  // Starts reading at once. The store is opened to read only; a failure
  // (a store that cannot be opened, a read that fails or runs past its
  // bound) drops the connection, and the next round opens it again.
  StoreFeed(std::string target, results::RunFilter filter, std::chrono::milliseconds period);
  // Stops the thread: a read in progress ends within its store's bound.
  ~StoreFeed() override;
  StoreFeed(const StoreFeed&) = delete;
  StoreFeed& operator=(const StoreFeed&) = delete;

  FeedNews take() override;

 private:
  void loop();
  void publish(std::vector<results::RunRecord> runs, bool connected, std::string reason);
  bool stopping();

  const std::string target_;
  const results::RunFilter filter_;
  const std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  FeedNews news_;
  results::ResultsThread thread_;  // last: it starts once everything it uses is made
};

}  // namespace tstres::watch
