// Tables as spreadsheet programs save them as CSV: ';' or ',' between
// fields, UTF-8 with or without a byte order mark, CR LF or LF line ends,
// fields in double quotes where they hold those (RFC 4180). Read through
// libcsv.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tstbib {

using CsvRow = std::vector<std::string>;  // UTF-8 cells, as the spreadsheet shows them

// A place in a table: 1-based row and column, as a spreadsheet numbers them.
struct CellPlace {
  int row = 0, column = 0;
};

// "B": a column's letters, from 1; "B7": a cell's name.
std::string columnName(int column);
std::string cellName(CellPlace at);

struct CsvError {
  CellPlace at;
  std::string message;
};

struct CsvRead {
  std::vector<CsvRow> rows;
  std::vector<int> rowNumbers;  // each row's number in the file (blank lines are no rows)
  std::optional<CsvError> error;
};

// The rows of a CSV file; its delimiter is the first ';' or ',' outside
// quotes. Line breaks inside a quoted field stay in the cell as LF.
CsvRead readCsv(std::string_view bytes);

// Rows as a spreadsheet in a Russian locale saves them (Excel's "CSV UTF-8"):
// a byte order mark, ';' between fields, CR LF after each row, a field in
// quotes when it holds ';', '"' or a line break; line breaks in a cell as LF.
std::string writeCsv(const std::vector<CsvRow>& rows);

}  // namespace tstbib
