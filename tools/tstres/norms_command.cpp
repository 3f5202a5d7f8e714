/*
 * Hands the norms subcommand over to runFigureCommand, the runner for commands that write figures,
 * and adds only what is particular to it: the help text, the table entry and the two writers,
 * normsJson and writeNormsCsv.
 */
#include "stats_output.h"
#include "stats_reading.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres norms DB [FILTERS]\n"
    "                       [--format json|csv] [-o FILE]\n"
    "The norm table of each test and shown scale, over the runs that reached a\n"
    "result (groups as in stats): each total that occurs, how many runs have it,\n"
    "its percentile rank (runs below and half the runs equal, over n, x 100), its\n"
    "T score (50 + 10 z) and its stanine (bands at 4, 11, 23, 40, 60, 77, 89, 96).\n"
    "  --format F       json (the default) or csv (one row per total)\n"
    "  -o FILE          write FILE instead of the standard output\n"
    "FILTERS are those of list: --test, --respondent, --login, --since, --until,\n"
    "--incomplete, --attempt, --ending.\n"
    "Exit status: 0 written, 1 written without runs that cannot be read (each\n"
    "named on the standard error), 2 errors.\n";

int run(const Args& args, std::ostream& out, std::ostream& err) {
  // This function and the entry below refer to each other, so normsCommand must already be
  // declared by an included header here.
  return runFigureCommand(normsCommand, args, out, err, stats::normsJson, stats::writeNormsCsv);
}

}  // namespace

// A namespace-scope const is private to its source unless declared extern first; that declaration
// is what lets other sources link to the entry.
const Command normsCommand{"norms", "norms DB [FILTERS] [--format F]   percentile, T and stanine per total",
                           help, run};

}  // namespace tstres
