// import: a spreadsheet's table of one test to a source; table: one test of
// a library to such a table.
#include "commands.h"
#include "compiler.h"
#include "csv_file.h"
#include "decompiler.h"
#include "files.h"
#include "help.h"
#include "library_entries.h"
#include "listing.h"
#include "source_writer.h"
#include "table_layout.h"

namespace tstbib {
namespace {

// Gives both the row and column and the cell's own name, so a fault can be found either way in a
// spreadsheet.
std::string placeText(const std::string& file, CellPlace at) {
  return file + ": row " + std::to_string(at.row) + ", column " + columnName(at.column) + " (" + cellName(at) + ")";
}

// Writes the text's bytes as they are. A failure is reported here, so the callers only turn false
// into Errors.
bool writeText(const std::string& path, const std::string& text, std::ostream& err) {
  std::string why;
  if (writeWholeFile(path, Bytes(text.begin(), text.end()), why)) return true;
  err << "tstbib: cannot write " << path << ": " << why << "\n";
  return false;
}

// "-o FILE" and one input, the two commands' shared arguments.
struct InOut {
  std::string input, output;
  std::optional<int> test;
};

// Takes options in any order; a later -o or -t replaces an earlier one. A second input, an unknown
// option, an option without its value, or -t where no test is taken prints the help and gives
// nothing.
std::optional<InOut> inOut(const Args& args, const std::string& command, bool takesTest, std::ostream& err) {
  InOut io;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    // The value is stepped over unseen, so a file name that begins with "-" is accepted after -o.
    if (args[i] == "-o" && hasValue) io.output = args[++i];
    else if (takesTest && args[i] == "-t" && hasValue) {
      io.test = numberArgument(args[++i], 1, 100);
      if (!io.test) return err << "tstbib " << command << ": -t takes a test number 1..100\n", std::nullopt;
    } else if (args[i].starts_with("-") || !io.input.empty()) {
      return err << helpText(command), std::nullopt;
    } else io.input = args[i];
  }
  if (io.input.empty() || io.output.empty()) return err << helpText(command), std::nullopt;
  return io;
}

}  // namespace

// Goes from bytes to CSV rows, statements, a trial compile and then source text. Writing comes
// last, so an earlier fault leaves an existing output file alone.
int importCommand(const Args& args, std::ostream&, std::ostream& err) {
  const auto io = inOut(args, "import", false, err);
  if (!io) return Errors;
  const auto bytes = readWholeFile(io->input);
  if (!bytes) return err << "tstbib: cannot read " << io->input << "\n", Errors;
  const CsvRead csv = readCsv(*bytes);
  if (csv.error) return err << placeText(io->input, csv.error->at) << ": " << csv.error->message << "\n", Errors;
  auto read = statementsOfTable(csv);
  if (const auto* fault = std::get_if<TableFault>(&read))
    return err << placeText(io->input, fault->at) << ": " << fault->message << "\n", Errors;
  SourceEntry entry;
  entry.statements = std::move(std::get<std::vector<Statement>>(read));
  // What the compiler refuses is named at its cell too.
  try {
    // The result is dropped; the call is made for its faults. Their line and column hold the row
    // and column that the table reader put into each Position.
    compileBody(entry);
  } catch (const SourceError& e) {
    return err << placeText(io->input, {e.at.line, e.at.column}) << ": " << e.message << "\n", Errors;
  }
  const std::string source = "# Made by tstbib import from a table; tstbib table gives the table back.\n" +
                             writeStatements(entry.statements);
  return writeText(io->output, source, err) ? Clean : Errors;
}

// The listing gives the tests their numbers and the split gives their bytes; the entry's offset
// ties the two together.
int tableCommand(const Args& args, std::ostream&, std::ostream& err) {
  const auto io = inOut(args, "table", true, err);
  if (!io) return Errors;
  const auto file = readLibraryFile(io->input, err);
  if (!file) return Errors;
  const Listing listing = scanListing(*file, io->input);
  if (!listing.loaded) return err << "tstbib table: " << io->input << ": the program does not load this library\n", Errors;
  const int count = listing.table->count;
  // Without -t only a library of exactly one test is clear, so a count of 0 is refused here too.
  if (!io->test && count != 1)
    return err << "tstbib table: " << io->input << " lists " << count << " tests; a table holds one: give -t N\n", Errors;
  const int test = io->test.value_or(1);
  if (test > count) return err << "tstbib table: " << io->input << " lists no test " << test << "\n", Errors;
  for (const RawEntry& e : splitLibrary(*file).entries) {
    if (listing.numberAt(e.offset) != test) continue;
    if (e.body.size() < e.storedLength)
      return err << "tstbib table: test " << test << " is cut short in the file; dump writes it\n", Errors;
    const auto rows = tableOfStatements(decompileBody(e.body));
    // A string in place of rows is the reason why a statement does not fit the table.
    if (const auto* why = std::get_if<std::string>(&rows))
      return err << "tstbib table: test " << test << " cannot be written as a table: " << *why << "; dump writes it\n", Errors;
    return writeText(io->output, writeCsv(std::get<std::vector<CsvRow>>(rows)), err) ? Clean : Errors;
  }
  return Errors;  // every listed entry is one of the split entries
}

}  // namespace tstbib
