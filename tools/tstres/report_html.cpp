/*
 * Writes the finished figures as one self-contained HTML page in Russian, straight to a stream.
 * writePage() builds a short-lived Page, whose write() puts out the head, a header with the
 * contents, one section per test and a footer on method. Within a test come the summary, the
 * scales, the questions, the statistics and norms if a measure exists for the same group, and then
 * the runs, pulled from the run list row by row. Element ids are built from the test's position,
 * and the contents and the sections must build them alike. Many elements repeat their figures in
 * data attributes as plain numbers beside the formatted text.
 */
#include "report_html.h"

#include <algorithm>

#include "report_charts.h"
#include "report_stats_html.h"
#include "report_text.h"

namespace tstres::report {
namespace {

// Screen: a readable column up to 1200 px. Print: A4 with margins, a test
// per page, figures and table rows never split, the contents left out.
const char* const style = R"(
*{box-sizing:border-box}
body{font:15px/1.45 "DejaVu Sans","Liberation Sans",Arial,sans-serif;color:#111;background:#fff;margin:0;padding:16px 24px;overflow-wrap:anywhere}
main,header,footer{max-width:1200px;margin:0 auto}
h1{font-size:26px;margin:8px 0}
h2{font-size:22px;margin:32px 0 8px;padding-top:8px;border-top:3px solid #111}
h3{font-size:18px;margin:24px 0 8px}
p.meta,p.note{color:#333;margin:4px 0}
nav ul{margin:4px 0 16px;padding-left:20px}
table{border-collapse:collapse;margin:8px 0}
caption{text-align:left;padding:2px 0}
th,td{border:1px solid #888;padding:3px 8px;text-align:left;vertical-align:top}
th{overflow-wrap:normal;word-break:normal;hyphens:manual}
th{background:#e8e8e8}
td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}
td.text{white-space:pre-line;max-width:560px;overflow-wrap:anywhere}
table.scale-stats,table.item-stats{table-layout:fixed;width:100%}
table.bins th{white-space:nowrap}
table.item-stats th,table.item-stats td{font-size:13px}
.qtext{white-space:pre-line;display:block}
.item-figures{display:block;font-weight:normal}
small.pr{color:#444}
figure{margin:8px 0 16px;break-inside:avoid}
figcaption{font-weight:bold;margin-bottom:4px}
svg.chart{display:block;width:100%;max-width:1000px;height:auto}
svg.defs{position:absolute}
svg text{font-family:"DejaVu Sans","Liberation Sans",Arial,sans-serif;font-size:14px;fill:#111}
svg .tick{font-size:13px}
svg .axis-title{font-size:14px;font-style:italic}
svg .axis{stroke:#111;stroke-width:1.2}
svg .grid{stroke:#bbb;stroke-width:.6;stroke-dasharray:3 3}
svg .bar{fill:#4a4a4a;stroke:#000;stroke-width:.8}
svg .band-area{opacity:.55;stroke:#555;stroke-width:.8;stroke-dasharray:4 2}
svg .band-lane{stroke:#222;stroke-width:.8}
svg .band-label{font-weight:bold;paint-order:stroke;stroke:#fff;stroke-width:3px;stroke-linejoin:round}
svg .count{font-size:13px}
svg .label{font-size:14px}
table.runs{table-layout:fixed;width:100%;margin:0;border-top:0}
table.runs td{font-size:13px;padding:2px 6px}
table.runs td{overflow-wrap:anywhere}
table.runs th{font-size:13px}
div.chunk{content-visibility:auto;contain-intrinsic-size:auto 4800px}
p.print-only{display:none}
.durations b{font-variant-numeric:tabular-nums}
footer{margin-top:40px;border-top:1px solid #888;font-size:13px;color:#333}
@page{size:A4;margin:14mm 12mm}
@media print{
  body{padding:0;font-size:11pt}
  nav{display:none}
  section.test{break-before:page}
  section.test:first-of-type{break-before:auto}
  h2,h3{break-after:avoid}
  tr{break-inside:avoid}
  thead{display:table-header-group}
  div.chunk{content-visibility:visible}
  div.chunk.screen-only{display:none}
  p.print-only{display:block}
  table.runs th,table.runs td{font-size:8pt;padding:1px 3px;line-height:1.25}
  table.runs th{font-size:7.5pt}
  table.scale-stats th,table.scale-stats td,table.item-stats th,table.item-stats td{font-size:8pt;padding:1px 3px}
  table.scale-stats th{font-size:7.5pt}
  table.bins th,table.bins td{font-size:7.5pt;padding:1px 2px}
  td.text{max-width:none}
  svg.chart{max-width:100%}
}
)";

// A row without an ending belongs to a run that has no end record, which is a different case from
// one that was interrupted.
std::string endingText(const RunRow& r) {
  if (!r.ending) return "не закончен";
  switch (*r.ending) {
    case results::Ending::End: return "завершён";
    case results::Ending::TimeLimit: return "по времени";
    case results::Ending::Interrupted: return "прерван";
  }
  // Reached only by a value none of the cases names; the cell then stays empty.
  return "";
}

// Returns plain text with the name unescaped, so the caller has to escape it before it goes into
// the page.
std::string scaleTitle(const ScaleFigures& s) {
  return "Шкала " + std::to_string(s.scale) + (s.name.empty() ? "" : ": " + s.name);
}

// A random run's question count and the time limit, as the run list shows them.
std::string conditionsText(const RunRow& r) {
  // A count of 0 stands for a run of the whole test: 30 gives "30 случ.", 0 gives "все".
  std::string text = r.randomCount ? std::to_string(r.randomCount) + " случ." : "все";
  // The limit is kept in seconds while durationText() is given centiseconds everywhere else here,
  // hence the factor: 600 becomes 60000. A limit of 0 adds nothing.
  if (r.timeLimitS) text += ", " + durationText(r.timeLimitS * 100.0);
  return text;
}

// Null when the group has no measure or the measure lacks this scale, so a caller must test the
// result before using it. The first entry with the scale number decides.
const stats::NormRow* normOf(const stats::TestStats* measure, int scale, int total) {
  if (!measure) return nullptr;
  for (const auto& s : measure->scales) {
    if (s.scale == scale) return stats::normRowOf(s.norms, total);
  }
  return nullptr;
}

// An empty result covers both a test without a measure and a question the measure does not hold;
// questions() then leaves the paragraph out.
std::optional<std::string> questionText(const stats::TestStats* measure, int question) {
  if (!measure) return std::nullopt;
  for (const auto& q : measure->questions) {
    if (q.question == question) return q.text;
  }
  return std::nullopt;
}

// Holds references and no copies, so the stream, the run list, the measures and the context must
// outlive it. Each private method writes complete elements, which lets write() and test() simply
// call them in page order.
class Page {
 public:
  Page(std::ostream& out, const RunList& runs, const std::vector<stats::TestStats>& measures,
       const PageContext& context)
      : out_(out), runs_(runs), measures_(measures), context_(context) {}

  void write(const std::vector<TestFigures>& tests) {
    // The policy allows inline styles and nothing else, which covers both the style element and
    // the width attributes of the run list's columns. A script, an image file or a web font added
    // to the page would be blocked until the policy changes too.
    out_ << "<!DOCTYPE html>\n<html lang=\"ru\"><head><meta charset=\"utf-8\">"
            // Nothing may be fetched: a page that tried would say so in the console.
            "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
            "<title>Результаты тестирования</title><style>"
         << style << "</style></head>\n<body>" << patternDefs() << "\n";
    header(tests);
    out_ << "<main>\n";
    // Ids count from 1 in the order of `tests`: the first is test-1. header() builds its links
    // with the same formula over the same vector, so a change to one needs the other.
    for (std::size_t i = 0; i < tests.size(); ++i) test(tests[i], "test-" + std::to_string(i + 1));
    out_ << "</main>\n";
    footer();
    out_ << "</body></html>\n";
  }

 private:
  void header(const std::vector<TestFigures>& tests) {
    // Adds up the groups' own counts. Each run belongs to exactly one group, so none is counted
    // twice.
    int runs = 0;
    for (const auto& t : tests) runs += t.runs;
    // Free text from the store goes through isolated() or escapeHtml() before it reaches the page;
    // attribute values take escapeHtml(), and isolated() is used in element content only.
    out_ << "<header id=\"top\"><h1>Результаты тестирования</h1>"
         << "<p class=\"meta\">База: <b>" << isolated(context_.store) << "</b>. "
         << (context_.filter.empty() ? "Все прохождения." : "Отбор: " + isolated(context_.filter) + ".") << " "
         << escapeHtml(context_.selection)
         << " Составлен " << dateTimeText(context_.made) << " (UTC" << offsetText(context_.made.utcOffsetMinutes)
         << ").</p><p class=\"meta\" id=\"totals\" data-runs=\"" << runs << "\" data-tests=\"" << tests.size()
         << "\">Прохождений: " << runs << ", тестов: " << tests.size() << ".</p>\n";
    // This path closes the header element itself and skips the contents. The main element that
    // write() puts out next is then empty, and the footer still follows.
    if (tests.empty()) {
      out_ << "<p class=\"note\" id=\"empty\">Нет прохождений, подходящих под условия.</p></header>\n";
      return;
    }
    out_ << "<nav aria-label=\"Содержание\"><ul>";
    for (std::size_t i = 0; i < tests.size(); ++i) {
      const std::string id = "test-" + std::to_string(i + 1);
      out_ << "<li><a href=\"#" << id << "\">" << isolated(tests[i].title) << "</a> (" << tests[i].runs
           << "): <a href=\"#" << id << "-summary\">сводка</a>";
      // Links only the scales present in the figures, the same ones test() writes sections for.
      for (const auto& s : tests[i].scales) {
        out_ << ", <a href=\"#" << id << "-scale-" << s.scale << "\">шкала " << s.scale << "</a>";
      }
      out_ << ", <a href=\"#" << id << "-questions\">вопросы</a>, <a href=\"#" << id
           << "-stats\">измерение</a>, <a href=\"#" << id << "-norms\">нормы</a>, <a href=\"#" << id
           << "-runs\">прохождения</a></li>";
    }
    out_ << "</ul></nav></header>\n";
  }

  void test(const TestFigures& t, const std::string& id) {
    // The full hash goes into the data attribute, where it identifies the library exactly; the
    // visible text shows its first 16 characters. Together with the test number and the random
    // count it forms the group's key, so two sections may share a title and still differ here.
    out_ << "<section class=\"test\" id=\"" << id << "\" data-sha256=\"" << escapeHtml(t.librarySha256)
         << "\" data-test-number=\"" << t.testNumber << "\" data-random-count=\"" << t.randomCount << "\"><h2>" << isolated(t.title) << "</h2>"
         << "<p class=\"meta\">Тест № " << t.testNumber << " библиотеки " << isolated(t.libraryPath)
         << " (SHA-256 <code>" << escapeHtml(t.librarySha256.substr(0, 16)) << "…</code>)"
         << (t.randomCount ? "; вопросы в случайном порядке, по " + std::to_string(t.randomCount) +
                                 " (отдельно от прохождений всего теста)"
                           : "")
         << "</p>\n";
    // Looked up once and handed on, as the questions and the run list use it too. It may be null,
    // and each of them copes with that by leaving out what it would have added.
    const stats::TestStats* measure = measureOf(t);
    summary(t, id);
    for (const auto& s : t.scales) scale(s, id);
    questions(t, measure, id);
    if (measure) {
      writeStatsSection(out_, *measure, id);
      writeNormsSection(out_, *measure, id);
    }
    runList(t, measure, id);
    out_ << "</section>\n";
  }

  // The five counts are those FigureBuilder kept: every run is either unfinished or has one of the
  // three endings.
  void summary(const TestFigures& t, const std::string& id) {
    out_ << "<section class=\"summary\" id=\"" << id << "-summary\" data-runs=\"" << t.runs << "\" data-completed=\""
         << t.completed << "\" data-time-limit=\"" << t.timeLimit << "\" data-interrupted=\"" << t.interrupted
         << "\" data-unfinished=\"" << t.unfinished << "\"><h3>Сводка</h3>"
         << "<table><thead><tr><th class=\"n\">Прохождений</th><th class=\"n\">Завершено</th>"
            "<th class=\"n\">Остановлено по времени</th><th class=\"n\">Прервано (Esc)</th>"
            "<th class=\"n\">Не закончено</th></tr></thead><tbody><tr><td class=\"n\">"
         << t.runs << "</td><td class=\"n\">" << t.completed << "</td><td class=\"n\">" << t.timeLimit
         << "</td><td class=\"n\">" << t.interrupted << "</td><td class=\"n\">" << t.unfinished
         << "</td></tr></tbody></table>";
    // The dates span all runs of the group, including interrupted and unfinished ones, unlike the
    // durations below.
    out_ << "<p>Начаты с " << dateText(t.firstStart) << " по " << dateText(t.lastStart) << " (первое "
         << dateTimeText(t.firstStart) << ", последнее " << dateTimeText(t.lastStart) << ").</p>";
    // The tag is left open here: each branch adds its own attributes and then closes it, so a new
    // branch must do the same.
    out_ << "<p class=\"durations\"";
    // Empty when no run of the group has a duration. The data attributes carry centiseconds, the
    // text minutes and seconds.
    if (t.durationCs) {
      out_ << " data-count=\"" << t.timedRuns << "\" data-q1-cs=\"" << numberAttr(t.durationCs->q1)
           << "\" data-median-cs=\"" << numberAttr(t.durationCs->median) << "\" data-q3-cs=\""
           << numberAttr(t.durationCs->q3) << "\">Длительность (" << t.timedRuns
           << " прохожд., дошедших до результата): медиана <b>" << durationText(t.durationCs->median)
           << "</b>, нижний квартиль <b>" << durationText(t.durationCs->q1) << "</b>, верхний квартиль <b>"
           << durationText(t.durationCs->q3) << "</b> (мин:с).</p>\n";
    } else {
      out_ << " data-count=\"0\">Длительность: ни одно прохождение не дошло до результата.</p>\n";
    }
    out_ << "</section>\n";
  }

  void scale(const ScaleFigures& s, const std::string& testId) {
    // Gives for example test-2-scale-3, the target of the link in the contents. The chart gets the
    // same id with a suffix, which keeps ids unique across a page with many charts.
    const std::string id = testId + "-scale-" + std::to_string(s.scale);
    out_ << "<section class=\"scale\" id=\"" << id << "\" data-scale=\"" << s.scale << "\" data-runs=\"" << s.runs
         << "\"><h3>Шкала " << s.scale << (s.name.empty() ? "" : ": " + isolated(s.name)) << "</h3><figure><figcaption>Итоги " << s.runs
         << " прохожд. и диапазоны оценок</figcaption>" << histogramSvg(s, id + "-chart") << "</figure>\n";
    // The table stands in for counts the chart leaves off; where every bar carries its number it
    // would only repeat them.
    if (thinsCounts(s)) binTable(s);
    out_ << "<table class=\"ranges\"><caption class=\"note\">Сколько прохождений попало в каждый диапазон "
            "(прохождение в нескольких перекрывающихся диапазонах считается в каждом)</caption>"
            "<thead><tr><th>Диапазон</th><th class=\"n\">Границы</th><th>Текст</th><th class=\"n\">Прохождений</th>"
            "<th class=\"n\">Доля</th></tr></thead><tbody>";
    // The shares are taken of the scale's runs, not of the matches, so with overlapping ranges
    // they can add up to more than 100 %: of 10 runs, 7 in one range and 5 in another give 70 %
    // and 50 %. The divisor is not 0, as a scale enters the figures only with a total.
    for (const Band& b : s.bands) {
      out_ << "<tr class=\"range\" data-range=\"" << b.range << "\" data-low=\"" << b.low << "\" data-high=\""
           << b.high << "\" data-runs=\"" << b.runs << "\"><td>№ " << b.range << "</td><td class=\"n\">" << b.low
           << "–" << b.high << "</td><td class=\"text\">" << isolated(b.text) << "</td><td class=\"n\">" << b.runs
           << "</td><td class=\"n\">" << percentText(b.runs, s.runs) << "</td></tr>";
    }
    // Written even when the count is 0, so the table has a body row for a scale none of whose
    // ranges matched.
    out_ << "<tr class=\"no-range\" data-runs=\"" << s.inNoRange
         << "\"><td colspan=\"3\">ни в одном диапазоне</td><td class=\"n\">" << s.inNoRange << "</td><td class=\"n\">"
         << percentText(s.inNoRange, s.runs) << "</td></tr></tbody></table></section>\n";
  }

  // Every bin's count, ten bins to a row pair, where the chart could not write them all.
  void binTable(const ScaleFigures& s) {
    out_ << "<table class=\"bins\"><caption class=\"note\">Прохождений по итогам (на диаграмме подписан "
            "не каждый столбец)</caption>";
    // Each step writes one row of headings and one of counts. 32 bins make three full pairs and a
    // last one with two cells, where the std::min keeps the inner loops from running past the end.
    for (std::size_t i = 0; i < s.bins.size(); i += 10) {
      out_ << "<tr><th>Итоги</th>";
      for (std::size_t j = i; j < std::min(i + 10, s.bins.size()); ++j) {
        const HistogramBin& b = s.bins[j];
        // A bin one total wide shows a single number, a wider one its bounds, such as 10–12.
        out_ << "<th class=\"n\">" << b.low << (b.low == b.high ? "" : "–" + std::to_string(b.high)) << "</th>";
      }
      out_ << "</tr><tr><th>Прохождений</th>";
      for (std::size_t j = i; j < std::min(i + 10, s.bins.size()); ++j) {
        out_ << "<td class=\"n bin-count\" data-low=\"" << s.bins[j].low << "\">" << s.bins[j].runs << "</td>";
      }
      out_ << "</tr>";
    }
    out_ << "</table>";
  }

  void questions(const TestFigures& t, const stats::TestStats* measure, const std::string& testId) {
    out_ << "<section class=\"questions\" id=\"" << testId << "-questions\"><h3>Ответы на вопросы</h3>";
    // The loop below then has nothing to do, but the section stays, so the link in the contents
    // still has its target.
    if (t.questions.empty()) out_ << "<p class=\"note\">Ни одного ответа.</p>";
    for (const auto& q : t.questions) {
      const std::string id = testId + "-q" + std::to_string(q.question);
      // The tag stays open until the caption, because the median attribute is added only if there
      // is one.
      out_ << "<figure class=\"question\" id=\"" << id << "\" data-question=\"" << q.question << "\" data-answers=\""
           << q.answers << "\"";
      if (q.medianTimeCs) out_ << " data-median-time-cs=\"" << numberAttr(*q.medianTimeCs) << "\"";
      out_ << "><figcaption>Вопрос " << q.question << ": ответов " << q.answers;
      // The attribute above keeps the median in centiseconds; the caption shows it in seconds.
      if (q.medianTimeCs) out_ << ", медиана времени ответа " << secondsText(*q.medianTimeCs) << " с";
      out_ << "</figcaption>";
      // The wording comes from the measure, not from the recorded answers, so without a measure
      // the number alone names the question.
      if (const auto text = questionText(measure, q.question)) {
        out_ << "<p class=\"qtext\">" << isolated(*text) << "</p>";
      }
      out_ << choicesSvg(q, id + "-chart") << "</figure>\n";
    }
    out_ << "</section>\n";
  }

  void runList(const TestFigures& t, const stats::TestStats* measure, const std::string& testId) {
    out_ << "<section class=\"runs\" id=\"" << testId << "-runs\"><h3>Прохождения</h3>"
         << "<p class=\"note\">Сначала новые; время местное, со сдвигом от UTC; у итога по шкале в скобках — "
            "его процентильный ранг в этой группе прохождений</p>";
    // Rows in blocks, each its own table of fixed column widths, that the
    // browser lays out only when they come into view (table parts cannot
    // be contained, a block around a table can): a list of 100,000 runs
    // still opens. The header row heads the first block.
    // Shares of the width, so that the columns fit a screen and A4 alike;
    // the respondent takes what is left (at least 16 %).
    // Who recorded each run is a column where a server said so (a file's
    // runs name no one, and the column would stand empty).
    const bool recorders = t.recorders;
    // The scales together get at most 34 % of the width, and one alone at most 12 %: two scales
    // take 12 % each, three about 11.3 %, five 6.8 %.
    const double totalShare = t.scales.empty() ? 0 : std::min(12.0, 34.0 / static_cast<double>(t.scales.size()));
    // The order of these columns has to match the heading cells in openBlock and the cells in
    // runRow(). The optional recorder column depends on the same flag in all three places, since a
    // table with one cell more or less would shift everything after it.
    std::string columns = "<colgroup><col style=\"width:18%\"><col><col style=\"width:10%\">";
    if (recorders) columns += "<col style=\"width:10%\">";
    columns += "<col style=\"width:10%\"><col style=\"width:6%\"><col style=\"width:8%\">";
    for (std::size_t i = 0; i < t.scales.size(); ++i) columns += "<col style=\"width:" + numberAttr(totalShare) + "%\">";
    columns += "</colgroup>";
    constexpr std::size_t block = 200;
    // Every block repeats the column definitions, because each is a table of its own: with a fixed
    // layout and no headings in the later ones, these widths are what keeps the columns aligned
    // from block to block.
    const auto openBlock = [&](std::size_t first) {
      // Only the first block is printed: 100,000 runs were 2,969 pages.
      out_ << "<div class=\"chunk" << (first == 0 ? "" : " screen-only") << "\"><table class=\"runs\">" << columns;
      if (first == 0) {
        out_ << "<thead><tr><th>Начало</th><th>Респондент</th><th>Логин</th>"
             << (recorders ? "<th>Записал</th>" : "") << "<th>Окончание</th><th class=\"n\">Длит.</th><th>Условия</th>";
        for (const auto& s : t.scales) {
          // The name is in the scale's own section: a long one would not fit the column.
          out_ << "<th class=\"n\" title=\"" << escapeHtml(scaleTitle(s)) << "\">Шкала " << s.scale << "</th>";
        }
        out_ << "</tr></thead>";
      }
      out_ << "<tbody>\n";
    };
    const auto closeBlock = [&] { out_ << "</tbody></table></div>\n"; };
    // The rows come from the run list one at a time, never all in memory.
    std::vector<int> scales;
    // The run list gets the scales in the order of the heading cells, so position i in a row's
    // totals means t.scales[i]. runRow() relies on that.
    for (const auto& s : t.scales) scales.push_back(s.scale);
    std::size_t written = 0;
    runs_.forEach(t.listed, scales, [&](const RunRow& r) {
      // True at rows 0, 200, 400 and so on. 450 runs make blocks of 200, 200 and 50; the block
      // before is closed first, except at row 0, where none is open yet.
      if (written % block == 0) {
        if (written > 0) closeBlock();
        openBlock(written);
      }
      runRow(r, t, measure, recorders);
      ++written;
    });
    // Without rows the callback never ran, so a block is opened here to show the headings and to
    // give the closing below its counterpart. Otherwise the last block, full or not, is still open
    // at this point.
    if (written == 0) openBlock(0);
    closeBlock();
    // Exactly 200 runs fit the one printed block, so the note appears from 201 on. It is written
    // into every such page, and the style sheet shows it in print only.
    if (written > block) {
      out_ << "<p class=\"note print-only\" data-printed=\"" << block << "\">Напечатаны " << block
           << " самых новых прохождений из " << written
           << "; весь список — в этом файле на экране или в выгрузке tstres export.</p>";
    }
    out_ << "</section>\n";
  }

  // Writes one row, called for each run while the list is being read. `r` is used only during the
  // call.
  void runRow(const RunRow& r, const TestFigures& t, const stats::TestStats* measure, bool recorders) {
    out_ << "<tr class=\"run\" data-run-id=\"" << escapeHtml(r.runId) << "\"><td>" << dateTimeText(r.startedAt)
         << ' ' << offsetText(r.startedAt.utcOffsetMinutes) << "</td><td>" << isolated(r.respondent) << "</td><td>"
         << isolated(r.login) << "</td>";
    if (recorders) out_ << "<td>" << isolated(r.recordedBy) << "</td>";
    // The duration cell stays empty for interrupted and unfinished runs, for which the builder
    // sets none.
    out_ << "<td>" << endingText(r) << "</td><td class=\"n\">"
         << (r.durationCs ? durationText(*r.durationCs) : "") << "</td><td>" << conditionsText(r) << "</td>";
    for (std::size_t i = 0; i < r.totals.size(); ++i) {
      const auto& total = r.totals[i];
      // A run without a total on this scale gets an empty cell, which keeps the later scales in
      // their columns. The norm is looked up only for a total that exists.
      const stats::NormRow* norm = total ? normOf(measure, t.scales[i].scale, *total) : nullptr;
      out_ << "<td class=\"n\"";
      // The attribute carries the percentile through numberAttr(), while the visible figure in
      // brackets is cut to no decimals, so the exact rank can still be read from the page.
      if (norm) out_ << " data-percentile=\"" << numberAttr(norm->percentile) << "\"";
      out_ << ">";
      if (total) out_ << *total;
      if (norm) out_ << " <small class=\"pr\">(" << decimalText(norm->percentile, 0) << ")</small>";
      out_ << "</td>";
    }
    out_ << "</tr>\n";
  }

  void footer() {
    // Fixed text describing how FigureBuilder, quartiles() and answerTimes() work. It reads no
    // figures, so a change to those rules has to be made here by hand as well.
    out_ << "<footer><h3>Как получены числа</h3><ul>"
            "<li>Тест узнаётся по контрольной сумме SHA-256 библиотеки и номеру теста в ней; заголовок взят из "
            "самого нового прохождения.</li>"
            "<li>Длительность — от начала до конца прохождения, по прохождениям, дошедшим до результата "
            "(завершённым и остановленным по времени). Квартили и медиана — линейная интерполяция между "
            "упорядоченными значениями (значение на месте (n − 1)·p, как QUARTILE.INC в электронных таблицах).</li>"
            "<li>Диапазоны оценок — те, в которые попало хотя бы одно прохождение, с границами и текстом, "
            "записанными при прохождениях; диапазон, в который не попал никто, не известен базе и не показан.</li>"
            "<li>Время ответа — время от начала прохождения до ответа за вычетом того же для предыдущего ответа "
            "(для первого ответа — от начала); медиана берётся по всем ответам на вопрос, включая поданные "
            "после истечения времени.</li></ul></footer>\n";
  }

  // Matches hash, test number and random count together, so random runs do not borrow the norms of
  // whole runs. The result points into the measures given to the page; null means the group has
  // none.
  const stats::TestStats* measureOf(const TestFigures& t) const {
    for (const auto& m : measures_) {
      if (m.key == stats::GroupKey{t.librarySha256, t.testNumber, t.randomCount}) return &m;
    }
    return nullptr;
  }

  std::ostream& out_;
  const RunList& runs_;
  const std::vector<stats::TestStats>& measures_;
  const PageContext& context_;
};

}  // namespace

// `runs` must be the list that the same FigureBuilder filled, after its finish(): each test finds
// its rows there by its `listed` number, which means nothing in another list.
void writePage(std::ostream& out, const std::vector<TestFigures>& tests, const RunList& runs,
               const std::vector<stats::TestStats>& measures, const PageContext& context) {
  Page(out, runs, measures, context).write(tests);
}

}  // namespace tstres::report
