#include "stats_reading.h"

#include "output_file.h"
#include "run_selection.h"

namespace tstres {

int writeOutput(const char* command, const std::optional<std::string>& file, std::ostream& out, std::ostream& err,
                const std::function<void(std::ostream&)>& write) {
  if (file) {
    OutputFile output(*file);
    write(output.stream());
    output.commit();
    return Clean;
  }
  write(out);
  out.flush();
  if (!out) return err << "tstres " << command << ": cannot write the standard output\n", Errors;
  return Clean;
}

int runFigureCommand(const Command& command, const Args& args, std::ostream& out, std::ostream& err,
                     const FigureWriter& write) {
  std::string error;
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
  forEachSelected(*store, *filter, *selection, [&](const results::RunRecord& r) { builder.add(r); });
  stats::KeySource keys(options->value("--library"));
  const auto tests = builder.finish(keys);
  const FigureFormat format = formatName == "csv" ? FigureFormat::Csv : FigureFormat::Json;
  return writeOutput(command.name, options->value("-o"), out, err,
                     [&](std::ostream& o) { write(o, tests, format); });
}

}  // namespace tstres
