#include "csv_format.h"

#include <array>
#include <vector>

#include "run_text.h"

namespace tstres {
namespace {

const std::array<const char*, 18> columns{
    "run_id",  "started_at", "ended_at", "ending",  "duration_s", "respondent",
    "login",   "host",       "test_number", "test_title", "library_sha256", "total_1",
    "total_2", "total_3",    "total_4",  "total_5", "ranges",     "answers"};

// A spreadsheet runs a cell that starts with one of these as a formula; the
// name a respondent typed must not become one.
std::string guarded(const std::string& text, const CsvStyle& style) {
  if (!style.guardFormulas || text.empty()) return text;
  const char c = text.front();
  return c == '=' || c == '+' || c == '-' || c == '@' || c == '\t' || c == '\r' ? "'" + text : text;
}

class Row {
 public:
  Row(std::ostream& out, const CsvStyle& style) : out_(out), style_(style) {}
  Row& raw(const std::string& text) {
    if (!first_) out_ << style_.separator;
    first_ = false;
    out_ << csvField(text, style_);
    return *this;
  }
  Row& text(const std::string& value) { return raw(guarded(value, style_)); }
  void end() { out_ << style_.lineEnd; }

 private:
  std::ostream& out_;
  const CsvStyle& style_;
  bool first_ = true;
};

std::string rangesField(const results::RunRecord& run) {
  std::string out;
  if (!run.end) return out;
  for (const results::MatchedRange& r : run.end->ranges) {
    out += (out.empty() ? "" : ";") + std::to_string(r.scale) + ":" + std::to_string(r.range);
  }
  return out;
}

std::string answersField(const results::RunRecord& run) {
  std::string out;
  for (const results::AnswerRecord& a : run.answers) {
    out += (out.empty() ? "" : " ") + std::to_string(a.question) + ":" + std::to_string(a.answer);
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

}  // namespace

CsvStyle plainCsv() { return {}; }

CsvStyle spreadsheetCsv() { return {';', "\r\n", true, ',', true}; }

std::string csvField(std::string_view text, const CsvStyle& style) {
  if (text.find_first_of(std::string{style.separator, '"', '\r', '\n'}) == std::string_view::npos) {
    return std::string(text);
  }
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

void writeCsvHead(std::ostream& out, const CsvStyle& style) {
  if (style.byteOrderMark) out << "\xEF\xBB\xBF";
  Row row(out, style);
  for (const char* name : columns) row.raw(name);
  row.end();
}

void writeCsvRow(std::ostream& out, const results::RunRecord& run, const CsvStyle& style) {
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
  row.end();
}

}  // namespace tstres
