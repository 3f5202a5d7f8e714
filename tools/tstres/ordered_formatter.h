// Formats runs on a few worker threads while the store goes on reading, and
// writes their text in the order the runs came: an export of many runs is
// bound by the slower of reading and formatting, not by their sum. Each
// batch is written by its worker once the batch before it is written, so the
// reading thread only reads.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <vector>

#include "results/run_record.h"

namespace tstres {

class OrderedFormatter {
 public:
  // Appends one run's text; called on the worker threads, so it must touch
  // nothing but its arguments.
  using Format = std::function<void(std::string& text, const results::RunRecord& run)>;

  OrderedFormatter(std::ostream& out, Format format);
  // Waits for the workers; nothing after a failed batch is written.
  ~OrderedFormatter() = default;
  OrderedFormatter(const OrderedFormatter&) = delete;
  OrderedFormatter& operator=(const OrderedFormatter&) = delete;

  void add(const results::RunRecord& run);
  // Formats what is left and writes everything; rethrows a worker's failure.
  void finish();

 private:
  void launch();
  void waitOldest();

  std::ostream& out_;
  Format format_;
  std::vector<results::RunRecord> batch_;
  std::deque<std::shared_future<void>> pending_;  // oldest first; each written after the one before
};

}  // namespace tstres
