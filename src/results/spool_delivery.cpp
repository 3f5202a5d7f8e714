#include "results/spool_delivery.h"

#include "results/blocked_signals.h"
#include "results/spool.h"

namespace results {
namespace {

std::thread deliver(const std::optional<std::filesystem::path>& dir) {
  if (!dir) return {};
  const AllSignalsBlocked blocked;
  return std::thread([d = *dir] {
    try {
      flushSpool(d, std::nullopt);
    } catch (...) {
      // What is not sent stays in the spool for the next start.
    }
  });
}

}  // namespace

SpoolDelivery::SpoolDelivery(const std::optional<std::filesystem::path>& dir) : thread_(deliver(dir)) {}

SpoolDelivery::~SpoolDelivery() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace results
