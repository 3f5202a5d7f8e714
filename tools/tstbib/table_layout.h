// One test as a spreadsheet: a head of rows for the title, the scales and
// their ranges, then a header row and one row per answer (docs/authoring.md,
// "The table"). Both ways go through the source statements, so a table
// builds exactly what the same statements written as source build.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "csv_file.h"
#include "source_model.h"

namespace tstbib {

// The header row of the answers, in its order.
const std::vector<std::string>& answerColumns();

struct TableFault {
  CellPlace at;
  std::string message;
};

// The statements of the test a table holds; a statement's position is its
// row (as the line) and column. A fault names its cell.
std::variant<std::vector<Statement>, TableFault> statementsOfTable(const CsvRead& table);

// The rows of one test's statements, or why a table cannot hold them (dump
// writes every test).
std::variant<std::vector<CsvRow>, std::string> tableOfStatements(const std::vector<Statement>& statements);

}  // namespace tstbib
