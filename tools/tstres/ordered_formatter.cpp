#include "ordered_formatter.h"

#include <memory>

namespace tstres {
namespace {

// Runs per batch and batches in flight: enough to keep three cores busy and
// the memory held to a few thousand runs.
constexpr std::size_t batchRuns = 256;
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
  while (!pending_.empty()) writeOldest();
}

void OrderedFormatter::launch() {
  if (pending_.size() == batchesInFlight) writeOldest();
  auto runs = std::make_shared<std::vector<results::RunRecord>>(std::move(batch_));
  batch_.clear();
  batch_.reserve(batchRuns);
  pending_.push_back(std::async(std::launch::async, [runs, format = format_] {
    std::string text;
    for (const results::RunRecord& r : *runs) format(text, r);
    return text;
  }));
}

void OrderedFormatter::writeOldest() {
  const std::string text = pending_.front().get();
  pending_.pop_front();
  out_.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace tstres
