#include "csv_file.h"

#include <csv.h>

#include <memory>

#include "kit/utf8.h"

namespace tstbib {
namespace {

constexpr std::string_view Bom = "\xEF\xBB\xBF";

// ';' or ',': whichever comes first outside quotes in the first row.
char delimiterOf(std::string_view text) {
  bool quoted = false;
  for (char c : text) {
    if (c == '"') quoted = !quoted;
    else if (!quoted && (c == ';' || c == ',')) return c;
    else if (!quoted && (c == '\n' || c == '\r')) break;
  }
  return ';';
}

struct Collect {
  std::vector<CsvRow> rows;
  CsvRow row;
};

void onField(void* data, std::size_t size, void* sink) {
  auto& c = *static_cast<Collect*>(sink);
  std::string cell(data == nullptr ? "" : std::string(static_cast<const char*>(data), size));
  // A line break inside a cell, whatever the file's line ends, is LF.
  std::string out;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\r') {
      out += '\n';
      if (i + 1 < cell.size() && cell[i + 1] == '\n') ++i;
    } else out += cell[i];
  }
  c.row.push_back(std::move(out));
}

void onRow(int, void* sink) {
  auto& c = *static_cast<Collect*>(sink);
  c.rows.push_back(std::move(c.row));
  c.row.clear();
}

// Fields keep their blanks: a label may begin with one.
int noSpace(unsigned char) { return 0; }

struct ParserFree {
  void operator()(csv_parser* p) const {
    csv_free(p);
    delete p;
  }
};

// The first byte that is not UTF-8, as a place in the rows read so far.
std::optional<std::size_t> notUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto d = kit::utf8::decode(text.substr(i));
    if (d.kind != kit::utf8::Decoded::Char) return i;
    i += d.length;
  }
  return std::nullopt;
}

// Row and column of a byte offset: rows and fields counted outside quotes.
CellPlace placeOf(std::string_view text, std::size_t offset, char delimiter) {
  CellPlace at{1, 1};
  bool quoted = false;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    const char c = text[i];
    if (c == '"') quoted = !quoted;
    else if (quoted) continue;
    else if (c == delimiter) ++at.column;
    else if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++at.row;
      at.column = 1;
    }
  }
  return at;
}

// The file's row number of each row that is not blank, as the reader
// gives them: row ends counted outside quotes.
std::vector<int> rowNumbersOf(std::string_view text) {
  std::vector<int> numbers;
  int row = 1;
  bool quoted = false, content = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool crBeforeLf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    if (c == '"') quoted = !quoted;
    if (quoted || crBeforeLf || (c != '\n' && c != '\r')) {
      content = content || !crBeforeLf;
      continue;
    }
    if (content) numbers.push_back(row);
    ++row;
    content = false;
  }
  if (content) numbers.push_back(row);
  return numbers;
}

bool quoteNeeded(const std::string& cell) { return cell.find_first_of(";\"\r\n") != std::string::npos; }

}  // namespace

std::string columnName(int column) {
  std::string letters;
  for (int c = column; c > 0; c = (c - 1) / 26) letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
  return letters;
}

std::string cellName(CellPlace at) { return columnName(at.column) + std::to_string(at.row); }

CsvRead readCsv(std::string_view bytes) {
  CsvRead out;
  if (bytes.starts_with(Bom)) bytes.remove_prefix(Bom.size());
  const char delimiter = delimiterOf(bytes);
  if (const auto bad = notUtf8(bytes)) {
    out.error = CsvError{placeOf(bytes, *bad, delimiter),
                         "this is not UTF-8; save the table as CSV in UTF-8 (\"CSV UTF-8\")"};
    return out;
  }
  std::unique_ptr<csv_parser, ParserFree> parser(new csv_parser);
  if (csv_init(parser.get(), CSV_STRICT | CSV_STRICT_FINI) != 0) {
    delete parser.release();
    out.error = CsvError{{1, 1}, "the CSV reader could not start"};
    return out;
  }
  csv_set_delim(parser.get(), static_cast<unsigned char>(delimiter));
  csv_set_space_func(parser.get(), noSpace);
  Collect collect;
  const std::size_t read = csv_parse(parser.get(), bytes.data(), bytes.size(), onField, onRow, &collect);
  if (read != bytes.size() || csv_fini(parser.get(), onField, onRow, &collect) != 0) {
    // A quote inside an unquoted field, or a quoted field never closed.
    out.error = CsvError{placeOf(bytes, read, delimiter),
                         "a double quote stands inside a field that does not begin with one, or a quoted field "
                         "is not closed"};
    return out;
  }
  out.rows = std::move(collect.rows);
  out.rowNumbers = rowNumbersOf(bytes);
  out.rowNumbers.resize(out.rows.size(), out.rowNumbers.empty() ? 1 : out.rowNumbers.back());
  return out;
}

std::string writeCsv(const std::vector<CsvRow>& rows) {
  std::string out(Bom);
  for (const CsvRow& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) out += ';';
      if (!quoteNeeded(row[i])) {
        out += row[i];
        continue;
      }
      out += '"';
      for (char c : row[i]) out += c == '"' ? std::string("\"\"") : std::string(1, c);
      out += '"';
    }
    out += "\r\n";
  }
  return out;
}

}  // namespace tstbib
