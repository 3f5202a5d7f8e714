// Formats runs on a few worker threads while the store goes on reading, and
// writes their text in the order the runs came: an export of many runs is
// bound by the slower of reading and formatting, not by their sum. Each
// batch is written by its worker once the batch before it is written, so the
// reading thread only reads.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "results/run_record.h"

namespace tstres {

class OrderedFormatter {
 public:
  // Appends one run's text; called on the worker threads, so it must touch
  // nothing but its arguments.
  using Format = std::function<void(std::string& text, const results::RunRecord& run)>;

  OrderedFormatter(std::ostream& out, Format format);
  // Lets the workers end the batches they hold, then joins them; nothing
  // after a failed batch is written.
  ~OrderedFormatter();
  OrderedFormatter(const OrderedFormatter&) = delete;
  OrderedFormatter& operator=(const OrderedFormatter&) = delete;

  void add(const results::RunRecord& run);
  // Formats what is left and writes everything; rethrows a worker's failure.
  void finish();

 private:
  struct Batch {
    std::vector<results::RunRecord> runs;
    std::uint64_t number = 0;
  };
  // A worker's mailbox: batch n goes to worker n % workers, once that
  // worker's batch before it is written.
  struct Worker {
    std::optional<Batch> next;
    bool busy = false;
  };

  void launch();
  void work(std::size_t index);
  // Formats the batch and writes it in its turn (not after a failed one).
  void formatAndWrite(Batch batch);

  std::ostream& out_;
  const Format format_;
  std::vector<results::RunRecord> batch_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Worker> workers_;
  std::uint64_t launched_ = 0, written_ = 0;
  std::exception_ptr failure_;
  bool closing_ = false;
  std::vector<std::thread> threads_;  // last: started once the rest is there
};

}  // namespace tstres
