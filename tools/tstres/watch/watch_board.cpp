/*
 * Keeps the last known record of each run, keyed by run id, and works out figures from those
 * records on demand. update() replaces a record whole, while counts() and lines() walk the map
 * afresh on each call, so no derived figure can go stale. lines() first turns each record into a
 * RunLine for the given moment and then sorts, since the order by state needs the stuck flag
 * worked out there.
 */
#include "watch/watch_board.h"

#include <algorithm>
#include <tuple>

namespace tstres::watch {

Order nextOrder(Order o) {
  switch (o) {
    case Order::ByName: return Order::ByStart;
    case Order::ByStart: return Order::ByState;
    case Order::ByState: return Order::ByName;
  }
  return Order::ByName;
}

void Board::update(const results::RunRecord& run) { runs_[run.header.runId] = run; }

// The pointer leads into the map, so a later update() of the same run changes what it points at.
const results::RunRecord* Board::find(const std::string& runId) const {
  const auto it = runs_.find(runId);
  return it == runs_.end() ? nullptr : &it->second;
}

Counts Board::counts() const {
  Counts c;
  for (const auto& [id, run] : runs_) {
    ++c.started;
    if (!run.end)
      ++c.inProgress;
    else if (run.end->ending == results::Ending::Interrupted)
      ++c.interrupted;
    else
      ++c.done;
  }
  return c;
}

RunLine Board::lineOf(const results::RunRecord& run, std::int64_t nowCs) const {
  const results::RunHeader& h = run.header;
  RunLine line;
  line.runId = h.runId;
  line.name = h.respondent.empty() ? h.login : h.respondent;
  line.test = h.testTitle;
  line.started = h.startedAt;
  line.answers = static_cast<int>(run.answers.size());
  if (!run.answers.empty()) line.question = run.answers.back().question;
  if (run.end) {
    line.ending = run.end->ending;
    line.elapsedCs = run.end->endedAt.unixCs - h.startedAt.unixCs;
    return line;
  }
  // A watcher's clock a little behind a writer's must not show negative times.
  line.elapsedCs = std::max<std::int64_t>(0, nowCs - h.startedAt.unixCs);
  // A 60 s limit with 4500 elapsed leaves 6000 - 4500 = 1500; past the limit it stays at 0.
  if (h.timeLimitS > 0) line.leftCs = std::max<std::int64_t>(0, std::int64_t{h.timeLimitS} * 100 - line.elapsedCs);
  // An answer's elapsedCs counts from the run's start, so before the first answer the quiet time
  // is the whole time elapsed.
  const std::int64_t lastCs = run.answers.empty() ? 0 : run.answers.back().elapsedCs;
  line.quietCs = std::max<std::int64_t>(0, line.elapsedCs - lastCs);
  line.stuck = *line.quietCs > stuckAfterCs_;
  return line;
}

namespace {

// In progress first (the stuck ones at the top), then the done, then the interrupted.
int stateRank(const RunLine& l) {
  if (!l.ending) return l.stuck ? 0 : 1;
  return *l.ending == results::Ending::Interrupted ? 3 : 2;
}

}  // namespace

std::vector<RunLine> Board::lines(Order order, std::int64_t nowCs) const {
  std::vector<RunLine> out;
  out.reserve(runs_.size());
  for (const auto& [id, run] : runs_) out.push_back(lineOf(run, nowCs));
  // The branches must give one tuple type, so an order that ignores a field puts a constant there.
  // The run id comes last and is unique in the map, which leaves no ties.
  const auto key = [order](const RunLine& l) {
    switch (order) {
      case Order::ByName: return std::make_tuple(0, l.name, l.started.unixCs, l.runId);
      case Order::ByStart: return std::make_tuple(0, std::string(), l.started.unixCs, l.runId);
      case Order::ByState: return std::make_tuple(stateRank(l), l.name, l.started.unixCs, l.runId);
    }
    return std::make_tuple(0, std::string(), std::int64_t{0}, l.runId);
  };
  std::stable_sort(out.begin(), out.end(), [&](const RunLine& a, const RunLine& b) { return key(a) < key(b); });
  return out;
}

}  // namespace tstres::watch
