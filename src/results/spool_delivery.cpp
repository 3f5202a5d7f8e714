#include "results/spool_delivery.h"

#include <exception>
#include <future>

#include "results/blocked_signals.h"
#include "results/spool.h"

namespace results {
namespace {

std::jthread deliver(const std::optional<std::filesystem::path>& dir, std::stop_token stop,
                     std::promise<void> done) {
  if (!dir) return {};
  const AllSignalsBlocked blocked;
  return std::jthread([d = *dir, stop, done = std::move(done)]() mutable {
    try {
      flushSpool(d, std::nullopt, stop);
    } catch (...) {
      // What is not sent stays in the spool for the next start.
    }
    done.set_value();
  });
}

}  // namespace

SpoolDelivery::SpoolDelivery(const std::optional<std::filesystem::path>& dir) {
  std::promise<void> done;
  done_ = done.get_future();
  thread_ = deliver(dir, stop_.get_token(), std::move(done));
}

SpoolDelivery::~SpoolDelivery() {
  if (!thread_.joinable()) return;
  if (std::uncaught_exceptions() > 0 || done_.wait_for(Patience) != std::future_status::ready) stop_.request_stop();
  thread_.join();
}

}  // namespace results
