// Reading runs from the server: one query gives each run with all its parts
// (answers, totals, ranges, lines as JSON arrays), read through a cursor in
// batches, so a store of any size is read in one pass with bounded memory.
#pragma once

#include <string>

#include "results/engines/bad_value.h"
#include "results/engines/pg_connection.h"
#include "results/run_record.h"

namespace results::pg {

// SELECT ... FROM tst.run_starts s LEFT JOIN tst.run_ends e, up to WHERE;
// the caller adds its conditions and order. Columns as readRun reads them:
// the start's fields (run_fields.h), a field whose column a store of schema
// `version` lacks as NULL, then the end and the parts.
std::string runQuery(int version);

// Row `i` of a runQuery result. Throws BadValue.
RunRecord readRun(const Result& rows, int i);

}  // namespace results::pg
