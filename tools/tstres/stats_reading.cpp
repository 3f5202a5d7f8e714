/*
 * Carries a figure command from its arguments to its output. Options, filter and selection are all
 * checked before the store is opened, so a usage error never touches it. The selected runs then go
 * into one StatsBuilder, whose finished tests are written by the json or csv function passed in.
 */
#include "stats_reading.h"

#include "output_file.h"
#include "run_selection.h"

namespace tstres {

int runFigureCommand(const Command& command, const Args& args, std::ostream& out, std::ostream& err,
                     FigureJson json, FigureCsv csv) {
  std::string error;
  // A copy, so the options added here stay out of the shared list.
  auto valueOptions = filterValueOptions;
  valueOptions.insert({"--format", "-o", "--library"});
  const auto options = readOptions(args, {valueOptions, filterFlags}, error);
  if (!options) return usageError(command, error, err);
  if (options->operands.size() != 1) return usageError(command, "give one store", err);
  const std::string formatName = options->value("--format").value_or("json");
  if (formatName != "json" && formatName != "csv") return usageError(command, "--format takes json or csv", err);
  const auto filter = readFilter(*options, error);
  if (!filter) return usageError(command, error, err);
  const auto selection = readSelection(*options, error);
  if (!selection) return usageError(command, error, err);
  const auto store = openForReading(command.name, options->operands[0], err);
  if (!store) return Errors;
  stats::StatsBuilder builder;
  const int skipped = readSelected(*store, *filter, *selection, [&](const results::RunRecord& r) { builder.add(r); },
                                   command.name, options->operands[0], err);
  stats::KeySource keys(options->value("--library"));
  const auto tests = builder.finish(keys);
  writeOutput(options->value("-o"), out, [&](std::ostream& o) {
    if (formatName == "csv") return csv(o, tests);
    // With the replace handler malformed UTF-8 is written as U+FFFD, where the default handler
    // would throw.
    o << json(tests).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  });
  // Skipped runs do not hold back the output; they only change the exit status.
  return skipped > 0 ? Warnings : Clean;
}

}  // namespace tstres
