// Any bytes as a spreadsheet's table for the authoring tool's import: the
// reader and the layout give statements or one fault at a cell, never a
// crash; a test they build, written as a table and imported again, builds
// the very same bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>

#include "compiler.h"
#include "csv_file.h"
#include "decompiler.h"
#include "fuzz_check.h"
#include "table_layout.h"

namespace {

// The body a table builds, if it builds one.
std::optional<tstbib::Bytes> built(std::string_view table) {
  const tstbib::CsvRead csv = tstbib::readCsv(table);
  if (csv.error) return std::nullopt;
  FUZZ_CHECK(csv.rows.size() == csv.rowNumbers.size());
  auto read = tstbib::statementsOfTable(csv);
  if (std::holds_alternative<tstbib::TableFault>(read)) return std::nullopt;
  tstbib::SourceEntry entry;
  entry.statements = std::move(std::get<std::vector<tstbib::Statement>>(read));
  try {
    return tstbib::compileBody(entry);
  } catch (const tstbib::SourceError&) {
    return std::nullopt;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto body = built({reinterpret_cast<const char*>(data), size});
  if (!body) return 0;
  const auto rows = tstbib::tableOfStatements(tstbib::decompileBody(*body));
  if (!std::holds_alternative<std::vector<tstbib::CsvRow>>(rows)) return 0;
  const auto again = built(tstbib::writeCsv(std::get<std::vector<tstbib::CsvRow>>(rows)));
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(*again == *body);
  return 0;
}
