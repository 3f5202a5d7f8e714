// Reading a run out of an SQLite store, checking every value's type and
// range: a store written by something else may hold anything, and a value
// of the wrong kind is a bad run, never read as 0.
#pragma once

#include <string>

#include "results/engines/bad_value.h"
#include "results/engines/sqlite_handle.h"
#include "results/run_record.h"

namespace results::sqlite {

// The columns of runs that readRun expects, in its order: the start's
// fields (run_fields.h), then ended_at and ending. A field whose column a
// store of schema `version` lacks (an older store read as it is) is NULL.
std::string runColumns(int version);
// How many runColumns gives.
int runColumnCount();

// The statements that read one run's parts, prepared once per query.
struct PartReaders {
  explicit PartReaders(Connection& db);
  Statement answers, totals, ranges, lines;
};

// A row of runColumns(version) into a record, with its parts. Throws BadValue.
RunRecord readRun(const Statement& row, PartReaders& parts, int version);

}  // namespace results::sqlite
