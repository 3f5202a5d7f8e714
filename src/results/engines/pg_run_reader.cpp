/*
 * Builds the query that returns a run per row and turns such a row into a RunRecord. The two
 * halves are tied by position alone: the start's fields in the order of runFields(), then the
 * end's two columns, then four JSON columns, so a change to the SELECT list needs the same change
 * in the readers. JSON values are checked for type and size as they are read, and a bad one throws
 * BadValue naming its column. The finished record passes one more check of its bounds.
 */
#include "results/engines/pg_run_reader.h"

#include <nlohmann/json.hpp>

#include <limits>

#include "results/run_checks.h"
#include "results/run_fields.h"

namespace results::pg {
namespace {

using nlohmann::json;

[[noreturn]] void bad(const std::string& column) { throw BadValue{"неверное значение в столбце " + column}; }

Timestamp time(const Result& r, int i, int col, const char* name) {
  const auto t = parseIso(r.text(i, col));
  if (!t) throw BadValue{std::string("неверное время в столбце ") + name};
  return *t;
}

// A part's rows: a JSON array of arrays, or NULL for none.
json parts(const Result& r, int i, int col, const char* name) {
  if (r.isNull(i, col)) return json::array();
  // With exceptions turned off, malformed JSON gives a discarded value, which is no array and so
  // is refused by the next test.
  json rows = json::parse(r.text(i, col), nullptr, false);
  if (!rows.is_array()) bad(name);
  return rows;
}

std::int64_t integer(const json& v, const char* name) {
  if (!v.is_number_integer()) bad(name);
  return v.get<std::int64_t>();
}

int number(const json& v, const char* name) {
  const std::int64_t n = integer(v, name);
  // Checked before the cast, which would otherwise turn 3000000000 into a different number without
  // notice.
  if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) bad(name);
  return static_cast<int>(n);
}

std::string text(const json& v, const char* name) {
  if (!v.is_string()) bad(name);
  return v.get<std::string>();
}

const json& field(const json& row, std::size_t k, const char* name) {
  // Indexing a const array past its end is undefined in this library, so the size is tested first.
  // The result refers into row and lives no longer than it.
  if (!row.is_array() || row.size() <= k) bad(name);
  return row[k];
}

void readAnswers(const json& rows, std::vector<AnswerRecord>& out) {
  // The indexes follow the json_build_array order for answers in runQuery.
  for (const json& a : rows)
    out.push_back({number(field(a, 0, "answers.seq"), "answers.seq"),
                   number(field(a, 1, "answers.question"), "answers.question"),
                   number(field(a, 2, "answers.answer"), "answers.answer"), text(field(a, 3, "answers.label"), "answers.label"),
                   integer(field(a, 4, "answers.elapsed_cs"), "answers.elapsed_cs"),
                   number(field(a, 5, "answers.scored"), "answers.scored") != 0});
}

// The columns after the start's fields.
int endedAtColumn() { return static_cast<int>(runFields().size()); }
// If runFields() had 15 entries, ended_at would be column 15, ending 16, answers 17, and totals,
// ranges and result_lines 18 to 20.
int endingColumn() { return endedAtColumn() + 1; }
int answersColumn() { return endedAtColumn() + 2; }

// A start's field of the row; the server's column types hold its kind.
struct FieldReader {
  const Result& r;
  int i, col;
  const char* name;
  void operator()(std::string& out) const { out = r.text(i, col); }
  void operator()(int& out) const { out = static_cast<int>(r.integer(i, col)); }
  void operator()(bool& out) const { out = r.integer(i, col) != 0; }
  void operator()(Timestamp& out) const { out = time(r, i, col, name); }
};

void readEnd(const Result& r, int i, RunEnd& end) {
  const int first = answersColumn() + 1;
  for (const json& t : parts(r, i, first, "totals"))
    end.totals.push_back({number(field(t, 0, "totals.scale"), "totals.scale"), text(field(t, 1, "totals.name"), "totals.name"),
                          number(field(t, 2, "totals.total"), "totals.total")});
  for (const json& g : parts(r, i, first + 1, "ranges"))
    end.ranges.push_back({number(field(g, 0, "ranges.scale"), "ranges.scale"),
                          number(field(g, 1, "ranges.range"), "ranges.range"), number(field(g, 2, "ranges.low"), "ranges.low"),
                          number(field(g, 3, "ranges.high"), "ranges.high"), text(field(g, 4, "ranges.text"), "ranges.text")});
  // These elements are plain strings, not arrays, because the query aggregates l.text by itself.
  for (const json& line : parts(r, i, first + 2, "result_lines")) end.resultLines.push_back(text(line, "result_lines.text"));
}

}  // namespace

std::string runQuery(int version) {
  std::string columns;
  for (const RunField& f : runFields())
    columns += (f.postgresStep <= version ? std::string("s.") + f.name : std::string("NULL")) + ", ";
  // Each part is a subquery of its own, since joining the part tables together would multiply
  // their rows. The closing WHERE true lets a caller append conditions with AND.
  return "SELECT " + columns + "e.ended_at, e.ending, "
         "(SELECT json_agg(json_build_array(a.seq, a.question, a.answer, a.label, a.elapsed_cs, a.scored) "
         "ORDER BY a.seq) FROM tst.answers a WHERE a.run_id = s.run_id), "
         "(SELECT json_agg(json_build_array(t.scale, t.name, t.total) ORDER BY t.scale) "
         "FROM tst.totals t WHERE t.run_id = s.run_id), "
         "(SELECT json_agg(json_build_array(g.scale, g.\"range\", g.low, g.high, g.text) "
         "ORDER BY g.scale, g.\"range\") FROM tst.ranges g WHERE g.run_id = s.run_id), "
         "(SELECT json_agg(l.text ORDER BY l.line) FROM tst.result_lines l WHERE l.run_id = s.run_id) "
         "FROM tst.run_starts s LEFT JOIN tst.run_ends e ON e.run_id = s.run_id WHERE true";
}

RunRecord readRun(const Result& r, int i) {
  RunRecord run;
  int col = 0;
  // col advances once per field, in the same order in which runQuery listed them.
  for (const RunField& f : runFields()) visitField(run.header, f, FieldReader{r, i, col++, f.name});
  readAnswers(parts(r, i, answersColumn(), "answers"), run.answers);
  // The ending column is NOT NULL in tst.run_ends, so NULL here means the join found no end row.
  // run.end then stays unset, and the parts that belong to an end are not read.
  if (!r.isNull(i, endingColumn())) {
    RunEnd end;
    end.endedAt = time(r, i, endedAtColumn(), "ended_at");
    const auto ending = parseEnding(r.text(i, endingColumn()));
    if (!ending) bad("ending");
    end.ending = *ending;
    readEnd(r, i, end);
    run.end = std::move(end);
  }
  if (const auto column = fieldOutOfBounds(run)) bad(*column);
  return run;
}

}  // namespace results::pg
