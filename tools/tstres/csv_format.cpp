#include "csv_format.h"

#include <array>
#include <vector>

#include "results/run_fields.h"
#include "run_text.h"

namespace tstres {
namespace {

// The columns set before the table of a run's fields; each field the table
// adds later (Tail) follows them, in the table's order.
const std::array<const char*, 18> columns{
    "run_id",  "started_at", "ended_at", "ending",  "duration_s", "respondent",
    "login",   "host",       "test_number", "test_title", "library_sha256", "total_1",
    "total_2", "total_3",    "total_4",  "total_5", "ranges",     "answers"};

// A spreadsheet runs a cell that starts with one of these as a formula; the
// name a respondent typed must not become one.
bool mustGuard(const std::string& text, const CsvStyle& style) {
  if (!style.guardFormulas || text.empty()) return false;
  const char c = text.front();
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r';
}

// The byte order mark (and any reader) takes the file as UTF-8: a text of a
// store written elsewhere that is not is written with U+FFFD, as JSON does.
void appendField(std::string& out, std::string_view raw, const CsvStyle& style) {
  std::string repaired;
  std::string_view text = raw;
  if (!isUtf8(raw)) text = repaired = validUtf8(raw);
  const char special[] = {style.separator, '"', '\r', '\n'};
  if (text.find_first_of(std::string_view(special, sizeof special)) == std::string_view::npos) {
    out += text;
    return;
  }
  out += '"';
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

// Fields are appended to one string: a stream call per field costs more
// than the field.
class Row {
 public:
  Row(std::string& line, const CsvStyle& style) : style_(style), line_(line) {}
  Row& raw(std::string_view text) {
    if (fields_ > 0) line_ += style_.separator;
    ++fields_;
    appendField(line_, text, style_);
    return *this;
  }
  Row& text(const std::string& value) {
    // The apostrophe goes on before quoting and so lands inside the quotes: in the spreadsheet
    // style =A;B becomes "'=A;B".
    return mustGuard(value, style_) ? raw("'" + value) : raw(value);
  }
  void end() { line_ += style_.lineEnd; }

 private:
  const CsvStyle& style_;
  std::string& line_;
  // Counted rather than read off line_, which may already hold earlier rows and would then give a
  // new row a leading separator.
  int fields_ = 0;
};

std::string rangesField(const results::RunRecord& run) {
  std::string out;
  if (!run.end) return out;
  for (const results::MatchedRange& r : run.end->ranges) {
    // Scale 1 in range 3 and scale 2 in range 1 give 1:3;2:1, which the spreadsheet style quotes
    // because ";" is its separator.
    out += (out.empty() ? "" : ";") + std::to_string(r.scale) + ":" + std::to_string(r.range);
  }
  return out;
}

std::string answersField(const results::RunRecord& run) {
  std::string out;
  for (const results::AnswerRecord& a : run.answers) {
    if (!out.empty()) out += ' ';
    out += std::to_string(a.question);
    out += ':';
    out += std::to_string(a.answer);
  }
  return out;
}

// Total N of scale N; empty where the run has none (interrupted, unfinished).
std::string totalField(const results::RunRecord& run, int scale) {
  if (!run.end) return "";
  for (const results::ScaleTotal& t : run.end->totals) {
    if (t.scale == scale) return std::to_string(t.total);
  }
  return "";
}

// A field added through the table: a text as a respondent's name (guarded),
// a number or a flag as digits, a time as ISO 8601.
void tailField(Row& row, const std::string& v) { row.text(v); }
void tailField(Row& row, int v) { row.raw(std::to_string(v)); }
void tailField(Row& row, bool v) { row.raw(v ? "1" : "0"); }
void tailField(Row& row, const results::Timestamp& v) { row.raw(results::toIso(v)); }

}  // namespace

CsvStyle plainCsv() { return {}; }

// The values follow the member order of CsvStyle: separator, line end, byte order mark, decimal
// point, formula guard.
CsvStyle spreadsheetCsv() { return {';', "\r\n", true, ',', true}; }

std::string csvField(std::string_view text, const CsvStyle& style) {
  std::string out;
  appendField(out, text, style);
  return out;
}

void writeCsvHead(std::ostream& out, const CsvStyle& style) {
  if (style.byteOrderMark) out << "\xEF\xBB\xBF";
  std::string line;
  Row row(line, style);
  for (const char* name : columns) row.raw(name);
  for (const results::RunField& f : results::runFields())
    if (f.place == results::ExportPlace::Tail) row.raw(f.name);
  row.end();
  out << line;
}

void appendCsvRow(std::string& out, const results::RunRecord& run, const CsvStyle& style) {
  const results::RunHeader& h = run.header;
  const auto duration = durationCs(run);
  Row row(out, style);
  row.raw(h.runId)
      .raw(results::toIso(h.startedAt))
      .raw(run.end ? results::toIso(run.end->endedAt) : "")
      .raw(run.end ? results::endingName(run.end->ending) : "")
      .raw(duration ? secondsText(*duration, style.decimalPoint) : "")
      .text(h.respondent)
      .text(h.login)
      .text(h.host)
      .raw(std::to_string(h.testNumber))
      .text(h.testTitle)
      .raw(h.librarySha256);
  for (int scale = 1; scale <= 5; ++scale) row.raw(totalField(run, scale));
  row.raw(rangesField(run)).raw(answersField(run));
  for (const results::RunField& f : results::runFields())
    if (f.place == results::ExportPlace::Tail) results::visitField(h, f, [&](const auto& v) { tailField(row, v); });
  row.end();
}

void writeCsvRow(std::ostream& out, const results::RunRecord& run, const CsvStyle& style) {
  std::string line;
  appendCsvRow(line, run, style);
  out << line;
}

}  // namespace tstres
