#include <algorithm>

#include "checker.h"
#include "commands.h"
#include "files.h"
#include "help.h"
#include "source_reader.h"

namespace tstbib {
namespace {

bool isLibraryName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.ends_with(".bib");
}

// The sources built into one library in memory; errors are reported.
std::optional<Bytes> buildSources(const std::vector<std::string>& paths, std::ostream& err) {
  std::vector<SourceFile> files;
  for (const std::string& path : paths) {
    const auto text = readWholeFile(path);
    if (!text) {
      err << "tstbib: cannot read " << path << "\n";
      return std::nullopt;
    }
    ReadResult r = readSource(*text, path);
    if (r.error) {
      err << r.error->describe() << "\n";
      return std::nullopt;
    }
    files.push_back(std::move(*r.file));
  }
  CompileResult c = compileLibrary(files);
  if (c.error) {
    err << c.error->describe() << "\n";
    return std::nullopt;
  }
  return std::move(c.library);
}

}  // namespace

int checkCommand(const Args& args, std::ostream& out, std::ostream& err) {
  CheckOptions options;
  std::vector<std::string> inputs;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--random" && i + 1 < args.size()) {
      options.randomRun = numberArgument(args[++i], 1, 99);
      if (!options.randomRun) {
        err << "tstbib check: --random takes a number of questions 1..99\n";
        return Errors;
      }
    } else if (args[i].starts_with("-")) {
      err << "tstbib check: unknown option " << args[i] << "\n" << helpText("check");
      return Errors;
    } else inputs.push_back(args[i]);
  }
  const bool library = inputs.size() == 1 && isLibraryName(inputs[0]);
  if (inputs.empty() || (!library && std::any_of(inputs.begin(), inputs.end(), isLibraryName))) {
    err << helpText("check");
    return Errors;
  }
  const auto file = library ? readLibraryFile(inputs[0], err) : buildSources(inputs, err);
  if (!file) return Errors;
  const std::string name = library ? inputs[0] : inputs.size() == 1 ? inputs[0] : "the sources";
  const CheckReport report = checkLibrary(*file, name, options);
  if (report.error) {
    err << name << ": " << *report.error << "\n";
    return Errors;
  }
  for (const std::string& w : report.warnings) out << name << ": " << w << "\n";
  if (report.warnings.empty()) {
    out << name << ": no warnings\n";
    return Clean;
  }
  out << report.warnings.size() << (report.warnings.size() == 1 ? " warning\n" : " warnings\n");
  return Warnings;
}

}  // namespace tstbib
