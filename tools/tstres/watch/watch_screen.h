// The teacher's screen: one line per run with the counts above, a run's
// answers on Enter, the keys on F1; it redraws from the board between keys
// and never waits on the store (the feed does that).
#pragma once

#include <cstdint>
#include <functional>

#include "kit/kit.h"
#include "results/run_record.h"
#include "watch/watch_board.h"
#include "watch/watch_feed.h"

namespace tstres::watch {

struct WatchSetup {
  std::string title;                  // what is watched, for the frame (UTF-8)
  std::int64_t stuckAfterCs = 12000;  // quiet this long in progress: highlighted
  int refreshMs = 250;                // the longest a key wait lasts before a redraw
};

// Runs until Alt+X. `now` is the wall clock (local, with its offset).
void runWatch(kit::Kit& kit, Feed& feed, const WatchSetup& setup, const std::function<results::Timestamp()>& now);

}  // namespace tstres::watch
