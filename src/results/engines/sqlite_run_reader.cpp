/*
 * Turns a row of runs into a record and fetches its answers, totals, ranges and result lines with
 * queries bound to the run's id. Values pass through helpers that check the stored type first and
 * throw BadValue naming the column. The select list and the reading loop both walk runFields(), so
 * positions agree as long as both are given the same schema version. The part statements are
 * shared between runs and must be free when a read begins.
 */
#include "results/engines/sqlite_run_reader.h"

#include <cstdint>
#include <limits>

#include "results/run_checks.h"
#include "results/run_fields.h"

namespace results::sqlite {
namespace {

[[noreturn]] void bad(const char* column) { throw BadValue{std::string("неверное значение в столбце ") + column}; }

// SQLite would convert a value of another type when asked for text, so the stored type is checked
// before the read.
std::string text(const Statement& st, int column, const char* name) {
  if (st.type(column) != SQLITE_TEXT) bad(name);
  return st.text(column);
}

// A column that may be absent: NULL reads as empty.
std::string optionalText(const Statement& st, int column, const char* name) {
  return st.type(column) == SQLITE_NULL ? std::string() : text(st, column, name);
}

std::int64_t integer(const Statement& st, int column, const char* name) {
  if (st.type(column) != SQLITE_INTEGER) bad(name);
  return st.integer(column);
}

// An integer that must fit an int; its bounds are checked on the whole run.
int number(const Statement& st, int column, const char* name) {
  // With a 32-bit int, 2147483648 fits the column but is one past the maximum, so it is refused
  // rather than cut by the cast.
  const std::int64_t v = integer(st, column, name);
  if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) bad(name);
  return static_cast<int>(v);
}

bool flag(const Statement& st, int column, const char* name) {
  const std::int64_t v = integer(st, column, name);
  if (v != 0 && v != 1) bad(name);
  return v != 0;
}

Timestamp time(const Statement& st, int column, const char* name) {
  if (st.type(column) != SQLITE_TEXT) bad(name);
  const auto t = parseIso(st.text(column));
  if (!t) throw BadValue{std::string("неверное время в столбце ") + name};
  return *t;
}

// A part's query bound to a run, and reset however its reading ends, so a
// bad value leaves it ready for the next run.
class PartQuery {
 public:
  PartQuery(Statement& st, const std::string& runId) : st_(st) { st_.bind(1, runId); }
  ~PartQuery() { st_.reset(); }
  PartQuery(const PartQuery&) = delete;
  PartQuery& operator=(const PartQuery&) = delete;
  bool step() { return st_.step(); }
  const Statement& row() const { return st_; }

 private:
  Statement& st_;
};

void readAnswers(const std::string& runId, Statement& answers, std::vector<AnswerRecord>& out) {
  PartQuery q(answers, runId);
  const Statement& st = q.row();
  while (q.step()) {
    // Column numbers follow the SELECT lists in PartReaders, so the two must change together.
    // Braced values are evaluated left to right, so the first bad column is the one reported.
    out.push_back({number(st, 0, "answers.seq"), number(st, 1, "answers.question"), number(st, 2, "answers.answer"),
                   text(st, 3, "answers.label"), integer(st, 4, "answers.elapsed_cs"), flag(st, 5, "answers.scored")});
  }
}

void readEnd(const std::string& runId, PartReaders& parts, RunEnd& end) {
  {
    PartQuery q(parts.totals, runId);
    const Statement& st = q.row();
    while (q.step())
      end.totals.push_back({number(st, 0, "totals.scale"), text(st, 1, "totals.name"), number(st, 2, "totals.total")});
  }
  {
    PartQuery q(parts.ranges, runId);
    const Statement& st = q.row();
    while (q.step())
      end.ranges.push_back({number(st, 0, "ranges.scale"), number(st, 1, "ranges.range"), number(st, 2, "ranges.low"),
                            number(st, 3, "ranges.high"), text(st, 4, "ranges.text")});
  }
  PartQuery q(parts.lines, runId);
  while (q.step()) end.resultLines.push_back(text(q.row(), 0, "result_lines.text"));
}

// A start's field of the row, checked for its type.
struct FieldReader {
  const Statement& st;
  int column;
  const RunField& field;
  void operator()(std::string& out) const {
    // NULL passes only for a field marked nullWhenEmpty; for any other it is a wrong type.
    out = field.nullWhenEmpty ? optionalText(st, column, field.name) : text(st, column, field.name);
  }
  void operator()(int& out) const { out = number(st, column, field.name); }
  void operator()(bool& out) const { out = flag(st, column, field.name); }
  void operator()(Timestamp& out) const { out = time(st, column, field.name); }
};

int fieldCount() { return static_cast<int>(runFields().size()); }

}  // namespace

std::string runColumns(int version) {
  std::string out;
  for (const RunField& f : runFields()) {
    if (!out.empty()) out += ", ";
    // A newer field keeps its place as NULL: at version 3, a field of step 4 becomes "NULL AS" and
    // its name, so positions are the same for every version.
    out += f.sqliteStep <= version ? std::string(f.name) : std::string("NULL AS ") + f.name;
  }
  return out + ", ended_at, ending";
}

// The two are ended_at and ending. A query that selects more columns after these finds the first
// at this index, as forEachChangedRun does with changed.
int runColumnCount() { return fieldCount() + 2; }

PartReaders::PartReaders(Connection& db)
    : answers(db, "SELECT seq, question, answer, label, elapsed_cs, scored FROM answers "
                  "WHERE run_id = ? ORDER BY seq"),
      totals(db, "SELECT scale, name, total FROM totals WHERE run_id = ? ORDER BY scale"),
      ranges(db, "SELECT scale, \"range\", low, high, text FROM ranges WHERE run_id = ? "
                 "ORDER BY scale, \"range\""),
      lines(db, "SELECT text FROM result_lines WHERE run_id = ? ORDER BY line") {}

RunRecord readRun(const Statement& row, PartReaders& parts, int version) {
  RunRecord run;
  RunHeader& h = run.header;
  int column = 0;
  for (const RunField& f : runFields()) {
    // A field the store's version lacks keeps the header's initial value. Its column is still
    // counted, or the fields after it would be read one place off.
    if (f.sqliteStep <= version) visitField(h, f, FieldReader{row, column, f});
    ++column;
  }
  const int endedAt = fieldCount(), ending = endedAt + 1;
  // Read before the end, so that a bad answer is found in a run of any kind.
  readAnswers(h.runId, parts.answers, run.answers);
  // A NULL ending marks a run that has not ended: run.end stays unset, and neither ended_at nor
  // the end's parts are read.
  if (row.type(ending) == SQLITE_NULL) {
    if (const auto field = fieldOutOfBounds(run)) bad(field->c_str());
    return run;
  }
  RunEnd end;
  // A NULL ended_at beside a set ending is not text, so it is refused here.
  end.endedAt = time(row, endedAt, "ended_at");
  const auto word = parseEnding(text(row, ending, "ending"));
  if (!word) bad("ending");
  end.ending = *word;
  readEnd(h.runId, parts, end);
  // Moved in before the bounds check, so that the check is given the run with its end.
  run.end = std::move(end);
  if (const auto field = fieldOutOfBounds(run)) bad(field->c_str());
  return run;
}

}  // namespace results::sqlite
