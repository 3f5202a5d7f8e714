// The report page: one self-contained HTML file (UTF-8, inline CSS and SVG,
// nothing fetched, no script) with a section per test.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "item_stats.h"
#include "report_figures.h"

namespace tstres::report {

struct PageContext {
  std::string store;        // as the user named it
  std::string filter;       // the filters in words; empty for all runs
  std::string selection;    // which attempts and endings counted, a sentence
  results::Timestamp made;  // when the report was made
};

// `measures` are the same runs' figures as a measure, a group per test.
// `runs` holds the tests' run lists (FigureBuilder::runList()).
void writePage(std::ostream& out, const std::vector<TestFigures>& tests, const RunList& runs,
               const std::vector<stats::TestStats>& measures, const PageContext& context);

}  // namespace tstres::report
