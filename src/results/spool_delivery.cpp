#include "results/spool_delivery.h"

#include <exception>

#include "results/spool.h"

namespace results {
namespace {

std::unique_ptr<ResultsThread> deliver(const std::optional<std::filesystem::path>& dir, std::stop_token stop,
                                       std::shared_ptr<std::promise<void>> done) {
  if (!dir) return nullptr;
  // What is not sent (the thread not started, a failure on the way, a stop
  // at the program's end) stays in the spool for the next start.
  return std::make_unique<ResultsThread>([d = *dir, stop, done] {
    struct Ended {
      std::promise<void>& promise;
      ~Ended() { promise.set_value(); }
    } const ended{*done};
    flushSpool(d, std::nullopt, stop);
  });
}

}  // namespace

SpoolDelivery::SpoolDelivery(const std::optional<std::filesystem::path>& dir) {
  auto done = std::make_shared<std::promise<void>>();
  done_ = done->get_future();
  thread_ = deliver(dir, stop_.get_token(), done);
}

SpoolDelivery::~SpoolDelivery() {
  if (!thread_ || !thread_->started()) return;
  if (std::uncaught_exceptions() > 0 || done_.wait_for(Patience) != std::future_status::ready) stop_.request_stop();
  static_cast<void>(thread_->join());
}

}  // namespace results
