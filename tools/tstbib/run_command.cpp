/*
 * Plays a test with answers given on the command line and prints the result as plain lines or as
 * one JSON object. runCommand first gathers the options, then settles how --random, --questions
 * and --seed fit together, and only then reads the library and calls takeTest. The json function
 * gets the same completed request along with the outcome, since it takes the test number and the
 * random length from the request and the rest from the run. Text from the run is converted from
 * code page 866 to UTF-8 on its way out.
 */
#include <memory>

#include <nlohmann/json.hpp>

#include "answer_list.h"
#include "config/settings.h"
#include "commands.h"
#include "help.h"
#include "kit/cp866.h"
#include "test_run.h"

namespace tstbib {
namespace {

// Field by field as docs/authoring.md describes them; the order is kept.
std::string json(const RunRequest& request, const RunOutcome& run) {
  using Json = nlohmann::ordered_json;
  Json out;
  out["test"] = request.test;
  out["title"] = kit::cp866::toUtf8(run.title);
  // Set to an array first, because a value that is never pushed to would print as null instead of
  // [].
  out["scales"] = Json::array();
  for (const auto& [scale, name] : run.scaleNames) out["scales"].push_back({{"scale", scale}, {"name", kit::cp866::toUtf8(name)}});
  out["path"] = Json::array();
  for (const RunStep& step : run.path) out["path"].push_back({{"question", step.question}, {"answer", step.answer}});
  out["totals"] = run.totals;
  out["ranges"] = Json::array();
  for (const MatchedRange& m : run.matched) {
    out["ranges"].push_back({{"scale", m.scale}, {"range", m.range}, {"low", m.low}, {"high", m.high},
                             {"text", kit::cp866::toUtf8(m.text)}});
  }
  out["result"] = Json::array();
  for (const kit::Text& line : run.lines) out["result"].push_back(kit::cp866::toUtf8(line));
  // The dereference below relies on runCommand having filled randomQuestions, which it does
  // whichever of --random, --questions and --seed asked for the random run.
  if (run.random) {
    Json drawn = Json::array();
    for (const RunStep& step : run.path) drawn.push_back(step.question);
    out["random"] = {{"questions", *request.randomQuestions},
                     {"seed", run.seed ? Json(*run.seed) : Json(nullptr)},
                     {"drawn", drawn}};
  } else {
    out["random"] = nullptr;
  }
  // dump without an indent keeps the object on one line, so the output is a single line of JSON.
  return out.dump() + "\n";
}

}  // namespace

int runCommand(const Args& args, std::ostream& out, std::ostream& err) {
  std::string path;
  std::optional<int> test;
  RunRequest request;
  bool answersGiven = false, asJson = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool hasValue = i + 1 < args.size();
    if (a == "-t" && hasValue) {
      test = numberArgument(args[++i], 1, 100);
      if (!test) return err << "tstbib run: -t takes a test number 1..100\n", Errors;
    } else if (a == "--answers" && hasValue) {
      const auto list = parseAnswers(args[++i]);
      if (!list) return err << "tstbib run: --answers takes answer numbers such as 1,2,1 or 1*5\n", Errors;
      request.answers = *list;
      answersGiven = true;
    } else if (a == "--random" && hasValue) {
      // The optional is stored straight into the request; a bad value leaves it empty, and the
      // next line stops the command.
      request.randomQuestions = numberArgument(args[++i], 1, 99);
      if (!request.randomQuestions) return err << "tstbib run: --random takes a number of questions 1..99\n", Errors;
    } else if (a == "--questions" && hasValue) {
      // Question numbers use the same list syntax as answers, so the same parser reads them.
      const auto list = parseAnswers(args[++i]);
      if (!list) return err << "tstbib run: --questions takes question numbers such as 2,1,2 or (1,2)*3\n", Errors;
      request.questions = *list;
    } else if (a == "--seed" && hasValue) {
      // The upper bound is the largest 32-bit signed value, so the cast below loses nothing.
      const auto seed = numberArgument(args[++i], 0, 2147483647);
      if (!seed) return err << "tstbib run: --seed takes a number 0..2147483647\n", Errors;
      request.seed = static_cast<std::uint32_t>(*seed);
    } else if (a == "--json") {
      asJson = true;
    } else if (a.starts_with("-") || !path.empty()) {
      return err << helpText("run"), Errors;
    } else {
      path = a;
    }
  }
  if (path.empty() || !test || !answersGiven) return err << helpText("run"), Errors;
  if (!request.questions.empty()) {
    // Given draws make a random run of that many questions; a seed would draw others.
    if (request.seed) return err << "tstbib run: --questions gives the draws; --seed cannot be given with it\n", Errors;
    // The list length and --random must agree: 2,1,2 makes 3 draws, so --random 3 is accepted,
    // --random 4 is refused, and without --random the count becomes 3.
    const int drawn = static_cast<int>(request.questions.size());
    if (drawn > 99) return err << "tstbib run: --questions gives " << drawn << " questions; a random run has 1..99\n", Errors;
    if (request.randomQuestions && *request.randomQuestions != drawn) {
      return err << "tstbib run: --random " << *request.randomQuestions << " asks for " << *request.randomQuestions
                 << " questions, but --questions gives " << drawn << "\n",
             Errors;
    }
    request.randomQuestions = drawn;
  }
  // A seed asks for a random run; its length is the program's default then.
  if (request.seed && !request.randomQuestions) request.randomQuestions = config::Settings{}.randomCount;
  const auto file = readLibraryFile(path, err);
  if (!file) return Errors;
  request.test = *test;
  const RunOutcome run = takeTest(*file, request);
  // Tested before either output form, so a failed run leaves out empty.
  if (run.error) {
    err << "tstbib run: " << path << ": " << *run.error << "\n";
    return Errors;
  }
  if (asJson) {
    out << json(request, run);
    return Clean;
  }
  for (const kit::Text& line : run.lines) out << kit::cp866::toUtf8(line) << "\n";
  return Clean;
}

}  // namespace tstbib
