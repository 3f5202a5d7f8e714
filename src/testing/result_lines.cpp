#include "testing/result_lines.h"

#include <algorithm>

#include "kit/cp866.h"
#include "kit/strings.h"

namespace testrun {
namespace {

using namespace kit::literals;

constexpr kit::Byte LineBreak = 13;

// Appends lines and characters within the result's limits: characters past
// the line width and lines past the line count are dropped.
class ResultWriter {
 public:
  explicit ResultWriter(ResultLines& lines) : lines_(lines) { lines_.clear(); }

  void startLine(const kit::Text& text = {}) {
    if (lines_.size() < MaxResultLines) {
      lines_.push_back(text);
      open_ = true;
    } else {
      open_ = false;
    }
  }
  void append(char c) {
    if (open_ && lines_.back().size() < ResultLineWidth) lines_.back().push_back(c);
  }

 private:
  ResultLines& lines_;
  bool open_ = false;
};

kit::Text centred(const kit::Text& text) {
  return kit::centre(text.substr(0, ResultLineWidth), static_cast<int>(ResultLineWidth));
}

void addRangeText(ResultWriter& out, const kit::Text& text) {
  out.startLine();
  for (char c : text) {
    if (static_cast<kit::Byte>(c) == LineBreak) {
      out.startLine();
    } else {
      out.append(c);
    }
  }
  out.startLine();
}

void addScale(ResultWriter& out, const library::ScaleRecord& scale, std::uint16_t total) {
  out.startLine(centred(scale.name));
  const std::size_t count = std::min<std::size_t>(scale.rangeCount, library::MaxRanges);
  for (std::size_t l = 0; l < count; ++l) {
    if (scale.ranges[l].contains(total)) addRangeText(out, scale.ranges[l].text);
  }
}

}  // namespace

void BuildResultLines(const library::TestStructure& test, ResultLines& lines) {
  ResultWriter out(lines);
  out.startLine(centred("ВНИМАНИЕ! РЕЗУЛЬТАТ!"_866));
  out.startLine(centred(test.testTitle));
  for (std::size_t s = 0; s < library::ScaleCount; ++s) {
    // Scale 1 always takes part; the others only when they have a name.
    if (s == 0 || !test.scales[s].name.empty()) addScale(out, test.scales[s], test.scaleTotals[s]);
  }
}

}  // namespace testrun
