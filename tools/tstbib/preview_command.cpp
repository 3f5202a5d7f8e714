/*
 * Draws one screen of a test as text, either at a question or where a given list of answers leads.
 * Arguments are read and checked first, then a library is loaded or a source is compiled in
 * memory, so both kinds of input reach the run as the same library bytes. A question name is
 * turned into a number before the run, because the run stops by number.
 */
#include "answer_list.h"
#include "commands.h"
#include "help.h"
#include "source_input.h"
#include "test_run.h"

namespace tstbib {
namespace {

// -q's question: its number, or on sources its name in test N.
std::optional<int> questionOf(const std::string& q, const CompiledSources* sources, int test, std::string& why) {
  // Numbers win over names: on a source, a question named "7" cannot be picked by that name, since
  // 7 is taken as a number.
  if (const auto number = numberArgument(q, 1, 350)) return number;
  if (sources == nullptr) {
    why = "-q takes a question number 1..350; a library keeps no question names (give the test's source for a name)";
    return std::nullopt;
  }
  // Tests are counted from 1 across the files in order: for test 2 the first entry is skipped at
  // seen 1 and the second matches.
  int seen = 0;
  for (const SourceFile& f : sources->files) {
    for (const SourceEntry& e : f.entries) {
      if (++seen != test) continue;
      const NameTable names = questionNames(e);
      if (const auto it = names.find(q); it != names.end()) return it->second;
      why = "test " + std::to_string(test) + " has no question named '" + q + "'";
      return std::nullopt;
    }
  }
  why = "the sources hold no test " + std::to_string(test);
  return std::nullopt;
}

}  // namespace

// The screen a respondent sees at a question, or at the result of a path,
// as the program's own run draws it on the headless screen.
int previewCommand(const Args& args, std::ostream& out, std::ostream& err) {
  std::string path;
  std::optional<int> test;
  std::optional<std::string> question;
  RunRequest request;
  bool answersGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option left last without its value matches no value branch and ends in the usage text.
    const bool hasValue = i + 1 < args.size();
    if (a == "-t" && hasValue) {
      test = numberArgument(args[++i], 1, 100);
      if (!test) return err << "tstbib preview: -t takes a test number 1..100\n", Errors;
    } else if (a == "-q" && hasValue) {
      question = args[++i];
    } else if (a == "--answers" && hasValue) {
      const auto list = parseAnswers(args[++i]);
      if (!list) return err << "tstbib preview: --answers takes answer numbers such as 1,2,1 or 1*5\n", Errors;
      request.answers = *list;
      answersGiven = true;
    } else if (a == "--result") {
      request.showResult = true;
    } else if (a.starts_with("-") || !path.empty()) {
      // The comma operator writes the message, then makes Errors the returned value.
      return err << helpText("preview"), Errors;
    } else {
      path = a;
    }
  }
  if (path.empty() || !test) return err << helpText("preview"), Errors;
  if (request.showResult && !answersGiven)
    return err << "tstbib preview: --result needs the path's --answers\n", Errors;
  if (question && answersGiven)
    return err << "tstbib preview: give -q or --answers, not both\n", Errors;
  // A library, or a source built in memory (whose questions have names).
  std::optional<CompiledSources> sources;
  std::optional<Bytes> file;
  if (isLibraryName(path)) file = readLibraryFile(path, err);
  else if ((sources = compileSources({path}, err))) file = sources->library;
  if (!file) return Errors;
  request.test = *test;
  request.stopWhenOut = true;
  if (!answersGiven) {
    std::string why;
    // With neither -q nor --answers, the stop is question 1.
    const auto stop = question ? questionOf(*question, sources ? &*sources : nullptr, *test, why) : 1;
    if (!stop) return err << "tstbib preview: " << why << "\n", Errors;
    request.stopAt = *stop;
  }
  const RunOutcome run = takeTest(*file, request);
  if (run.error) {
    err << "tstbib preview: " << path << ": " << *run.error << "\n";
    return Errors;
  }
  out << *run.screen;
  return Clean;
}

}  // namespace tstbib
