// At the program's start the spool is sent on a thread of its own, so a
// server that does not answer never delays the screen; the program waits
// for it at its end (each target's connection is bounded by its timeout).
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "results/results_thread.h"

namespace results {

class SpoolDelivery {
 public:
  explicit SpoolDelivery(const std::optional<std::filesystem::path>& dir);
  ~SpoolDelivery();
  SpoolDelivery(const SpoolDelivery&) = delete;
  SpoolDelivery& operator=(const SpoolDelivery&) = delete;

 private:
  std::unique_ptr<ResultsThread> thread_;  // none without a spool
};

}  // namespace results
