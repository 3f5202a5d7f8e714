/*
 * Runs the check command over either one library file or a set of sources, which are first built
 * into a library in memory. Both go through checkLibrary, so sources are judged by the bytes they
 * compile to. For sources, the size of each compiled statement is added up into a map from body
 * offsets back to positions, and every warning is led by the place found there. For a library the
 * warning is led by the file name. The exit status tells errors, warnings and a clean result
 * apart.
 */
#include <algorithm>

#include "checker.h"
#include "commands.h"
#include "files.h"
#include "help.h"
#include "source_input.h"

namespace tstbib {
namespace {

// Where each statement of each test stands in the sources and which bytes
// of the test's body it wrote, so a warning points at its own statement.
struct StatementPlace {
  // Half open: a statement that wrote bytes 10 to 14 has start 10 and end 15.
  std::size_t start = 0, end = 0;  // in the body
  Position at;
  // Points into the SourceFile list, which has to outlive this place.
  const Statement* statement = nullptr;
};

struct EntryPlaces {
  std::string file;
  Position at;  // the test's first statement
  std::vector<StatementPlace> statements;
};

std::string describe(const std::string& file, Position at) {
  return file + ":" + std::to_string(at.line) + ":" + std::to_string(at.column);
}

// The entries are indexed by Warning::entry, so they must stand in the order in which the library
// holds the tests.
struct SourcePlaces {
  std::vector<EntryPlaces> entries;

  // Tries the most exact clue first: the body offset, then the question, the scale, the title
  // statement, and last the test's first statement. An entry number past the list gives an empty
  // string.
  std::string at(const Warning& w) const {
    if (w.entry >= entries.size()) return "";
    const EntryPlaces& e = entries[w.entry];
    const Finding& f = w.about;
    const StatementPlace* found = nullptr;
    if (f.offset) {
      for (const StatementPlace& p : e.statements)
        if (*f.offset >= p.start && *f.offset < p.end) found = &p;
    }
    if (found == nullptr && f.question > 0) found = question(e, f.question);
    if (found == nullptr && f.scale > 0) {
      for (const StatementPlace& p : e.statements) {
        const auto* scale = std::get_if<ScaleStmt>(&p.statement->body);
        if (scale != nullptr && scale->number == f.scale) {
          found = &p;
          break;
        }
      }
    }
    if (found == nullptr) {
      for (const StatementPlace& p : e.statements)
        if (std::holds_alternative<TitleStmt>(p.statement->body)) found = &p;
    }
    if (found == nullptr) return describe(e.file, e.at);
    // Answer numbers start at 1 and 0 means none, so a warning about answer 2 points at
    // answers[1], while one without an answer points at the question.
    if (const auto* q = std::get_if<QuestionStmt>(&found->statement->body);
        q != nullptr && f.answer >= 1 && static_cast<std::size_t>(f.answer) <= q->answers.size())
      return describe(e.file, q->answers[f.answer - 1].at);
    return describe(e.file, found->at);
  }

  // Counts question statements from 1, as the findings number them; null if there are fewer.
  static const StatementPlace* question(const EntryPlaces& e, int number) {
    int seen = 0;
    for (const StatementPlace& p : e.statements)
      if (std::holds_alternative<QuestionStmt>(p.statement->body) && ++seen == number) return &p;
    return nullptr;
  }
};

SourcePlaces placesOf(const std::vector<SourceFile>& files) {
  SourcePlaces places;
  for (const SourceFile& f : files) {
    for (const SourceEntry& e : f.entries) {
      EntryPlaces entry{f.fileName, e.at, {}};
      const NameTable names = questionNames(e);
      std::size_t offset = 0;
      for (const Statement& s : e.statements) {
        // Compiled again just for its length: statements of 5, 12 and 3 bytes get the places 0-5,
        // 5-17 and 17-20. This holds as long as the body is these same bytes joined in order.
        const std::size_t size = compileStatement(s, names).size();
        entry.statements.push_back({offset, offset + size, s.at, &s});
        offset += size;
      }
      places.entries.push_back(std::move(entry));
    }
  }
  return places;
}

// The sources built into one library in memory; errors are reported.
std::optional<Bytes> buildSources(const std::vector<std::string>& paths, std::vector<SourceFile>& files,
                                  SourcePlaces& places, std::ostream& err) {
  auto built = compileSources(paths, err);
  if (!built) return std::nullopt;
  if (built->library.empty()) {
    err << "tstbib check: the sources hold no test; there is nothing to check\n";
    return std::nullopt;
  }
  // The files move to the caller first, because the places keep pointers to statements inside
  // them. The caller declares the files before the places, so they are destroyed after them.
  files = std::move(built->files);
  places = placesOf(files);
  // A member of a local is not moved by a plain return; without the move the whole library would
  // be copied.
  return std::move(built->library);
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
  // A library is checked alone; named next to other inputs it brings up the help text.
  const bool library = inputs.size() == 1 && isLibraryName(inputs[0]);
  if (inputs.empty() || (!library && std::any_of(inputs.begin(), inputs.end(), isLibraryName))) {
    err << helpText("check");
    return Errors;
  }
  std::vector<SourceFile> sources;
  SourcePlaces places;
  // Either branch has already reported its own failure when it gives nullopt.
  const auto file = library ? readLibraryFile(inputs[0], err) : buildSources(inputs, sources, places, err);
  if (!file) return Errors;
  const std::string name = library ? inputs[0] : inputs.size() == 1 ? inputs[0] : "the sources";
  const CheckReport report = checkLibrary(*file, name, options);
  if (report.error) {
    if (library) err << name << ": the program does not load this library; its message: \"" << *report.error << "\"\n";
    else err << "tstbib check: the program would not load what the sources build; its message: \"" << *report.error << "\"\n";
    return Errors;
  }
  // Warnings on sources point at the statement they come from.
  for (const Warning& w : report.warnings) out << (library ? name : places.at(w)) << ": " << w.text << "\n";
  if (report.warnings.empty()) {
    out << name << ": no warnings\n";
    return Clean;
  }
  out << report.warnings.size() << (report.warnings.size() == 1 ? " warning\n" : " warnings\n");
  return Warnings;
}

}  // namespace tstbib
