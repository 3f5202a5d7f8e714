// Runs as a store would hand them back: one whole, one interrupted, one that
// never ended, with texts that trouble CSV and JSON.
#pragma once

#include <string>

#include "results/run_record.h"

namespace tstres {

// Builds run records in memory: the whole run is the base, and the other two are copies of it with
// their own id, respondent and end. Times go through moscow, which turns seconds into centiseconds
// and sets an offset of 180 minutes, so 1798178703 with 27 gives 179817870327. The three runs
// share one start time, so a test that needs them in order of time has to shift them.
inline results::Timestamp moscow(std::int64_t unixSeconds, int cs = 0) {
  return {unixSeconds * 100 + cs, 180};
}

// 2026-12-25T09:05:03.27+03:00
constexpr std::int64_t christmasMorning = 1798178703;

inline results::RunRecord wholeRun() {
  results::RunRecord r;
  r.header = {"0f3c2a9e-1b7d-4c55-9a61-3e8f0d2b7c14", moscow(christmasMorning, 27), "Иванова \"Аня\", 7;Б",
              "ivanova", "class1", "/dev/pts/3", "1.0", "/srv/tst/tst.bib", std::string(64, 'a'), 2,
              "Тест: \"Утро\",\nвторая строка; конец", false, 0, 600};
  r.answers = {{1, 1, 2, "Нет", 325, true}, {2, 3, 1, "Да, \"конечно\"", 1210, true}};
  results::RunEnd end;
  // 83 s on, and 54 against 27 centiseconds: the run lasts 83.27 s.
  end.endedAt = moscow(christmasMorning + 83, 54);
  end.ending = results::Ending::End;
  for (int s = 1; s <= 5; ++s) end.totals.push_back({s, "Шкала " + std::to_string(s), s == 1 ? 12 : 0});
  end.ranges = {{1, 2, 10, 20, "Вы бодры;\r\nи \"веселы\""}, {3, 1, 0, 0, "Ничего"}};
  end.resultLines = {"  Результат:  ", "", "Вы бодры"};
  r.end = end;
  return r;
}

inline results::RunRecord interruptedRun() {
  results::RunRecord r = wholeRun();
  r.header.runId = "7d1e0c44-0000-4000-8000-00000000000a";
  r.header.respondent = "=HYPERLINK(\"x\")";
  r.answers.resize(1);
  // Five seconds on at centisecond 0, against a start at 27: 4.73 s.
  r.end = results::RunEnd{moscow(christmasMorning + 5), results::Ending::Interrupted, {}, {}, {}};
  return r;
}

inline results::RunRecord unfinishedRun() {
  results::RunRecord r = wholeRun();
  r.header.runId = "a0000000-0000-4000-8000-000000000001";
  r.header.respondent = "";
  r.end.reset();
  return r;
}

}  // namespace tstres
