#include "results/spool_delivery.h"

#include "results/spool.h"

namespace results {
namespace {

std::unique_ptr<ResultsThread> deliver(const std::optional<std::filesystem::path>& dir) {
  if (!dir) return nullptr;
  // What is not sent (the thread not started, or a failure on the way)
  // stays in the spool for the next start.
  return std::make_unique<ResultsThread>([d = *dir] { flushSpool(d, std::nullopt); });
}

}  // namespace

SpoolDelivery::SpoolDelivery(const std::optional<std::filesystem::path>& dir) : thread_(deliver(dir)) {}

SpoolDelivery::~SpoolDelivery() = default;

}  // namespace results
