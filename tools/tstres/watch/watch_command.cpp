/*
 * Checks the watch command's arguments and the terminal, then hands the screen to the watcher
 * until the user leaves. run() turns the options into a run filter and a WatchSetup, and reports
 * mistakes on the ordinary error stream while the screen is still untouched. watchOnTheTerminal()
 * then builds the backend, the store feed and the kit, and turns the ways of leaving into an exit
 * status. commandsWithWatch() puts the command beside the others.
 */
#include "watch/watch_command.h"

#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "cli.h"
#include "dates.h"
#include "kit/exit_request.h"
#include "kit/kit.h"
#include "kit/system_services.h"
#include "results/local_time.h"
#include "terminal/terminal_backend.h"
#include "terminal/terminal_check.h"
#include "watch/watch_feed.h"
#include "watch/watch_screen.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres watch DB [--test TITLE] [--respondent NAME] [--login NAME]\n"
    "                       [--since DATE] [--until DATE] [--incomplete] [--stuck SECONDS]\n"
    "The runs of a class as they happen, on the terminal's full screen, read from\n"
    "the store about once a second: one line per run (who, test, start, the last\n"
    "question answered, answers given, time taken, time left under a limit, time\n"
    "since the last answer, the ending) and the counts above. The store is only\n"
    "read: a server's reader role or a read-only file serves.\n"
    "  --since DATE        runs started at or after DATE (default: today)\n"
    "  --stuck SECONDS     a run in progress with no answer for longer is\n"
    "                      highlighted (default 120)\n"
    "  the other filters as in tstres list.\n"
    "Keys: the arrows, PgUp, PgDn, Home, End choose a run; Enter (or a click on\n"
    "it) shows its answers as tstres show does, Esc goes back; F2 changes the\n"
    "order (by name, by start, by state); F1 lists the keys; Alt+X leaves.\n"
    "Exit status: 0 left with Alt+X, 2 errors (no terminal, a usage error).\n";

constexpr int DefaultStuckS = 120;

// Today's local midnight.
results::Timestamp today() {
  // The local day is written out as text and parsed back as the start of that day, which drops the
  // time of day.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char day[16];
  std::strftime(day, sizeof day, "%Y-%m-%d", &local);
  return *parseDate(day, DayEnd::Start);
}

std::optional<int> seconds(const std::string& text) {
  int value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so it must have stopped at the text's
  // end: "90" passes, "90s" does not. The upper bound is one day.
  if (ec != std::errc() || end != text.data() + text.size() || value < 1 || value > 86400) return std::nullopt;
  return value;
}

std::string titleOf(const results::RunFilter& f) {
  if (f.testTitle) return *f.testTitle;
  return "все тесты";
}

int watchOnTheTerminal(const std::string& target, const results::RunFilter& filter, const watch::WatchSetup& setup) {
  terminal::TerminalBackend backend;
  // After the backend, so it goes first: the reading stops before the
  // terminal is given back.
  watch::StoreFeed feed(target, filter, std::chrono::seconds(1));
  kit::SystemClock clock;
  kit::SystemMemory memory;
  kit::SilentSound sound;
  try {
    kit::Kit kit{{backend, clock, memory, sound}};
    watch::runWatch(kit, feed, setup, [] { return results::localNow(); });
  } catch (const terminal::TerminalSignal& s) {
    // The terminal is given back before the signal is raised again, since that may end the process
    // here.
    backend.end();
    s.reraise();
  } catch (const kit::BreakRequested&) {
  } catch (const kit::ExitRequested&) {
  }
  // Break and exit requests arrive here too and count as an ordinary leaving.
  backend.end();
  return Clean;
}

int run(const Args& args, std::ostream&, std::ostream& err) {
  std::string error;
  OptionTable table{filterValueOptions, filterFlags};
  table.withValue.insert("--stuck");
  const auto options = readOptions(args, table, error);
  if (!options) return usageError(watchCommand, error, err);
  if (options->operands.size() != 1) return usageError(watchCommand, "give one store", err);
  auto filter = readFilter(*options, error);
  if (!filter) return usageError(watchCommand, error, err);
  // Fixed once at the start: a watch left running past midnight keeps its first day as the lower
  // bound.
  if (!filter->since) filter->since = today();
  watch::WatchSetup setup;
  setup.title = titleOf(*filter);
  if (const auto stuck = options->value("--stuck")) {
    const auto s = seconds(*stuck);
    if (!s) return usageError(watchCommand, "--stuck takes seconds from 1 to 86400", err);
    setup.stuckAfterCs = std::int64_t{*s} * 100;
  } else {
    setup.stuckAfterCs = std::int64_t{DefaultStuckS} * 100;
  }
  const char* term = std::getenv("TERM");
  if (const auto problem = terminal::unusableTerminal(STDIN_FILENO, STDOUT_FILENO, term ? term : "")) {
    err << "tstres watch: " << *problem << "\n";
    return Errors;
  }
  return watchOnTheTerminal(options->operands[0], *filter, setup);
}

}  // namespace

// The header's extern declaration gives this const object external linkage and lets run() name it
// above its definition.
const Command watchCommand{"watch", "watch DB [FILTERS]                a class's runs live, full screen", help, run};

// Adds to its own copy of the table; the pointer stays good because watchCommand lives as long as
// the program.
std::vector<const Command*> commandsWithWatch() {
  std::vector<const Command*> all = commandTable();
  all.push_back(&watchCommand);
  return all;
}

}  // namespace tstres
