#include <optional>

#include "commands.h"
#include "csv_format.h"
#include "jsonl_format.h"
#include "ordered_formatter.h"
#include "output_file.h"
#include "run_selection.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres export DB --format csv|jsonl [--excel] [FILTERS] [-o FILE]\n"
    "Writes the runs, oldest first, to the standard output or to FILE (replaced\n"
    "only once written whole). Text is UTF-8.\n"
    "  --format csv    one row per run under a header row: run_id, started_at,\n"
    "                  ended_at, ending, duration_s, respondent, login, host,\n"
    "                  test_number, test_title, library_sha256, total_1..total_5,\n"
    "                  ranges (scale:range joined by \";\"), answers\n"
    "                  (question:answer joined by \" \"); quoted as RFC 4180 says\n"
    "  --excel         CSV for a spreadsheet in a Russian locale: a byte order\n"
    "                  mark, \";\" between fields, CRLF line ends, decimal comma\n"
    "  --format jsonl  one JSON object per line and run, with its answers, totals,\n"
    "                  ranges and result lines (docs/results.md gives the shape)\n"
    "  -o FILE         write FILE instead of the standard output (- for it)\n"
    "FILTERS are those of list: --test, --respondent, --login, --since, --until,\n"
    "--incomplete, --attempt, --ending.\n"
    "Exit status: 0 written, 1 written without runs that cannot be read (each\n"
    "named on the standard error), 2 errors.\n";

enum class Format { Csv, Jsonl };

// Returns the runs skipped as unreadable.
int write(results::Store& store, const results::RunFilter& filter, const RunSelection& selection, Format format,
          const CsvStyle& style, const std::string& target, std::ostream& out, std::ostream& err) {
  if (format == Format::Csv) {
    // A row costs about what copying the run for another thread would.
    writeCsvHead(out, style);
    std::string rows;
    const int skipped = readSelected(store, filter, selection, [&](const results::RunRecord& r) {
      appendCsvRow(rows, r, style);
      if (rows.size() >= 1 << 16) {
        out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
        rows.clear();
      }
    }, "export", target, err);
    out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
    return skipped;
  }
  // A JSON line costs several times the reading of its run: formatted beside the reading.
  OrderedFormatter formatter(out, [](std::string& t, const results::RunRecord& r) {
    // Text that is not UTF-8 (a store written by something else) is replaced, never a failure.
    t += runJson(r).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    t += '\n';
  });
  const int skipped =
      readSelected(store, filter, selection, [&](const results::RunRecord& r) { formatter.add(r); }, "export", target, err);
  formatter.finish();
  return skipped;
}

int run(const Args& args, std::ostream& out, std::ostream& err) {
  std::string error;
  auto valueOptions = filterValueOptions;
  valueOptions.insert({"--format", "-o"});
  auto flags = filterFlags;
  flags.insert("--excel");
  const auto options = readOptions(args, {valueOptions, flags}, error);
  if (!options) return usageError(exportCommand, error, err);
  if (options->operands.size() != 1) return usageError(exportCommand, "give one store", err);
  const auto formatName = options->value("--format");
  if (!formatName || (*formatName != "csv" && *formatName != "jsonl")) {
    return usageError(exportCommand, "--format takes csv or jsonl", err);
  }
  const Format format = *formatName == "csv" ? Format::Csv : Format::Jsonl;
  const bool excel = options->flags.contains("--excel");
  if (excel && format != Format::Csv) return usageError(exportCommand, "--excel goes with --format csv", err);
  const auto filter = readFilter(*options, error);
  if (!filter) return usageError(exportCommand, error, err);
  const auto selection = readSelection(*options, error);
  if (!selection) return usageError(exportCommand, error, err);
  const auto store = openForReading("export", options->operands[0], err);
  if (!store) return Errors;
  const CsvStyle style = excel ? spreadsheetCsv() : plainCsv();
  const std::string& target = options->operands[0];
  int skipped = 0;
  writeOutput(options->value("-o"), out, [&](std::ostream& text) {
    skipped = write(*store, *filter, *selection, format, style, target, text, err);
  });
  return skipped > 0 ? Warnings : Clean;
}

}  // namespace

const Command exportCommand{"export", "export DB --format csv|jsonl ...  the runs as CSV or JSON Lines", help, run};

}  // namespace tstres
