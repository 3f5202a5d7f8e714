// At the program's start the spool is sent on a thread of its own, so a
// server that does not answer never delays the screen. At its end the
// program gives the delivery a bounded time (a write's own bound), then
// stops it: what is not sent stays for the next start.
#pragma once

#include <chrono>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <stop_token>

#include "results/results_thread.h"

namespace results {

class SpoolDelivery {
 public:
  static constexpr std::chrono::milliseconds Patience{5000};

  explicit SpoolDelivery(const std::optional<std::filesystem::path>& dir);
  // Waits at most Patience, none while an exception unwinds (an end request).
  ~SpoolDelivery();
  SpoolDelivery(const SpoolDelivery&) = delete;
  SpoolDelivery& operator=(const SpoolDelivery&) = delete;

 private:
  std::stop_source stop_;
  std::future<void> done_;                 // ready once the delivery has ended
  std::unique_ptr<ResultsThread> thread_;  // none without a spool
};

}  // namespace results
