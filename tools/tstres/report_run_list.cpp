#include "report_run_list.h"

#include <algorithm>
#include <cstring>
#include <queue>
#include <stdexcept>
#include <string_view>

namespace tstres::report {
namespace {

using Entry = RunList::Entry;

// Newest first, ties by run id; equal rows keep the order they came in.
bool newer(const RunRow& a, const RunRow& b) {
  if (a.startedAt.unixCs != b.startedAt.unixCs) return a.startedAt.unixCs > b.startedAt.unixCs;
  return a.runId > b.runId;
}

void sortBlock(std::vector<Entry>& entries) {
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.test != b.test) return a.test < b.test;
    return newer(a.row, b.row);
  });
}

// A row's bytes in the scratch file: fixed-width numbers in this machine's
// order (the file never leaves the process), strings with their length.
template <typename T>
void put(std::string& out, T value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  out.append(bytes, sizeof(T));
}

void putText(std::string& out, const std::string& text) {
  put<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
  out += text;
}

void encode(std::string& out, const Entry& e) {
  const RunRow& r = e.row;
  put<std::int64_t>(out, r.startedAt.unixCs);
  put<std::int32_t>(out, r.startedAt.utcOffsetMinutes);
  put<std::int8_t>(out, r.ending ? static_cast<std::int8_t>(*r.ending) : std::int8_t{-1});
  put<std::int32_t>(out, r.randomCount);
  put<std::int32_t>(out, r.timeLimitS);
  put<std::uint8_t>(out, r.durationCs ? 1 : 0);
  put<double>(out, r.durationCs.value_or(0));
  for (const auto& t : e.totals) {
    put<std::uint8_t>(out, t ? 1 : 0);
    put<std::int32_t>(out, t.value_or(0));
  }
  for (const auto* text : {&r.runId, &r.respondent, &r.login, &r.recordedBy}) putText(out, *text);
}

// Reads one block's rows of one test in order, a buffer at a time.
class BlockCursor {
 public:
  BlockCursor(const files::ScratchFile& file, std::int64_t offset, std::size_t rows)
      : file_(file), offset_(offset), left_(rows) {}

  // The next row, or false at the end of the test's rows in this block.
  bool next(Entry& e) {
    if (left_ == 0) return false;
    --left_;
    RunRow& r = e.row;
    r.startedAt.unixCs = take<std::int64_t>();
    r.startedAt.utcOffsetMinutes = take<std::int32_t>();
    const auto ending = take<std::int8_t>();
    r.ending = ending < 0 ? std::nullopt : std::optional(static_cast<results::Ending>(ending));
    r.randomCount = take<std::int32_t>();
    r.timeLimitS = take<std::int32_t>();
    const bool timed = take<std::uint8_t>() != 0;
    const double duration = take<double>();
    r.durationCs = timed ? std::optional(duration) : std::nullopt;
    for (auto& t : e.totals) {
      const bool has = take<std::uint8_t>() != 0;
      const auto value = take<std::int32_t>();
      t = has ? std::optional<int>(value) : std::nullopt;
    }
    for (auto* text : {&r.runId, &r.respondent, &r.login, &r.recordedBy}) takeText(*text);
    return true;
  }

 private:
  void fill(char* into, std::size_t count) {
    while (count > 0) {
      if (at_ == buffer_.size()) {
        buffer_.resize(64 * 1024);
        buffer_.resize(file_.readAt(offset_, buffer_.data(), buffer_.size()));
        offset_ += static_cast<std::int64_t>(buffer_.size());
        at_ = 0;
        if (buffer_.empty()) throw std::runtime_error("the report's scratch file ends early");
      }
      const std::size_t n = std::min(count, buffer_.size() - at_);
      std::memcpy(into, buffer_.data() + at_, n);
      at_ += n;
      into += n;
      count -= n;
    }
  }
  template <typename T>
  T take() {
    T value;
    char bytes[sizeof(T)];
    fill(bytes, sizeof(T));
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }
  void takeText(std::string& text) {
    text.resize(take<std::uint32_t>());
    fill(text.data(), text.size());
  }

  const files::ScratchFile& file_;
  std::int64_t offset_;
  std::size_t left_;
  std::vector<char> buffer_;
  std::size_t at_ = 0;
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
  sortBlock(pending_);
  if (!file_) file_ = std::make_unique<files::ScratchFile>();
  auto& index = blocks_.emplace_back();
  std::string bytes;
  for (const Entry& e : pending_) {
    auto [at, fresh] = index.try_emplace(e.test, file_->size() + static_cast<std::int64_t>(bytes.size()), 0);
    ++at->second.second;
    encode(bytes, e);
    if (bytes.size() >= 1 << 20) {
      file_->append(bytes);
      bytes.clear();
    }
  }
  file_->append(bytes);
  pending_.clear();
  pending_.shrink_to_fit();
}

void RunList::seal() {
  if (blocks_.empty()) {
    sortBlock(pending_);
  } else if (!pending_.empty()) {
    spill();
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
    each(withTotals(heads[i].row, heads[i].totals, scales));
    if (cursors[i].next(heads[i])) queue.push(i);
  }
}

}  // namespace tstres::report
