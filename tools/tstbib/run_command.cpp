#include <cstdio>
#include <memory>

#include "answer_list.h"
#include "config/settings.h"
#include "commands.h"
#include "help.h"
#include "kit/cp866.h"
#include "test_run.h"

namespace tstbib {
namespace {

std::string jsonString(const std::string& utf8) {
  std::string out = "\"";
  for (const char c : utf8) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') out += std::string("\\") + c;
    else if (b < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", b);
      out += buf;
    } else out += c;
  }
  return out + "\"";
}

// The path, the five totals and, per scale that takes part, the ranges the
// total falls in.
std::string json(const RunOutcome& run) {
  std::string out = "{\"path\": [";
  for (std::size_t i = 0; i < run.path.size(); ++i) {
    out += (i ? ", " : "") + std::string("{\"question\": ") + std::to_string(run.path[i].question) +
           ", \"answer\": " + std::to_string(run.path[i].answer) + "}";
  }
  out += "], \"totals\": [";
  for (std::size_t s = 0; s < run.totals.size(); ++s) out += (s ? ", " : "") + std::to_string(run.totals[s]);
  out += "], \"ranges\": [";
  for (std::size_t i = 0; i < run.matched.size(); ++i) {
    const MatchedRange& m = run.matched[i];
    out += (i ? ", " : "") + std::string("{\"scale\": ") + std::to_string(m.scale) + ", \"range\": " +
           std::to_string(m.range) + ", \"low\": " + std::to_string(m.low) + ", \"high\": " +
           std::to_string(m.high) + ", \"text\": " + jsonString(kit::cp866::toUtf8(m.text)) + "}";
  }
  return out + "]}\n";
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
      request.randomQuestions = numberArgument(args[++i], 1, 99);
      if (!request.randomQuestions) return err << "tstbib run: --random takes a number of questions 1..99\n", Errors;
    } else if (a == "--seed" && hasValue) {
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
  // A seed asks for a random run; its length is the program's default then.
  if (request.seed && !request.randomQuestions) request.randomQuestions = config::Settings{}.randomCount;
  const auto file = readLibraryFile(path, err);
  if (!file) return Errors;
  request.test = *test;
  const RunOutcome run = takeTest(*file, request);
  if (run.error) {
    err << "tstbib run: " << path << ": " << *run.error << "\n";
    return Errors;
  }
  if (asJson) {
    out << json(run);
    return Clean;
  }
  for (const kit::Text& line : run.lines) out << kit::cp866::toUtf8(line) << "\n";
  return Clean;
}

}  // namespace tstbib
