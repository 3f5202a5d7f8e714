// The report's charts as inline SVG, drawn to scale, with axes, labels, a
// title and a description for readers that cannot see them, and in grey
// levels and hatching so that they read in black and white.
#pragma once

#include <string>

#include "report_figures.h"

namespace tstres::report {

// The hatch patterns the bands use, in an SVG of no size: once per page.
std::string patternDefs();

// A histogram of the scale's totals under its ranges, drawn as hatched
// bands over the plot and labelled in rows above it. id prefixes the ids
// of its title and description.
std::string histogramSvg(const ScaleFigures& scale, const std::string& id);

// Whether the histogram leaves some bars' counts unwritten (they would
// touch): the page then lists every bin's count beside it.
bool thinsCounts(const ScaleFigures& scale);

// One horizontal bar per answer: how often it was chosen.
std::string choicesSvg(const QuestionFigures& question, const std::string& id);

}  // namespace tstres::report
