/*
 * Reads the selected runs of one store and writes them as CSV rows or JSON lines, to the standard
 * output or to the file given with -o. run checks the options before it opens the store, then
 * makes one or two passes: with --norms the first collects the totals from which percentiles are
 * computed, and the last writes the runs. Both passes use the same filter and selection, so a run
 * is ranked among the runs the export is made of. Runs skipped in the writing pass decide between
 * Clean and Warnings.
 */
#include <optional>
#include <sstream>

#include "commands.h"
#include "csv_format.h"
#include "jsonl_format.h"
#include "ordered_formatter.h"
#include "output_file.h"
#include "run_percentiles.h"
#include "run_selection.h"
#include "stats_output.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres export DB --format csv|jsonl [--excel] [--norms] [FILTERS]\n"
    "                     [-o FILE]\n"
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
    "  --norms         each run's percentile rank on each shown scale within its\n"
    "                  group (as tstres norms computes it over the same runs):\n"
    "                  CSV columns percentile_1..percentile_5, JSON \"percentiles\"\n"
    "  -o FILE         write FILE instead of the standard output (- for it)\n"
    "FILTERS are those of list: --test, --respondent, --login, --since, --until,\n"
    "--incomplete, --attempt, --ending.\n"
    "Exit status: 0 written, 1 written without runs that cannot be read (each\n"
    "named on the standard error), 2 errors.\n";

enum class Format { Csv, Jsonl };

std::string percentileText(const std::optional<double>& p, const CsvStyle& style) {
  // No percentile gives an empty field, which keeps the columns after it in place. With a decimal
  // comma a text of 62.5 becomes 62,5.
  if (!p) return "";
  std::string text = stats::numberText(*p);
  for (char& c : text) {
    if (c == '.') c = style.decimalPoint;
  }
  return text;
}

// The percentile fields before the line end of a row (or of the header).
void appendPercentiles(std::string& row, const std::vector<std::string>& fields, const CsvStyle& style) {
  // The row must already end with the style's line end: that many bytes are cut off (two for CRLF)
  // and put back after the new fields. When row holds many rows, only the last is extended. The
  // fields go in unquoted, so they must not hold the separator.
  row.resize(row.size() - style.lineEnd.size());
  for (const auto& f : fields) row += style.separator + f;
  row += style.lineEnd;
}

// Returns the runs skipped as unreadable.
int write(results::Store& store, const results::RunFilter& filter, const RunSelection& selection, Format format,
          const CsvStyle& style, const std::optional<RunPercentiles>& norms, const std::string& target,
          std::ostream& out, std::ostream& err) {
  if (format == Format::Csv) {
    // A row costs about what copying the run for another thread would.
    std::ostringstream head;
    // The head is built in memory first, because the percentile names have to go in before its
    // line end.
    writeCsvHead(head, style);
    std::string headRow = head.str();
    if (norms) appendPercentiles(headRow, {"percentile_1", "percentile_2", "percentile_3", "percentile_4", "percentile_5"}, style);
    out << headRow;
    std::string rows;
    const int skipped = readSelected(store, filter, selection, [&](const results::RunRecord& r) {
      appendCsvRow(rows, r, style);
      if (norms) {
        std::vector<std::string> fields;
        for (const auto& p : norms->of(r)) fields.push_back(percentileText(p, style));
        appendPercentiles(rows, fields, style);
      }
      // Rows are gathered and written out in blocks once they reach 65536 bytes; the rest goes out
      // after the last run.
      if (rows.size() >= 1 << 16) {
        out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
        rows.clear();
      }
    }, "export", target, err);
    out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
    return skipped;
  }
  // A JSON line costs several times the reading of its run: formatted beside the reading.
  OrderedFormatter formatter(out, [&norms](std::string& t, const results::RunRecord& r) {
    auto json = runJson(r);
    if (norms) {
      json["percentiles"] = nlohmann::ordered_json::object();
      const auto p = norms->of(r);
      for (std::size_t s = 0; s < p.size(); ++s) {
        // Index 0 is scale 1. A scale without a percentile is left out of the object, where CSV
        // has an empty field.
        if (p[s]) json["percentiles"][std::to_string(s + 1)] = *p[s];
      }
    }
    // Text that is not UTF-8 (a store written by something else) is replaced, never a failure.
    t += json.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    t += '\n';
  });
  const int skipped =
      readSelected(store, filter, selection, [&](const results::RunRecord& r) { formatter.add(r); }, "export", target, err);
  // finish follows the last add and precedes the return, while out and norms, which the formatter
  // works on, still exist.
  formatter.finish();
  return skipped;
}

int run(const Args& args, std::ostream& out, std::ostream& err) {
  std::string error;
  // Copies, so that adding the options of export leaves the sets of the filters as they were.
  auto valueOptions = filterValueOptions;
  valueOptions.insert({"--format", "-o"});
  auto flags = filterFlags;
  flags.insert({"--excel", "--norms"});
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
  // The groups' norms first: a run's percentile needs every run of its group.
  std::optional<RunPercentiles> norms;
  if (options->flags.contains("--norms")) {
    stats::StatsBuilder totals(false);
    // Unreadable runs turn up in both passes. The warnings of this one go to a stream nobody
    // reads, so err names each such run once, during the write.
    std::ostringstream warnedOnTheWrite;
    readSelected(*store, *filter, *selection, [&](const results::RunRecord& r) { totals.add(r); }, "export", target,
                 warnedOnTheWrite);
    norms.emplace(totals);
  }
  int skipped = 0;
  // skipped is set inside the callback, so the status can be worked out only after writeOutput has
  // returned.
  writeOutput(options->value("-o"), out, [&](std::ostream& text) {
    skipped = write(*store, *filter, *selection, format, style, norms, target, text, err);
  });
  return skipped > 0 ? Warnings : Clean;
}

}  // namespace

const Command exportCommand{"export", "export DB --format csv|jsonl ...  the runs as CSV or JSON Lines", help, run};

}  // namespace tstres
