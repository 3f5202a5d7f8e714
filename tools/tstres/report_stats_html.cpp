/*
 * Renders one test's already computed statistics as two HTML sections, written straight to `out`
 * as they are built. The stats section chains a scale table, a question table and a list of
 * remarks; the norms section writes one table per scale. Nothing is calculated here beyond turning
 * shares into percent. Figures such as the mean go out twice: at full precision in a data-
 * attribute, and rounded with a decimal comma in the visible cell. Names, labels and reasons are
 * escaped on the way, so the helpers return finished markup that must not be escaped again.
 */
#include "report_stats_html.h"

#include <cmath>
#include <cstdio>

#include "report_text.h"

namespace tstres::report {
namespace {

// Starts with a space so that calls can be chained inside an open tag. A missing value still
// writes the attribute, but empty: 2.5 gives data-mean="2.5", none gives data-mean="". `name` goes
// in as it is.
std::string attr(const char* name, const std::optional<double>& v) {
  return std::string(" data-") + name + "=\"" + (v ? numberAttr(*v) : "") + "\"";
}

// A missing value still fills its cell, with a dash, so the columns after it stay in place.
std::string cell(const std::optional<double>& v, int digits = 2) {
  return "<td class=\"n\">" + decimalText(v, digits) + "</td>";
}

// "Шкала 2: name", the name isolated, as markup.
std::string scaleName(const stats::ScaleStats& s) {
  // The name is escaped here and the result holds tags, so callers put it straight into the page.
  return "Шкала " + std::to_string(s.scale) + (s.name.empty() ? "" : ": " + isolated(s.name));
}

// One row per scale. Alpha carries its own count, alphaN, beside it, because it rests only on runs
// that answered each question exactly once, while the other figures rest on the n runs that
// reached a result.
void scaleTable(std::ostream& out, const stats::TestStats& t) {
  out << "<table class=\"scale-stats\"><caption class=\"note\">Итоги прохождений, дошедших до результата; "
         "α Кронбаха — по прохождениям, ответившим на каждый вопрос ровно один раз</caption><thead><tr>"
         "<th>Шкала</th><th class=\"n\">n</th><th class=\"n\">Среднее</th><th class=\"n\">Ст. откл.</th>"
         "<th class=\"n\">Медиана</th><th class=\"n\">Мин. – макс.</th><th class=\"n\">Асимм.</th>"
         "<th class=\"n\">Эксцесс</th><th class=\"n\">α (n)</th><th class=\"n\">Ошибка изм.</th></tr></thead><tbody>";
  for (const stats::ScaleStats& s : t.scales) {
    // The order of the cells must follow the header above. Minimum and maximum share one cell and
    // are shown without decimals, while their attributes keep the full value.
    out << "<tr class=\"scale-stats\" data-scale=\"" << s.scale << "\" data-n=\"" << s.n << "\"" << attr("mean", s.mean)
        << attr("sd", s.sd) << attr("median", s.median) << attr("min", s.min) << attr("max", s.max)
        << attr("skewness", s.skewness) << attr("kurtosis", s.kurtosis) << attr("alpha", s.alpha)
        << " data-alpha-n=\"" << s.alphaN << "\"" << attr("sem", s.sem) << "><td>" << scaleName(s)
        << "</td><td class=\"n\">" << s.n << "</td>" << cell(s.mean) << cell(s.sd) << cell(s.median)
        << "<td class=\"n\">" << decimalText(s.min, 0) << "–" << decimalText(s.max, 0) << "</td>" << cell(s.skewness)
        << cell(s.kurtosis) << "<td class=\"n\">" << decimalText(s.alpha) << " (" << s.alphaN << ")</td>"
        << cell(s.sem) << "</tr>";
  }
  out << "</tbody></table>";
  // A second pass, after the table is closed, because a paragraph may not stand between table
  // rows. A scale with an empty reason gets no note.
  for (const stats::ScaleStats& s : t.scales) {
    if (!s.alphaWhyNot.empty()) {
      out << "<p class=\"note alpha-note\" data-scale=\"" << s.scale << "\">α по шкале " << s.scale
          << " не вычислена: " << isolated(s.alphaWhyNot) << ".</p>";
    }
  }
}

// Each question is a tbody of its own: a heading row with the question's figures per scale, then
// one row per answer. Question figures and answer means are looked up by scale number, not by
// position, so each question and answer needs an entry for each scale in t.scales.
void questionTable(std::ostream& out, const stats::TestStats& t) {
  out << "<table class=\"item-stats\"><caption class=\"note\">По каждому вопросу и ответу: сколько раз выбран, "
         "доля среди ответов на вопрос и средний итог выбравших; r — корреляция балла за вопрос с итогом "
         "по шкале без этого вопроса, α без вопроса</caption><colgroup><col style=\"width:9%\">"
         "<col style=\"width:31%\"><col style=\"width:10%\"><col style=\"width:10%\"></colgroup><thead><tr>"
         "<th class=\"n\">Вопрос</th><th>Ответ</th><th class=\"n\">Выбран</th><th class=\"n\">Доля, %</th>";
  // The answer rows below add their mean totals in a loop over the same t.scales, which is what
  // keeps each mean under its heading.
  for (const auto& s : t.scales) out << "<th class=\"n\">Ср. итог, шкала " << s.scale << "</th>";
  out << "</tr></thead>";
  for (const stats::QuestionStats& q : t.questions) {
    // The table has four fixed columns and one per scale. The question number takes the first, so
    // the heading spans the other 3 + scales: with two scales, 5 of 6 columns.
    out << "<tbody class=\"item\" data-question=\"" << q.question << "\" data-shown=\"" << q.shown << "\">"
        << "<tr><th class=\"n\">" << q.question << "</th><th colspan=\"" << 3 + t.scales.size() << "\">";
    if (q.text) out << "<span class=\"qtext\">" << isolated(*q.text) << "</span>";
    out << "<span class=\"item-figures\">ответили " << q.shown << " прохожд.";
    for (const auto& s : t.scales) {
      out << "; шкала " << s.scale << ": <span class=\"item-rest\" data-scale=\"" << s.scale << "\""
          << attr("value", q.itemRest.at(s.scale)) << ">r = " << decimalText(q.itemRest.at(s.scale))
          << "</span>, <span class=\"alpha-if-deleted\" data-scale=\"" << s.scale << "\""
          << attr("value", q.alphaIfDeleted.at(s.scale)) << ">α без вопроса " << decimalText(q.alphaIfDeleted.at(s.scale))
          << "</span>";
    }
    out << "</span></th></tr>";
    for (const stats::AnswerStats& a : q.answers) {
      // The empty first cell sits under the question number. The attribute keeps the share as a
      // fraction and the cell shows percent: 0.125 gives data-share="0.125" and "12,5".
      out << "<tr class=\"answer\" data-answer=\"" << a.answer << "\" data-count=\"" << a.count << "\""
          << attr("share", a.share) << "><td class=\"n\"></td><td>" << a.answer << ". "
          << (a.label.empty() ? "—" : isolated(a.label)) << "</td><td class=\"n\">" << a.count << "</td>"
          << cell(a.share * 100, 1);
      for (const auto& s : t.scales) out << cell(a.meanTotal.at(s.scale));
      out << "</tr>";
    }
    out << "</tbody>";
  }
  out << "</table>";
}

void flagList(std::ostream& out, const stats::TestStats& t) {
  const stats::Flags& f = t.flags;
  out << "<ul class=\"flags\">";
  // This condition has to name each list written below; a new kind of remark left out of it could
  // appear under the line saying there are none.
  if (f.unchosen.empty() && f.dominant.empty() && f.fastRuns.empty()) out << "<li>Замечаний нет.</li>";
  for (const auto& a : f.unchosen) {
    out << "<li class=\"unchosen\" data-question=\"" << a.question << "\" data-answer=\"" << a.answer
        << "\">Ответ " << a.answer << " на вопрос " << a.question << " не выбрал никто.</li>";
  }
  for (const auto& a : f.dominant) {
    out << "<li class=\"dominant\" data-question=\"" << a.question << "\" data-answer=\"" << a.answer
        << "\">На вопрос " << a.question << " ответ " << a.answer << " выбран в " << decimalText(a.share * 100, 1)
        << " % случаев.</li>";
  }
  if (!f.fastRuns.empty()) {
    // Fast runs share one item that lists their ids, unlike the answers above, which get an item
    // each.
    out << "<li class=\"fast\" data-runs=\"" << f.fastRuns.size() << "\">Медиана времени ответа меньше секунды ("
        << f.fastRuns.size() << " прохожд.):";
    for (const auto& id : f.fastRuns) out << " <code class=\"fast-run\">" << escapeHtml(id) << "</code>";
    out << "</li>";
  }
  out << "</ul>";
}

}  // namespace

std::string decimalText(const std::optional<double>& value, int digits) {
  // NaN and infinities are shown as a dash too, just like a missing value.
  if (!value || !std::isfinite(*value)) return "—";
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", digits, *value);
  // At two digits, -0.004 is printed as "-0.00" and leaves as "0,00", while -1.5 leaves as
  // "−1,50".
  std::string text = buffer;
  // No sign on a figure that rounds to zero.
  if (text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
  for (char& c : text) {
    if (c == '.') c = ',';
  }
  // The typographic minus comes last: it takes several bytes in UTF-8, and the sign check above
  // looks for the plain '-'.
  return text.front() == '-' ? "−" + text.substr(1) : text;
}

// The "-stats" suffix keeps this id apart from the "-norms" one of the same test. The note on
// missing question texts comes first, as it explains the gaps in the tables below.
void writeStatsSection(std::ostream& out, const stats::TestStats& t, const std::string& testId) {
  out << "<section class=\"stats\" id=\"" << testId << "-stats\"><h3>Тест как измерение</h3>";
  if (!t.keyWhyNot.empty()) {
    out << "<p class=\"note library-note\">Тексты вопросов и баллы ответов не показаны: "
        << isolated(t.keyWhyNot) << ". Укажите библиотеку: tstres report --library ФАЙЛ.</p>";
  }
  scaleTable(out, t);
  questionTable(out, t);
  out << "<h3>Замечания</h3>";
  flagList(out, t);
  out << "</section>\n";
}

void writeNormsSection(std::ostream& out, const stats::TestStats& t, const std::string& testId) {
  // By the rule in this note, a total with 10 of 40 runs below it and 4 equal to it has rank (10 +
  // 2) / 40 = 30 %, which lies between the bounds 23 and 40 and so in stanine 4.
  out << "<section class=\"norms\" id=\"" << testId << "-norms\"><h3>Нормы</h3>"
      << "<p class=\"note\">Процентильный ранг — доля прохождений с меньшим итогом и половины с таким же, "
         "в процентах; T = 50 + 10·z; стэнайн — по границам процентилей 4, 11, 23, 40, 60, 77, 89, 96.</p>";
  for (const stats::ScaleStats& s : t.scales) {
    out << "<table class=\"norms\" data-scale=\"" << s.scale << "\" data-n=\"" << s.n << "\"><caption>"
        << scaleName(s) << " (n = " << s.n << ")</caption><thead><tr><th class=\"n\">Итог</th>"
        << "<th class=\"n\">Прохождений</th><th class=\"n\">Процентиль</th><th class=\"n\">T</th>"
        << "<th class=\"n\">Стэнайн</th></tr></thead><tbody>";
    // Rows keep the order of s.norms; a scale without norms leaves a table with only its heading.
    for (const stats::NormRow& r : s.norms) {
      out << "<tr class=\"norm\" data-total=\"" << r.total << "\" data-count=\"" << r.count << "\""
          << attr("percentile", r.percentile) << attr("t", r.t) << " data-stanine=\"" << r.stanine << "\"><td class=\"n\">"
          << r.total << "</td><td class=\"n\">" << r.count << "</td>" << cell(r.percentile, 1) << cell(r.t, 1)
          << "<td class=\"n\">" << r.stanine << "</td></tr>";
    }
    out << "</tbody></table>";
  }
  out << "</section>\n";
}

}  // namespace tstres::report
