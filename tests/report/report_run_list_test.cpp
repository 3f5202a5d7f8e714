// The run list written out in sorted blocks and merged back gives the rows
// exactly as one stable sort in memory does.
#include "report_run_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tstres::report {
namespace {

struct Listed {
  std::size_t test;
  RunRow row;
  TotalsByScale totals;
};

std::vector<Listed> someRows() {
  std::vector<Listed> rows;
  for (int i = 0; i < 40; ++i) {
    RunRow r;
    // Few distinct start times and ids: ties across blocks, kept in the order added.
    r.runId = "run-" + std::to_string(i / 5 % 2);
    r.startedAt = {1'000'000 + (i * 37) % 3 * 100, 180};
    r.respondent = "respondent " + std::to_string(i);
    // Longer than the reader's buffer: a row read across refills.
    if (i == 13) r.respondent = std::string(70'000, 'x');
    r.login = i % 3 ? "login" : "";
    r.recordedBy = i % 4 ? "" : "teacher";
    if (i % 5) r.ending = static_cast<results::Ending>(i % 3);
    if (i % 2) r.durationCs = 12'345.0 + i;
    r.randomCount = i % 2;
    r.timeLimitS = i % 3 * 60;
    TotalsByScale totals;
    totals[0] = i;
    if (i % 2) totals[2] = -i;
    rows.push_back({static_cast<std::size_t>(i % 3), r, totals});
  }
  return rows;
}

std::string lineOf(const RunRow& r) {
    std::string line = r.runId + "|" + std::to_string(r.startedAt.unixCs) + "|" +
                       std::to_string(r.startedAt.utcOffsetMinutes) + "|" + r.respondent + "|" + r.login + "|" +
                       r.recordedBy + "|" + (r.ending ? std::to_string(static_cast<int>(*r.ending)) : "-") + "|" +
                       (r.durationCs ? std::to_string(*r.durationCs) : "-") + "|" + std::to_string(r.randomCount) +
                       "|" + std::to_string(r.timeLimitS);
    for (const auto& t : r.totals) line += "|" + (t ? std::to_string(*t) : "-");
    return line;
}

std::vector<std::string> listed(const RunList& list, std::size_t test) {
  std::vector<std::string> out;
  list.forEach(test, {3, 1}, [&out](const RunRow& r) { out.push_back(lineOf(r)); });
  return out;
}

// The order the page promises, by one stable sort of the rows as added.
std::vector<std::string> sorted(std::vector<Listed> rows, std::size_t test) {
  std::erase_if(rows, [test](const Listed& r) { return r.test != test; });
  std::stable_sort(rows.begin(), rows.end(), [](const Listed& a, const Listed& b) {
    if (a.row.startedAt.unixCs != b.row.startedAt.unixCs) return a.row.startedAt.unixCs > b.row.startedAt.unixCs;
    return a.row.runId > b.row.runId;
  });
  std::vector<std::string> out;
  for (auto& r : rows) {
    r.row.totals = {r.totals[2], r.totals[0]};
    out.push_back(lineOf(r.row));
  }
  return out;
}

// In memory; in blocks of three rows; and in blocks merged into one each
// time there are four (so merged blocks are merged again).
TEST(ReportRunList, BlocksOnDiskMergeBackAsOneSortInMemory) {
  RunList inMemory(1000), onDisk(3), merged(3, 4);
  for (auto* list : {&inMemory, &onDisk, &merged}) {
    for (const auto& r : someRows()) list->add(r.test, r.row, r.totals);
    list->seal();
  }
  for (std::size_t test = 0; test < 4; ++test) {
    const auto expected = sorted(someRows(), test);
    EXPECT_EQ(expected.size(), test < 3 ? 14u - (test == 0 ? 0 : 1) : 0u);
    EXPECT_EQ(listed(inMemory, test), expected) << "test " << test;
    EXPECT_EQ(listed(onDisk, test), expected) << "test " << test;
    EXPECT_EQ(listed(merged, test), expected) << "test " << test;
  }
}

}  // namespace
}  // namespace tstres::report
