// One run as one CSV row, in the fixed columns of `tstres export --format csv`.
#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "results/run_record.h"

namespace tstres {

// Plain CSV: ",", LF, no byte order mark, "." in numbers. The spreadsheet
// form: a UTF-8 byte order mark, ";", CRLF, a decimal comma, and texts that
// a spreadsheet would take for a formula led by an apostrophe.
struct CsvStyle {
  char separator = ',';
  std::string_view lineEnd = "\n";
  bool byteOrderMark = false;
  char decimalPoint = '.';
  bool guardFormulas = false;
};
CsvStyle plainCsv();
CsvStyle spreadsheetCsv();

// A field quoted as RFC 4180 says: in double quotes, with quotes doubled,
// when it holds the separator, a quote or a line break; as it is otherwise.
std::string csvField(std::string_view text, const CsvStyle& style);

// The byte order mark (when the style has one) and the header row.
void writeCsvHead(std::ostream& out, const CsvStyle& style);
void writeCsvRow(std::ostream& out, const results::RunRecord& run, const CsvStyle& style);
// The same row appended to a text.
void appendCsvRow(std::string& out, const results::RunRecord& run, const CsvStyle& style);

}  // namespace tstres
