#include "report_run_list.h"

#include <algorithm>
#include <queue>
#include <set>
#include <stdexcept>
#include <string_view>

#include "scratch_records.h"

namespace tstres::report {
namespace {

using Entry = RunList::Entry;

// Newest first, ties by run id; equal rows keep the order they came in.
bool newer(const RunRow& a, const RunRow& b) {
  if (a.startedAt.unixCs != b.startedAt.unixCs) return a.startedAt.unixCs > b.startedAt.unixCs;
  return a.runId > b.runId;
}

// The order of a block's rows: by test, then newest first; equal rows as
// added. Indices are sorted, not the rows, so the sort needs no second copy.
std::vector<std::uint32_t> sortedOrder(const std::vector<Entry>& entries) {
  std::vector<std::uint32_t> order(entries.size());
  for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&entries](std::uint32_t i, std::uint32_t j) {
    const Entry& a = entries[i];
    const Entry& b = entries[j];
    if (a.test != b.test) return a.test < b.test;
    return newer(a.row, b.row);
  });
  return order;
}

void encode(std::string& out, const Entry& e) {
  const RunRow& r = e.row;
  putValue<std::int64_t>(out, r.startedAt.unixCs);
  putValue<std::int32_t>(out, r.startedAt.utcOffsetMinutes);
  putValue<std::int8_t>(out, r.ending ? static_cast<std::int8_t>(*r.ending) : std::int8_t{-1});
  putValue<std::int32_t>(out, r.randomCount);
  putValue<std::int32_t>(out, r.timeLimitS);
  putValue<std::uint8_t>(out, r.durationCs ? 1 : 0);
  putValue<double>(out, r.durationCs.value_or(0));
  for (const auto& t : e.totals) {
    putValue<std::uint8_t>(out, t ? 1 : 0);
    putValue<std::int32_t>(out, t.value_or(0));
  }
  for (const auto* text : {&r.runId, &r.respondent, &r.login, &r.recordedBy}) putText(out, *text);
}

// Reads one block's rows of one test in order.
class BlockCursor {
 public:
  BlockCursor(const files::ScratchFile& file, std::int64_t offset, std::size_t rows)
      : reader_(&file, offset), left_(rows) {}

  // The next row, or false at the end of the test's rows in this block.
  bool next(Entry& e) {
    if (left_ == 0) return false;
    --left_;
    RunRow& r = e.row;
    r.startedAt.unixCs = reader_.take<std::int64_t>();
    r.startedAt.utcOffsetMinutes = reader_.take<std::int32_t>();
    const auto ending = reader_.take<std::int8_t>();
    r.ending = ending < 0 ? std::nullopt : std::optional(static_cast<results::Ending>(ending));
    r.randomCount = reader_.take<std::int32_t>();
    r.timeLimitS = reader_.take<std::int32_t>();
    const bool timed = reader_.take<std::uint8_t>() != 0;
    const double duration = reader_.take<double>();
    r.durationCs = timed ? std::optional(duration) : std::nullopt;
    for (auto& t : e.totals) {
      const bool has = reader_.take<std::uint8_t>() != 0;
      const auto value = reader_.take<std::int32_t>();
      t = has ? std::optional<int>(value) : std::nullopt;
    }
    for (auto* text : {&r.runId, &r.respondent, &r.login, &r.recordedBy}) reader_.takeText(*text);
    return true;
  }

 private:
  ScratchReader reader_;
  std::size_t left_;
};

RunRow withTotals(RunRow row, const TotalsByScale& totals, const std::vector<int>& scales) {
  row.totals.clear();
  for (const int s : scales) row.totals.push_back(s >= 1 && s <= 5 ? totals[static_cast<std::size_t>(s - 1)] : std::nullopt);
  return row;
}

}  // namespace

void RunList::add(std::size_t test, RunRow row, const TotalsByScale& totals) {
  pending_.push_back({test, std::move(row), totals});
  if (pending_.size() >= blockRows_) spill();
}

void RunList::spill() {
  const auto order = sortedOrder(pending_);
  if (!file_) file_ = std::make_unique<files::ScratchFile>();
  blocks_.push_back(write(*file_, [&](const std::function<void(const Entry&)>& each) {
    for (const std::uint32_t i : order) each(pending_[i]);
  }));
  pending_.clear();
  pending_.shrink_to_fit();
  // A bounded number of blocks, so that the merge holds a bounded number of
  // rows and buffers: past it, every block is merged into one in a new file.
  if (blocks_.size() >= fanIn_) {
    auto merged = std::make_unique<files::ScratchFile>();
    std::set<std::size_t> tests;
    for (const auto& index : blocks_) {
      for (const auto& [test, at] : index) tests.insert(test);
    }
    auto index = write(*merged, [&](const std::function<void(const Entry&)>& each) {
      for (const std::size_t test : tests) merge(test, each);
    });
    file_ = std::move(merged);
    blocks_ = {std::move(index)};
  }
}

RunList::BlockIndex RunList::write(files::ScratchFile& file,
                                   const std::function<void(const std::function<void(const Entry&)>&)>& rows) {
  BlockIndex index;
  std::string bytes;
  rows([&](const Entry& e) {
    auto [at, fresh] = index.try_emplace(e.test, file.size() + static_cast<std::int64_t>(bytes.size()), 0);
    ++at->second.second;
    encode(bytes, e);
    if (bytes.size() >= 64 * 1024) {
      file.append(bytes);
      bytes.clear();
    }
  });
  file.append(bytes);
  return index;
}

void RunList::seal() {
  if (blocks_.empty()) {
    std::vector<Entry> sorted;
    for (const std::uint32_t i : sortedOrder(pending_)) sorted.push_back(std::move(pending_[i]));
    pending_ = std::move(sorted);
  } else if (!pending_.empty()) {
    spill();
  }
}

void RunList::merge(std::size_t test, const std::function<void(const Entry&)>& each) const {
  // A k-way merge of the blocks' rows of this test; on a tie the earlier
  // block first, as one stable sort of all the rows would have them.
  std::vector<BlockCursor> cursors;
  std::vector<Entry> heads;
  for (const auto& index : blocks_) {
    const auto at = index.find(test);
    if (at == index.end()) continue;
    cursors.emplace_back(*file_, at->second.first, at->second.second);
    heads.emplace_back();
  }
  const auto later = [&heads](std::size_t a, std::size_t b) {
    if (newer(heads[a].row, heads[b].row)) return false;
    if (newer(heads[b].row, heads[a].row)) return true;
    return a > b;
  };
  std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> queue(later);
  for (std::size_t i = 0; i < cursors.size(); ++i) {
    if (cursors[i].next(heads[i])) queue.push(i);
  }
  while (!queue.empty()) {
    const std::size_t i = queue.top();
    queue.pop();
    heads[i].test = test;
    each(heads[i]);
    if (cursors[i].next(heads[i])) queue.push(i);
  }
}

void RunList::forEach(std::size_t test, const std::vector<int>& scales,
                      const std::function<void(const RunRow&)>& each) const {
  if (blocks_.empty()) {
    for (const Entry& e : pending_) {
      if (e.test == test) each(withTotals(e.row, e.totals, scales));
    }
    return;
  }
  merge(test, [&](const Entry& e) { each(withTotals(e.row, e.totals, scales)); });
}

}  // namespace tstres::report
