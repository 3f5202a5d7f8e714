/*
 * Prints the chosen runs of one store as tab-separated rows. The run function works in stages: it
 * parses the arguments, builds the filter and the selection from the same options, opens the
 * store, and then hands readSelected a callback that writes one row per record it is given. Each
 * stage returns early on failure, so no row goes to the output unless the whole command line was
 * accepted and the store opened.
 */
#include "commands.h"
#include "run_selection.h"
#include "run_text.h"

namespace tstres {
namespace {

// The field order and the exit statuses promised here are produced by hand in run, so a change to
// either has to be made in both places.
const char* const help =
    "usage: tstres list DB [--test TITLE] [--respondent NAME] [--login NAME]\n"
    "                      [--since DATE] [--until DATE] [--incomplete]\n"
    "                      [--attempt first|last|all] [--ending LIST]\n"
    "One line per run, oldest first, fields separated by tabs: run id, start time,\n"
    "respondent, login, test title, ending (end, time_limit, interrupted, or\n"
    "incomplete for a run that never ended), duration in seconds, and the role\n"
    "the server says recorded the run (empty for a file store).\n"
    "  --test TITLE        runs of the test of that title\n"
    "  --respondent NAME   runs of that respondent\n"
    "  --login NAME        runs under that login name\n"
    "  --since DATE        runs started at or after DATE\n"
    "  --until DATE        runs started before DATE (a bare day: before its end)\n"
    "  --incomplete        only runs with no ending\n"
    "  --attempt WHICH     one run per person (the respondent, else the login)\n"
    "                      and test: the first, the last, or all (the default),\n"
    "                      among the runs of the endings asked for\n"
    "  --ending LIST       runs of these endings, joined by commas: end,\n"
    "                      time_limit, interrupted, none (never ended)\n"
    "DATE is YYYY-MM-DD (local time) or YYYY-MM-DDTHH:MM[:SS[.ss]], local or\n"
    "with Z or an offset such as +03:00.\n"
    "Exit status: 0 listed, 1 listed but for runs that cannot be read (each named\n"
    "on the standard error), 2 errors.\n";

int run(const Args& args, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto options = readOptions(args, {filterValueOptions, filterFlags}, error);
  if (!options) return usageError(listCommand, error, err);
  // Exactly one operand is accepted: none and two or more are both usage errors.
  if (options->operands.size() != 1) return usageError(listCommand, "give one store", err);
  const auto filter = readFilter(*options, error);
  if (!filter) return usageError(listCommand, error, err);
  const auto selection = readSelection(*options, error);
  if (!selection) return usageError(listCommand, error, err);
  const auto store = openForReading("list", options->operands[0], err);
  if (!store) return Errors;
  // Rows are written as the records arrive and in that order; nothing here collects or sorts them.
  const int skipped = readSelected(*store, *filter, *selection, [&](const results::RunRecord& r) {
    const auto duration = durationCs(r);
    // The free-text fields go through oneLine because a raw tab or line break in a name or title
    // would break the row. A missing ending or duration still leaves its tabs in place, so a row
    // has eight fields and a script can address them by position.
    out << r.header.runId << '\t' << results::toIso(r.header.startedAt) << '\t' << oneLine(r.header.respondent)
        << '\t' << oneLine(r.header.login) << '\t' << oneLine(r.header.testTitle) << '\t'
        << (r.end ? results::endingName(r.end->ending) : "incomplete") << '\t'
        << (duration ? secondsText(*duration) : "") << '\t' << oneLine(r.header.recordedBy) << '\n';
  }, "list", options->operands[0], err);
  // Rows already written stand even when some runs were skipped; only the exit status tells the
  // caller the list is short.
  return skipped > 0 ? Warnings : Clean;
}

}  // namespace

// The run function above uses this object before its definition, so an included header has to
// declare it.
const Command listCommand{"list", "list DB [FILTERS]                 one line per run", help, run};

}  // namespace tstres
