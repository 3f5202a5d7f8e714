/*
 * Defines the stats command by joining its help text and two output functions to the shared
 * runFigureCommand. Options, reading the store and the exit status are settled there. What is
 * chosen here is the shape of the figures, through stats::statsJson or stats::writeStatsCsv.
 */
#include "stats_output.h"
#include "stats_reading.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres stats DB [FILTERS]\n"
    "                       [--library FILE] [--format json|csv] [-o FILE]\n"
    "The figures of each test as a measure, over the runs that reached a result.\n"
    "A test is its library's SHA-256 and number; random runs are a group of their\n"
    "own per question count. Per shown scale: n, mean, sd, median, min, max,\n"
    "skewness, kurtosis, Cronbach's alpha (over the runs that answered every\n"
    "question once), its standard error of measurement; per question and answer\n"
    "how often it was chosen and the mean totals of the runs that chose it, the\n"
    "item-rest correlation and alpha if the question were left out; flags for\n"
    "answers nobody chose, one answer taking 95% and runs answered in under a\n"
    "second a question. docs/tstres.md gives every formula.\n"
    "  --library FILE   the library the runs were taken from, when it is no longer\n"
    "                   at their path (used only when its SHA-256 is theirs)\n"
    "  --format F       json (the default) or csv (one row per figure)\n"
    "  -o FILE          write FILE instead of the standard output\n"
    "FILTERS are those of list: --test, --respondent, --login, --since, --until,\n"
    "--incomplete, --attempt, --ending.\n"
    "Exit status: 0 written, 1 written without runs that cannot be read (each\n"
    "named on the standard error), 2 errors.\n";

int run(const Args& args, std::ostream& out, std::ostream& err) {
  // Both output functions take the same finished list of tests, and --format decides which one is
  // called, so their signatures must keep matching FigureJson and FigureCsv. statsCommand is used
  // here ahead of its definition below, which needs its declaration from a header.
  return runFigureCommand(statsCommand, args, out, err, stats::statsJson, stats::writeStatsCsv);
}

}  // namespace

const Command statsCommand{"stats", "stats DB [FILTERS] [--format F]   item statistics and reliability",
                           help, run};

}  // namespace tstres
