// A run's parts (answers, totals, ranges, result lines) written to an
// SQLite store several rows a statement: stepping a statement costs several
// times writing the row it carries, and a merge writes twenty rows a run.
// The parts of many runs are gathered and written together.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "results/engines/sqlite_handle.h"
#include "results/run_record.h"

namespace results::sqlite {

// The parts of some runs, gathered to be written together; the records are
// kept by reference and must outlive it.
class PartRows {
 public:
  void addAnswers(const std::string& runId, const std::vector<AnswerRecord>& answers);
  void addEnd(const std::string& runId, const RunEnd& end);

 private:
  friend class PartWriter;
  struct Line {
    const std::string* runId;
    std::int64_t line;
    const std::string* text;
  };
  std::vector<std::pair<const std::string*, const AnswerRecord*>> answers_;
  std::vector<std::pair<const std::string*, const ScaleTotal*>> totals_;
  std::vector<std::pair<const std::string*, const MatchedRange*>> ranges_;
  std::vector<Line> lines_;
};

class PartWriter {
 public:
  explicit PartWriter(Connection& db) : db_(db) {}

  // Inside the caller's transaction. Answers a run may partly hold already
  // (a run cut off, completed from the spool or by a merge) are added where
  // missing when `answersMayExist`.
  void write(const PartRows& rows, bool answersMayExist);

  // The insert's head and its number of columns.
  struct Table {
    const char* head;
    int columns;
  };

 private:
  template <typename Row, typename BindRow>
  void insertRows(const Table& table, const std::vector<Row>& rows, bool again, const BindRow& bindRow);
  Statement& statement(const Table& table, std::size_t rows, bool again);

  Connection& db_;
  // Prepared once per connection, by table, rows and whether rows may exist.
  std::map<std::pair<const char*, std::size_t>, std::unique_ptr<Statement>> statements_;
};

}  // namespace results::sqlite
