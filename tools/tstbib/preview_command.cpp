/*
 * Turns the command line into one RunRequest, has takeTest play it and prints the screen that
 * comes back. The arguments are checked before the library is read, and a failure returns Errors
 * before anything is written to out, so out gets a screen or nothing.
 */
#include "answer_list.h"
#include "commands.h"
#include "help.h"
#include "test_run.h"

namespace tstbib {

// The screen a respondent sees at a question, or at the result of a path,
// as the program's own run draws it on the headless screen.
int previewCommand(const Args& args, std::ostream& out, std::ostream& err) {
  std::string path;
  std::optional<int> test, question;
  RunRequest request;
  bool answersGiven = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // An option that needs a value but comes last matches none of its branches and ends at the
    // help text.
    const bool hasValue = i + 1 < args.size();
    if (a == "-t" && hasValue) {
      test = numberArgument(args[++i], 1, 100);
      if (!test) return err << "tstbib preview: -t takes a test number 1..100\n", Errors;
    } else if (a == "-q" && hasValue) {
      question = numberArgument(args[++i], 1, 350);
      if (!question) return err << "tstbib preview: -q takes a question number 1..350\n", Errors;
    } else if (a == "--answers" && hasValue) {
      const auto list = parseAnswers(args[++i]);
      if (!list) return err << "tstbib preview: --answers takes answer numbers such as 1,2,1 or 1*5\n", Errors;
      request.answers = *list;
      answersGiven = true;
    } else if (a == "--result") {
      request.showResult = true;
    } else if (a.starts_with("-") || !path.empty()) {
      return err << helpText("preview"), Errors;
    } else {
      path = a;
    }
  }
  if (path.empty() || !test) return err << helpText("preview"), Errors;
  // -q does not stand in for the answers: --result with -q alone is refused here.
  if (request.showResult && !answersGiven)
    return err << "tstbib preview: --result needs the path's --answers\n", Errors;
  if (question && answersGiven)
    return err << "tstbib preview: give -q or --answers, not both\n", Errors;
  const auto file = readLibraryFile(path, err);
  if (!file) return Errors;
  request.test = *test;
  request.stopWhenOut = true;
  // With neither -q nor --answers the run stops at question 1; with answers stopAt stays unset.
  if (!answersGiven) request.stopAt = question.value_or(1);
  const RunOutcome run = takeTest(*file, request);
  if (run.error) {
    err << "tstbib preview: " << path << ": " << *run.error << "\n";
    return Errors;
  }
  out << *run.screen;
  return Clean;
}

}  // namespace tstbib
