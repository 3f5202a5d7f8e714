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

// Where each question of each test stands in the sources: "file:line".
struct SourcePlaces {
  std::vector<std::vector<std::string>> entries;  // [entry][question - 1]
  std::vector<std::string> entryFiles;

  std::string at(const Warning& w) const {
    if (w.entry >= entries.size()) return "";
    const auto& questions = entries[w.entry];
    if (w.question >= 1 && static_cast<std::size_t>(w.question) <= questions.size())
      return questions[w.question - 1];
    return entryFiles[w.entry];
  }
};

SourcePlaces placesOf(const std::vector<SourceFile>& files) {
  SourcePlaces places;
  for (const SourceFile& f : files) {
    for (const SourceEntry& e : f.entries) {
      places.entryFiles.push_back(f.fileName + ":" + std::to_string(e.at.line));
      std::vector<std::string> questions;
      for (const Statement& s : e.statements)
        if (std::holds_alternative<QuestionStmt>(s.body)) questions.push_back(f.fileName + ":" + std::to_string(s.at.line));
      places.entries.push_back(std::move(questions));
    }
  }
  return places;
}

// The sources built into one library in memory; errors are reported.
std::optional<Bytes> buildSources(const std::vector<std::string>& paths, SourcePlaces& places, std::ostream& err) {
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
  if (c.library.empty()) {
    err << "tstbib check: the sources hold no test; there is nothing to check\n";
    return std::nullopt;
  }
  places = placesOf(files);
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
  SourcePlaces places;
  const auto file = library ? readLibraryFile(inputs[0], err) : buildSources(inputs, places, err);
  if (!file) return Errors;
  const std::string name = library ? inputs[0] : inputs.size() == 1 ? inputs[0] : "the sources";
  const CheckReport report = checkLibrary(*file, name, options);
  if (report.error) {
    err << name << ": " << *report.error << "\n";
    return Errors;
  }
  // Warnings on sources point at the question's line, or the test's.
  for (const Warning& w : report.warnings) out << (library ? name : places.at(w)) << ": " << w.text << "\n";
  if (report.warnings.empty()) {
    out << name << ": no warnings\n";
    return Clean;
  }
  out << report.warnings.size() << (report.warnings.size() == 1 ? " warning\n" : " warnings\n");
  return Warnings;
}

}  // namespace tstbib
