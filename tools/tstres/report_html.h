// The report page: one self-contained HTML file (UTF-8, inline CSS and SVG,
// nothing fetched, no script) with a section per test.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "report_figures.h"

namespace tstres::report {

struct PageContext {
  std::string store;        // as the user named it
  std::string filter;       // the filters in words; empty for all runs
  results::Timestamp made;  // when the report was made
};

void writePage(std::ostream& out, const std::vector<TestFigures>& tests, const PageContext& context);

}  // namespace tstres::report
