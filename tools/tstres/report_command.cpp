/*
 * Writes the HTML report of a store's runs. run checks the options, the filter and the selection
 * before it opens the store, so a usage error costs no reading. writeReport then reads the runs
 * once into two builders, one for the charts and run list and one for the test measures, finishes
 * both, lends the library's answer labels to the chart figures, and passes everything to the page
 * writer through writeOutput. Failures to write are caught at two levels, the output file in
 * writeReport and the temporary file in run, and both are told in Russian.
 */
#include "report_command.h"

#include <cerrno>
#include <cstring>

#include "files/scratch_file.h"
#include "output_file.h"
#include "run_selection.h"
#include "report_figures.h"
#include "report_html.h"
#include "test_key.h"
#include "results/local_time.h"

namespace tstres {
namespace {

const char* const help =
    "usage: tstres report DB [FILTERS] [--library FILE] [-o FILE]\n"
    "Writes one self-contained HTML page (UTF-8, inline CSS and SVG, nothing\n"
    "fetched, no script) to the standard output or to FILE (replaced only once\n"
    "written whole). Per test: the runs by ending, the dates, the median and\n"
    "quartiles of the duration; per scale a histogram of the totals under the\n"
    "score ranges, and how many runs fell in each range; per question how often\n"
    "each answer was chosen and the median time to answer; the runs, newest\n"
    "first. The page prints on A4.\n"
    "The figures of the test as a measure and its norms are those of stats and\n"
    "norms; a test's random runs are a group of their own per question count.\n"
    "  --library FILE  the library the runs were taken from, when it is no longer\n"
    "                  at their path (its words are used only when its SHA-256 is\n"
    "                  theirs)\n"
    "  -o FILE         write FILE instead of the standard output (- for it)\n"
    "FILTERS are those of list: --test, --respondent, --login, --since, --until,\n"
    "--incomplete, --attempt, --ending.\n"
    "Exit status: 0 written, 1 written without runs that cannot be read (each\n"
    "named on the standard error), 2 errors.\n";

// The filters as the user gave them, for the page's heading.
std::string filterWords(const Options& options) {
  // The names come from sorted sets, so the words stand in that order and not as typed: --test A
  // --login B reads "--login B --test A". Flags follow the valued options.
  std::string words;
  for (const std::string& name : filterValueOptions) {
    if (const auto v = options.value(name)) words += (words.empty() ? "" : " ") + name + " " + *v;
  }
  for (const std::string& flag : filterFlags) {
    if (options.flags.contains(flag)) words += (words.empty() ? "" : " ") + flag;
  }
  return words;
}

std::string outputReason(int error) {
  // A used-up quota and a file over the size limit are told as a full disk. Any other error keeps
  // the system's own text.
  switch (error) {
    case ENOENT: return "нет такого каталога";
    case ENOTDIR: return "в пути не каталог, а файл";
    case EISDIR: return "это каталог";
    case EACCES:
    case EPERM: return "нет доступа";
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return "нет места на диске";
    case EROFS: return "файловая система только для чтения";
    default: return std::strerror(error);
  }
}

// Which runs counted, in the page's words.
std::string selectionWords(const RunSelection& selection) {
  // Without a set of endings the sentence says that any ending counts; with one, each ending is
  // named after the colon.
  std::string words = selection.attempt == Attempt::First  ? "Учтена первая попытка каждого человека в каждом тесте"
                      : selection.attempt == Attempt::Last ? "Учтена последняя попытка каждого человека в каждом тесте"
                                                           : "Учтены все попытки";
  if (!selection.endings) return words + ", с любым окончанием.";
  words += ", с окончанием:";
  for (const auto& e : *selection.endings) words += " " + e;
  return words + ".";
}

// The library's labels for the answer bars, and the answers it offers that
// nobody chose, where the library of the runs was found.
void lendLabels(std::vector<report::TestFigures>& tests, const std::vector<stats::TestStats>& measured) {
  for (auto& t : tests) {
    for (const auto& m : measured) {
      // The same library hash, test number and random count make the same group. A group with a
      // non-empty keyWhyNot lends nothing, and its charts keep the labels they have.
      if (m.key != stats::GroupKey{t.librarySha256, t.testNumber, t.randomCount} || !m.keyWhyNot.empty()) continue;
      for (auto& q : t.questions) {
        for (const auto& mq : m.questions) {
          if (mq.question != q.question) continue;
          for (const auto& a : mq.answers) {
            // Relies on choices holding answer n at index n - 1 and on the library's answers
            // coming in order from 1. With three choices and a fourth answer in the library, 4 > 3
            // appends it with count 0, and the next line labels index 3. Without the append that
            // index would be past the end.
            if (a.answer > static_cast<int>(q.choices.size())) q.choices.push_back({a.answer, "", 0});
            q.choices[static_cast<std::size_t>(a.answer - 1)].label = a.label;
          }
        }
      }
    }
  }
}

// The store read into both builders, and the page written.
int writeReport(const Options& options, const results::RunFilter& filter, const RunSelection& selection,
                results::Store& store, std::ostream& out, std::ostream& err) {
  report::FigureBuilder figures;
  stats::StatsBuilder measures;
  const int skipped =
      readSelected(store, filter, selection, [&](const results::RunRecord& r) {
        // Both builders see the same runs in the same order, so charts and measures rest on one
        // selection and the store is read once.
        figures.add(r);
        measures.add(r);
      }, "report", options.operands[0], err);
  const report::PageContext context{options.operands[0], filterWords(options), selectionWords(selection),
                                    results::localNow()};
  stats::KeySource keys(options.value("--library"));
  const auto measured = measures.finish(keys);
  // Not const, because lendLabels adds labels and unchosen answers to it. It has to run before the
  // page is written.
  auto tests = figures.finish();
  lendLabels(tests, measured);
  try {
    // The lambda borrows the figures and the run list by reference; they live until writeOutput
    // returns, which is as long as it is used.
    writeOutput(options.value("-o"), out,
                [&](std::ostream& text) { report::writePage(text, tests, figures.runList(), measured, context); });
  } catch (const OutputError& e) {
    // The page is the operator's, in Russian; so is what kept it from the disk.
    err << "tstres report: не удаётся записать " << e.file() << ": " << outputReason(e.error()) << "\n";
    return Errors;
  }
  // Reached only once the page is written, so Warnings means a complete page that lacks the
  // unreadable runs.
  return skipped > 0 ? Warnings : Clean;
}

int run(const Args& args, std::ostream& out, std::ostream& err) {
  std::string error;
  // A copy, since the shared set is const and also feeds filterWords, which should not list -o or
  // --library.
  auto valueOptions = filterValueOptions;
  valueOptions.insert({"-o", "--library"});
  const auto options = readOptions(args, {valueOptions, filterFlags}, error);
  if (!options) return usageError(reportCommand, error, err);
  if (options->operands.size() != 1) return usageError(reportCommand, "give one store", err);
  const auto filter = readFilter(*options, error);
  if (!filter) return usageError(reportCommand, error, err);
  const auto selection = readSelection(*options, error);
  if (!selection) return usageError(reportCommand, error, err);
  const auto store = openForReading("report", options->operands[0], err);
  if (!store) return Errors;

  // Covers reading as well as writing, because a ScratchError is not an OutputError and passes the
  // catch in writeReport.
  try {
    return writeReport(*options, *filter, *selection, *store, out, err);
  } catch (const files::ScratchError& e) {
    // The runs are kept on disk while the page is made (docs/report.md, "Memory").
    err << "tstres report: не удаётся записать временный файл в " << e.directory() << ": "
        << outputReason(e.code().value()) << "\n";
    return Errors;
  }
}

}  // namespace

const Command reportCommand{"report", "report DB [FILTERS] [-o FILE]     the runs as an HTML page of charts", help,
                            run};

}  // namespace tstres
