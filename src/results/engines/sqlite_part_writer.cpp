/*
 * Gathers pointers to the answers, totals, ranges and result lines of one or more runs, then
 * writes each kind with multi-row inserts. Rows are cut into slices, each bound into a statement
 * prepared for its table and slice length and kept for reuse. While foreign keys are enforced, the
 * runs' own rows must be in the store first.
 */
#include "results/engines/sqlite_part_writer.h"

#include <algorithm>

namespace results::sqlite {
namespace {

// Up to this many rows a statement (at most 7 x 64 parameters, well within
// SQLite's bound).
constexpr std::size_t RowsPerStatement = 64;

// The number must equal the columns named in the head: it sets both the placeholders of a tuple
// and the distance between two rows' parameters.
constexpr PartWriter::Table AnswerRows{
    "INSERT INTO answers (run_id, seq, question, answer, label, elapsed_cs, scored)", 7};
constexpr PartWriter::Table TotalRows{"INSERT INTO totals (run_id, scale, name, total)", 4};
constexpr PartWriter::Table RangeRows{"INSERT INTO ranges (run_id, scale, \"range\", low, high, text)", 6};
constexpr PartWriter::Table LineRows{"INSERT INTO result_lines (run_id, line, text)", 3};

// Three columns and two rows give "VALUES (?, ?, ?), (?, ?, ?)". The first tuple is written
// unconditionally, so rows must be at least 1.
std::string insertSql(const PartWriter::Table& table, std::size_t rows, bool again) {
  std::string tuple = "(?";
  for (int c = 1; c < table.columns; ++c) tuple += ", ?";
  tuple += ")";
  std::string sql = std::string(table.head) + " VALUES " + tuple;
  for (std::size_t r = 1; r < rows; ++r) sql += ", " + tuple;
  return again ? sql + " ON CONFLICT DO NOTHING" : sql;
}

}  // namespace

void PartRows::addAnswers(const std::string& runId, const std::vector<AnswerRecord>& answers) {
  for (const AnswerRecord& a : answers) answers_.emplace_back(&runId, &a);
}

void PartRows::addEnd(const std::string& runId, const RunEnd& end) {
  for (const ScaleTotal& t : end.totals) totals_.emplace_back(&runId, &t);
  for (const MatchedRange& r : end.ranges) ranges_.emplace_back(&runId, &r);
  // Numbering starts at 1 on each call, so every run's lines have their own sequence, by which
  // they are sorted when read.
  std::int64_t n = 0;
  for (const std::string& text : end.resultLines) lines_.push_back({&runId, ++n, &text});
}

void PartWriter::write(const PartRows& rows, bool answersMayExist) {
  using Answer = std::pair<const std::string*, const AnswerRecord*>;
  // Only answers may skip keys already there; in the three tables below a repeated key is a
  // conflict.
  insertRows(AnswerRows, rows.answers_, answersMayExist, [](Statement& st, int at, const Answer& row) {
    const AnswerRecord& a = *row.second;
    st.bindKept(at + 1, *row.first).bind(at + 2, std::int64_t{a.seq}).bind(at + 3, std::int64_t{a.question});
    st.bind(at + 4, std::int64_t{a.answer}).bindKept(at + 5, a.label).bind(at + 6, a.elapsedCs);
    st.bind(at + 7, std::int64_t{a.scored});
  });
  using Total = std::pair<const std::string*, const ScaleTotal*>;
  insertRows(TotalRows, rows.totals_, false, [](Statement& st, int at, const Total& row) {
    const ScaleTotal& t = *row.second;
    st.bindKept(at + 1, *row.first).bind(at + 2, std::int64_t{t.scale}).bindKept(at + 3, t.name);
    st.bind(at + 4, std::int64_t{t.total});
  });
  using Range = std::pair<const std::string*, const MatchedRange*>;
  insertRows(RangeRows, rows.ranges_, false, [](Statement& st, int at, const Range& row) {
    const MatchedRange& r = *row.second;
    st.bindKept(at + 1, *row.first).bind(at + 2, std::int64_t{r.scale}).bind(at + 3, std::int64_t{r.range});
    st.bind(at + 4, std::int64_t{r.low}).bind(at + 5, std::int64_t{r.high}).bindKept(at + 6, r.text);
  });
  insertRows(LineRows, rows.lines_, false, [](Statement& st, int at, const PartRows::Line& row) {
    st.bindKept(at + 1, *row.runId).bind(at + 2, row.line).bindKept(at + 3, *row.text);
  });
}

template <typename Row, typename BindRow>
void PartWriter::insertRows(const Table& table, const std::vector<Row>& rows, bool again, const BindRow& bindRow) {
  // 130 rows go as 64, 64 and 2; an empty list prepares and runs nothing.
  for (std::size_t from = 0; from < rows.size(); from += RowsPerStatement) {
    const std::size_t n = std::min(RowsPerStatement, rows.size() - from);
    Statement& st = statement(table, n, again);
    // The offset is the number of parameters before the row, and SQLite counts them from 1: the
    // third answer has offset 2 * 7 = 14, so its run id is parameter 15.
    for (std::size_t i = 0; i < n; ++i) bindRow(st, static_cast<int>(i) * table.columns, rows[from + i]);
    st.run();
  }
}

Statement& PartWriter::statement(const Table& table, std::size_t rows, bool again) {
  // Both forms of one length get their own key: 64 rows give 128, or 129 with the conflict clause.
  // The head is compared as a pointer, not as text.
  auto& slot = statements_[{table.head, rows * 2 + (again ? 1 : 0)}];
  if (!slot) slot = std::make_unique<Statement>(db_, insertSql(table, rows, again));
  return *slot;
}

}  // namespace results::sqlite
