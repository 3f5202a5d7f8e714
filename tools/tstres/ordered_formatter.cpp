#include "ordered_formatter.h"

#include <memory>

namespace tstres {
namespace {

// Runs per batch and batches in flight: enough to keep three cores busy,
// and the memory held to a few hundred runs (about what CSV holds).
constexpr std::size_t batchRuns = 64;
constexpr std::size_t batchesInFlight = 3;

}  // namespace

OrderedFormatter::OrderedFormatter(std::ostream& out, Format format) : out_(out), format_(std::move(format)) {
  batch_.reserve(batchRuns);
}

void OrderedFormatter::add(const results::RunRecord& run) {
  batch_.push_back(run);
  if (batch_.size() == batchRuns) launch();
}

void OrderedFormatter::finish() {
  if (!batch_.empty()) launch();
  while (!pending_.empty()) waitOldest();
}

void OrderedFormatter::launch() {
  if (pending_.size() == batchesInFlight) waitOldest();
  auto runs = std::make_shared<std::vector<results::RunRecord>>(std::move(batch_));
  batch_.clear();
  batch_.reserve(batchRuns);
  const std::shared_future<void> previous = pending_.empty() ? std::shared_future<void>() : pending_.back();
  // The task's state lives as long as its future, and the next batch holds
  // that future: what the task holds is taken into its call and let go
  // there, or every batch (its runs, its format) would be kept to the end.
  pending_.push_back(std::async(std::launch::async, [runs, previous, format = format_, &out = out_]() mutable {
    const auto mine = std::move(runs);
    const auto before = std::move(previous);
    const Format formatOne = std::move(format);
    std::string text;
    for (const results::RunRecord& r : *mine) formatOne(text, r);
    // The stream is written by one batch at a time, in order; a failed
    // batch before this one fails it too, so nothing after it is written.
    if (before.valid()) before.get();
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
  }).share());
}

void OrderedFormatter::waitOldest() {
  const std::shared_future<void> oldest = pending_.front();
  pending_.pop_front();
  oldest.get();
}

}  // namespace tstres
