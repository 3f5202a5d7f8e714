// make_fault_store STORE: a fresh store of the runs that once broke the
// report's page: a title with an unclosed right-to-left override, range texts
// with no break point, texts long enough to widen any page, long answer
// labels, 4,000 runs of one test (counts of three digits on 40 narrow bars, a
// run list longer than a print should be) and a flat spread over 0..100.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "results/store.h"

namespace {

std::string times(const std::string& piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

results::RunRecord runOf(int i) {
  results::RunRecord r;
  char id[40];
  std::snprintf(id, sizeof id, "%08x-0000-4000-8000-%012x", i, i);
  r.header.runId = id;
  r.header.startedAt = {(1798178703LL + i * 60) * 100, 180};
  r.header.login = i == 7 ? times("л", 300) : "pupil" + std::to_string(i % 30);
  r.header.respondent = i == 5 ? times("Щ", 2000) : "Ученик " + std::to_string(i % 30);
  r.header.host = "class1";
  r.header.libraryPath = "/nowhere/" + times("каталог", 60) + "/lib.bib";
  r.header.librarySha256 = std::string(64, 'f');
  r.header.testNumber = 1;
  r.header.testTitle = "Опрос \u202Eнаоборот";
  const int answer = 1 + i % 10;
  r.answers = {{1, 1, answer, "Ответ-с-очень-длинной-меткой-номер-" + std::to_string(answer), 120, true}};
  results::RunEnd end{{r.header.startedAt.unixCs + 3000, 180}, results::Ending::End, {}, {}, {}};
  const int first = i % 40, second = i % 101;
  end.totals = {{1, "Шкала с длинным названием " + times("о", 40), first}, {2, "Вторая", second}, {3, "", 0},
                {4, "", 0}, {5, "", 0}};
  end.ranges.push_back(first < 20 ? results::MatchedRange{1, 1, 0, 19, times("═", 76)}
                                  : results::MatchedRange{1, 2, 20, 39, times("Ж", 3000)});
  end.ranges.push_back({2, 1, 0, 100, "Любой"});
  r.end = end;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: make_fault_store STORE\n";
    return 2;
  }
  try {
    std::filesystem::remove(argv[1]);
    const auto store = results::openStore(argv[1], results::OpenMode::ReadWrite);
    std::vector<results::RunRecord> runs;
    for (int i = 0; i < 4000; ++i) runs.push_back(runOf(i));
    store->insertRuns(runs);
  } catch (const std::exception& e) {
    std::cerr << "make_fault_store: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
