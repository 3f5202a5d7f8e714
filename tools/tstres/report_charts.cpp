/*
 * Builds the report's charts by joining SVG text: a histogram of a scale's totals with its bands
 * behind the bars, and a bar chart of a question's answers. Both draw in a fixed width with a
 * height worked out from their content, map figures to coordinates through a small linear
 * function, and take their axis steps from niceStep. Histogram bands are filled by reference to
 * the patterns of patternDefs, so the page must hold those too. Nothing is kept between calls.
 */
#include "report_charts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "report_text.h"

namespace tstres::report {
namespace {

// In viewBox units, which the browser scales to the page; every other length here is in the same
// units.
constexpr double Width = 1000;
// Must equal the number of band-N patterns in patternDefs, since band fills are picked modulo
// this.
constexpr int PatternCount = 4;
constexpr double CharWidth = 8.4;  // a generous width of one character at 14 px
constexpr double LabelCharWidth = 10;  // the widest letters (Ж, Щ, Ш) at 14 px
constexpr double CountCharWidth = 8.5;  // a digit at 13 px, with room

// One decimal is enough at this scale. The decimal sign follows the C locale's LC_NUMERIC, and SVG
// needs a dot.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// The smallest of 1, 2, 5, 10, 20, ... that spans `top` in at most `ticks` steps.
int niceStep(int top, int ticks) {
  // For top 23 and 5 ticks, 1 and 2 span only 5 and 10, while 5 spans 25, so the step is 5. The
  // product is taken in long long; with 5 ticks the search ends at 500,000,000 at the latest, so
  // scale stays within int.
  for (int scale = 1;; scale *= 10) {
    for (const int m : {1, 2, 5}) {
      if (static_cast<long long>(m) * scale * ticks >= top) return m * scale;
    }
  }
}

// UTF-8 characters, for estimating a label's width.
std::size_t characters(const std::string& s) {
  // Continuation bytes have the form 10xxxxxx; counting the others counts code points, so the two
  // bytes of "Ж" count once.
  return static_cast<std::size_t>(std::count_if(s.begin(), s.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The body is escaped but attrs goes in as it is, so it must be finished attribute text.
std::string text(double x, double y, const std::string& body, const std::string& attrs = "") {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\"" + (attrs.empty() ? "" : " " + attrs) + ">" +
         escapeHtml(body) + "</text>";
}

// A label ending at x, cut with "…" where it would run past the chart's
// left edge; the whole label is its tooltip.
std::string labelText(double x, double y, const std::string& label, double room) {
  // For an answer label, room is 216, so 21 characters fit.
  const auto fits = static_cast<std::size_t>(room / LabelCharWidth);
  std::string shown = label;
  if (characters(label) > fits) {
    std::size_t bytes = 0;
    // Keeps one character fewer than fits, leaving a place for the ellipsis: 20 and "…" when 21
    // fit. Each turn steps over a lead byte and its continuation bytes, so no character is cut in
    // half.
    for (std::size_t kept = 0; kept + 1 < fits && bytes < label.size(); ++kept) {
      ++bytes;
      while (bytes < label.size() && (static_cast<unsigned char>(label[bytes]) & 0xC0) == 0x80) ++bytes;
    }
    shown = label.substr(0, bytes) + "…";
  }
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" class=\"label\" text-anchor=\"end\"><title>" +
         escapeHtml(isolatedPlain(label)) + "</title>" + escapeHtml(isolatedPlain(shown)) + "</text>";
}

std::string line(double x1, double y1, double x2, double y2, const std::string& cls) {
  return "<line class=\"" + cls + "\" x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) +
         "\" y2=\"" + num(y2) + "\"/>";
}

// SVG does not allow a negative width or height, so both stop at 0. A bar is drawn 2 narrower than
// its bin, which would go below 0 with more than 460 bins.
std::string rect(double x, double y, double w, double h, const std::string& attrs) {
  return "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(std::max(0.0, w)) + "\" height=\"" +
         num(std::max(0.0, h)) + "\" " + attrs + "/>";
}

// Leaves the svg element open: the caller adds the content and the closing tag. The title and
// description are found through their ids, so id must be unique on the page.
std::string open(const std::string& id, double height, const std::string& title, const std::string& desc,
                 const std::string& cls) {
  return "<svg class=\"" + cls + "\" viewBox=\"0 0 " + num(Width) + " " + num(height) +
         "\" role=\"img\" aria-labelledby=\"" + id + "-title " + id + "-desc\" preserveAspectRatio=\"xMinYMin meet\">"
         "<title id=\"" + id + "-title\">" + escapeHtml(title) + "</title><desc id=\"" + id + "-desc\">" +
         escapeHtml(desc) + "</desc>";
}

std::string bandLabel(const Band& b) {
  return "№" + std::to_string(b.range) + " " + std::to_string(b.low) + "–" + std::to_string(b.high);
}

// Points into the ScaleFigures it was made from, which must outlive it.
struct PlacedBand {
  const Band* band;
  double x0, x1;         // the band on the axis
  double labelX;         // where its label starts (text-anchor start)
  int lane = 0;
};

// Lanes above the plot, each band in the first lane where it and its label
// overlap nothing already there.
std::vector<PlacedBand> placeBands(const ScaleFigures& s, double left, double plotW, int& lanes) {
  // Both axis ends are totals that can occur, hence the + 1: each total owns a column from x(t) to
  // x(t + 1).
  const double span = s.axisHigh - s.axisLow + 1;
  const auto x = [&](int t) { return left + (t - s.axisLow) * plotW / span; };
  std::vector<PlacedBand> placed;
  for (const Band& b : s.bands) {
    // A band is clipped to the axis, and one wholly outside it is left out.
    const int lo = std::max(b.low, s.axisLow), hi = std::min(b.high, s.axisHigh);
    if (lo > hi) continue;
    // The right edge is that of the last total's column, so adjoining bands meet. On an axis of 0
    // to 9, 920 wide from 64, band 0–4 ends at 524, where 5–9 starts.
    const double x0 = x(lo), x1 = x(hi + 1);
    const double labelW = static_cast<double>(characters(bandLabel(b))) * CharWidth + 8;
    double labelX = x0 + 4;
    // A label that would pass the plot's right edge is moved to end with its band, but not beyond
    // the plot's left edge.
    if (labelX + labelW > left + plotW) labelX = std::max(left, x1 - labelW);
    placed.push_back({&b, x0, x1, labelX});
  }
  // First fit needs the bands from left to right, because a lane remembers only where its last
  // band ended. A moved label can start before its band, so the leftmost of the two counts.
  std::stable_sort(placed.begin(), placed.end(), [](const PlacedBand& a, const PlacedBand& b) {
    return std::min(a.x0, a.labelX) < std::min(b.x0, b.labelX);
  });
  std::vector<double> laneEnd;
  for (PlacedBand& p : placed) {
    const double start = std::min(p.x0, p.labelX - 4);
    const double end = std::max(p.x1, p.labelX + static_cast<double>(characters(bandLabel(*p.band))) * CharWidth + 4);
    // A lane is free when its end is not past this start, so bands that only touch share one: 0–4
    // ending at 524 and 5–9 starting there both get lane 0.
    std::size_t lane = 0;
    while (lane < laneEnd.size() && laneEnd[lane] > start) ++lane;
    if (lane == laneEnd.size()) laneEnd.push_back(end);
    laneEnd[lane] = end;
    p.lane = static_cast<int>(lane);
  }
  lanes = static_cast<int>(laneEnd.size());
  return placed;
}

constexpr double HistogramLeft = 64, HistogramRight = 16;

// Every how many bars a count is written, so that no two counts touch.
int countSpacing(const ScaleFigures& s) {
  // Returns before the division by the number of bins.
  if (s.bins.empty()) return 1;
  const double binWidth = (Width - HistogramLeft - HistogramRight) / static_cast<double>(s.bins.size());
  std::size_t widest = 1;
  for (const HistogramBin& b : s.bins) widest = std::max(widest, std::to_string(b.runs).size());
  // With 100 bins a bin is 9.2 wide and a three-digit count needs 3 x 8.5 + 4 = 29.5, so every
  // fourth bar is given its count.
  return std::max(1, static_cast<int>(std::ceil((static_cast<double>(widest) * CountCharWidth + 4) / binWidth)));
}

// Bins without runs are left out to keep the description short; bands are listed even at 0.
std::string histogramDesc(const ScaleFigures& s) {
  std::string d = "Прохождений с итогами: " + std::to_string(s.runs) + ". ";
  for (const HistogramBin& b : s.bins) {
    if (b.runs == 0) continue;
    d += (b.low == b.high ? "итог " + std::to_string(b.low) : "итоги " + std::to_string(b.low) + "–" + std::to_string(b.high)) +
         ": " + std::to_string(b.runs) + "; ";
  }
  for (const Band& b : s.bands) {
    d += "диапазон " + bandLabel(b) + ": " + std::to_string(b.runs) + " прохожд.; ";
  }
  return d;
}

}  // namespace

// Asks the same function the drawing uses, so the page and the chart agree on when counts are
// thinned.
bool thinsCounts(const ScaleFigures& s) { return countSpacing(s) > 1; }

// The ids hold for the whole HTML page, which is why one copy serves all its histograms.
std::string patternDefs() {
  // Grey levels and line directions differ, so neighbouring bands differ in black and white.
  return "<svg class=\"defs\" width=\"0\" height=\"0\" aria-hidden=\"true\" focusable=\"false\"><defs>"
         "<pattern id=\"band-0\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
         "<rect width=\"8\" height=\"8\" fill=\"#f2f2f2\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" stroke=\"#8c8c8c\" stroke-width=\"3\"/></pattern>"
         "<pattern id=\"band-1\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(-45)\">"
         "<rect width=\"8\" height=\"8\" fill=\"#e0e0e0\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" stroke=\"#666\" stroke-width=\"2\"/></pattern>"
         "<pattern id=\"band-2\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">"
         "<rect width=\"8\" height=\"8\" fill=\"#fafafa\"/><circle cx=\"4\" cy=\"4\" r=\"1.6\" fill=\"#555\"/></pattern>"
         "<pattern id=\"band-3\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\">"
         "<rect width=\"8\" height=\"8\" fill=\"#d6d6d6\"/><line x1=\"0\" y1=\"4\" x2=\"8\" y2=\"4\" stroke=\"#777\" stroke-width=\"2\"/></pattern>"
         "</defs></svg>";
}

std::string histogramSvg(const ScaleFigures& s, const std::string& id) {
  const double left = HistogramLeft, right = HistogramRight, plotW = Width - left - right, laneH = 24, plotH = 220;
  int lanes = 0;
  const auto placed = placeBands(s, left, plotW, lanes);
  // The plot moves down by one row per lane: two lanes give a top of 8 + 48 + 18 = 74, a bottom of
  // 294 and a height of 346.
  const double plotTop = 8 + lanes * laneH + 18, plotBottom = plotTop + plotH, height = plotBottom + 52;
  const std::string title = "Распределение итогов по шкале " + std::to_string(s.scale) +
                            (s.name.empty() ? "" : " «" + isolatedPlain(s.name) + "»");
  std::string out = open(id, height, title, histogramDesc(s), "chart histogram");
  // Must come before the code below, which reads the first bin and divides by the bin width.
  if (s.bins.empty()) return out + text(left, plotTop + 20, "Нет итогов", "class=\"note\"") + "</svg>";

  const double span = s.axisHigh - s.axisLow + 1;
  const auto x = [&](double t) { return left + (t - s.axisLow) * plotW / span; };
  // Starting at 1 keeps yMax above 0 when every bin is empty, since y divides by it.
  int top = 1;
  for (const auto& b : s.bins) top = std::max(top, b.runs);
  const int step = niceStep(top, 5);
  // Rounds up to a whole step, so the highest bar stays inside the grid: 23 with step 5 gives 25.
  const int yMax = (top + step - 1) / step * step;
  const auto y = [&](double count) { return plotBottom - count * plotH / yMax; };

  // The bands: hatched over the whole plot, and labelled in their lanes.
  for (const PlacedBand& p : placed) {
    // Ranges count from 1, so range 1 takes band-0 and range 5 takes it again.
    const std::string fill = "fill=\"url(#band-" + std::to_string((p.band->range - 1) % PatternCount) + ")\"";
    out += "<g class=\"band\" data-range=\"" + std::to_string(p.band->range) + "\">";
    // SVG paints in document order, so the bands come before the grid and the bars to lie behind
    // them.
    out += rect(p.x0, plotTop, p.x1 - p.x0, plotH, fill + " class=\"band-area\"");
    const double ly = 8 + p.lane * laneH;
    out += rect(p.x0, ly, p.x1 - p.x0, laneH - 4, fill + " class=\"band-lane\"");
    out += text(p.labelX, ly + laneH - 10, bandLabel(*p.band), "class=\"band-label\"");
    out += "</g>";
  }
  // The count axis and its grid.
  for (int v = 0; v <= yMax; v += step) {
    out += line(left, y(v), left + plotW, y(v), v == 0 ? "axis" : "grid");
    out += text(left - 6, y(v) + 4, std::to_string(v), "class=\"tick\" text-anchor=\"end\"");
  }
  out += line(left, plotTop, left, plotBottom, "axis");
  out += text(16, plotTop + plotH / 2, "Прохождений",
              "class=\"axis-title\" text-anchor=\"middle\" transform=\"rotate(-90 16 " + num(plotTop + plotH / 2) + ")\"");
  // The bars, each with its count where the count fits beside its
  // neighbours' (thinned as the axis labels are; the table under the chart
  // holds every count).
  const double binW = x(s.bins.front().high + 1) - x(s.bins.front().low);
  const int countEvery = countSpacing(s);
  for (std::size_t i = 0; i < s.bins.size(); ++i) {
    const HistogramBin& b = s.bins[i];
    const double x0 = x(b.low), x1 = x(b.high + 1);
    out += "<g class=\"bin\" data-low=\"" + std::to_string(b.low) + "\" data-high=\"" + std::to_string(b.high) +
           "\" data-runs=\"" + std::to_string(b.runs) + "\">";
    // An empty bin keeps its group and data attributes but gets neither bar nor count.
    if (b.runs > 0) {
      out += rect(x0 + 1, y(b.runs), x1 - x0 - 2, plotBottom - y(b.runs), "class=\"bar\"");
      // Goes by the bin's place, not by the bars drawn, so written counts stay at least countEvery
      // bins apart.
      if (i % static_cast<std::size_t>(countEvery) == 0) {
        out += text((x0 + x1) / 2, y(b.runs) - 4, std::to_string(b.runs), "class=\"count\" text-anchor=\"middle\"");
      }
    }
    out += "</g>";
  }
  // The totals axis: one label per bar when bars are single totals, else at
  // the bins' edges; labels thinned so that they never touch.
  const bool single = s.bins.front().low == s.bins.front().high;
  std::size_t widest = std::to_string(s.axisHigh + 1).size();
  // Truncating and adding 1 always leaves some room. Two digits need 24.8: with bins 9.2 wide that
  // is 2 + 1 = 3, with bins 92 wide 0 + 1 = 1.
  const int every = std::max(1, static_cast<int>((static_cast<double>(widest) * CharWidth + 8) / binW) + 1);
  for (std::size_t i = 0; i < s.bins.size(); i += static_cast<std::size_t>(every)) {
    const HistogramBin& b = s.bins[i];
    // A single total is labelled under the middle of its bar; a wider bin at its left edge, where
    // its low total begins.
    const double tx = single ? (x(b.low) + x(b.low + 1)) / 2 : x(b.low);
    out += line(tx, plotBottom, tx, plotBottom + 5, "axis");
    out += text(tx, plotBottom + 20, std::to_string(b.low), "class=\"tick\" text-anchor=\"middle\"");
  }
  out += text(left + plotW / 2, plotBottom + 44, "Итог по шкале", "class=\"axis-title\" text-anchor=\"middle\"");
  return out + "</svg>";
}

// One row per choice, in the order given. Labels end at 220 and bars start at 232; the 150 on the
// right is room for the count and percentage after the longest bar.
std::string choicesSvg(const QuestionFigures& q, const std::string& id) {
  const double labelW = 220, left = labelW + 12, right = 150, rowH = 28, top = 6;
  const double plotW = Width - left - right;
  const double rows = static_cast<double>(q.choices.size());
  const double plotBottom = top + rows * rowH + 4, height = plotBottom + 48;
  // As in the histogram, at least 1, so that x never divides by 0.
  int most = 1;
  for (const auto& c : q.choices) most = std::max(most, c.count);
  const int step = niceStep(most, 5);
  const int xMax = (most + step - 1) / step * step;
  const auto x = [&](double count) { return left + count * plotW / xMax; };

  std::string desc = "Ответов: " + std::to_string(q.answers) + ". ";
  for (const auto& c : q.choices) {
    desc += std::to_string(c.answer) + (c.label.empty() ? "" : " «" + isolatedPlain(c.label) + "»") + ": " +
            std::to_string(c.count) + "; ";
  }
  std::string out = open(id, height, "Выбор ответов на вопрос " + std::to_string(q.question), desc, "chart choices");
  for (int v = 0; v <= xMax; v += step) {
    out += line(x(v), top, x(v), plotBottom, v == 0 ? "axis" : "grid");
    out += text(x(v), plotBottom + 18, std::to_string(v), "class=\"tick\" text-anchor=\"middle\"");
  }
  out += line(left, plotBottom, x(xMax), plotBottom, "axis");
  out += text(left + plotW / 2, plotBottom + 40, "Сколько раз выбран", "class=\"axis-title\" text-anchor=\"middle\"");
  double y = top + 4;
  for (const auto& c : q.choices) {
    // An answer without a label still gets a row, with a dash after its number.
    const std::string label = std::to_string(c.answer) + ". " + (c.label.empty() ? "—" : c.label);
    out += "<g class=\"choice\" data-answer=\"" + std::to_string(c.answer) + "\" data-count=\"" +
           std::to_string(c.count) + "\">";
    out += labelText(labelW, y + rowH / 2 + 1, label, labelW - 4);
    // A choice nobody made has no bar, but its "0" is still written at the axis.
    if (c.count > 0) out += rect(left, y + 3, x(c.count) - left, rowH - 8, "class=\"bar\"");
    out += text(x(c.count) + 6, y + rowH / 2 + 1,
                std::to_string(c.count) + " (" + percentText(c.count, q.answers) + ")", "class=\"count\"");
    out += "</g>";
    y += rowH;
  }
  return out + "</svg>";
}

}  // namespace tstres::report
