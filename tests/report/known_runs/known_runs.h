// Runs of the sample library's tests as the program would record them: each
// answer path walked on the test's own branches, the totals and matched
// ranges of a whole run from the program's own run (tstbib's takeTest), and
// the endings mixed: whole, ended by the time limit, interrupted, unfinished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "results/run_record.h"

namespace knownruns {

struct Library {
  std::string path;    // absolute
  std::string sha256;  // of its bytes
  std::vector<std::uint8_t> bytes;
};

Library readLibrary(const std::string& path);

// `count` runs drawn with `seed`, started over three weeks of December 2026.
std::vector<results::RunRecord> makeRuns(const Library& library, int count, std::uint32_t seed);

}  // namespace knownruns
