#include "jsonl_format.h"

#include "run_text.h"

namespace tstres {
namespace {

using Json = nlohmann::ordered_json;

Json answersJson(const std::vector<results::AnswerRecord>& answers) {
  Json list = Json::array();
  for (const results::AnswerRecord& a : answers) {
    list.push_back({{"seq", a.seq},
                    {"question", a.question},
                    {"answer", a.answer},
                    {"label", a.label},
                    {"elapsed_cs", a.elapsedCs},
                    {"scored", a.scored}});
  }
  return list;
}

void addEnd(Json& run, const std::optional<results::RunEnd>& end) {
  Json totals = Json::array(), names = Json::array(), ranges = Json::array(), lines = Json::array();
  if (end) {
    for (const results::ScaleTotal& t : end->totals) {
      totals.push_back(t.total);
      names.push_back(t.name);
    }
    for (const results::MatchedRange& r : end->ranges) {
      ranges.push_back({{"scale", r.scale}, {"range", r.range}, {"low", r.low}, {"high", r.high}, {"text", r.text}});
    }
    for (const std::string& line : end->resultLines) lines.push_back(line);
  }
  run["totals"] = std::move(totals);
  run["scale_names"] = std::move(names);
  run["ranges"] = std::move(ranges);
  run["result_lines"] = std::move(lines);
}

}  // namespace

Json runJson(const results::RunRecord& run) {
  const results::RunHeader& h = run.header;
  const auto duration = durationCs(run);
  Json out{{"run_id", h.runId},
           {"started_at", results::toIso(h.startedAt)},
           {"ended_at", run.end ? Json(results::toIso(run.end->endedAt)) : Json()},
           {"ending", run.end ? Json(results::endingName(run.end->ending)) : Json()},
           {"duration_s", duration ? Json(static_cast<double>(*duration) / 100.0) : Json()},
           {"respondent", h.respondent},
           {"login", h.login},
           {"host", h.host},
           {"terminal", h.terminal},
           {"program_version", h.programVersion},
           {"library_path", h.libraryPath},
           {"library_sha256", h.librarySha256},
           {"test_number", h.testNumber},
           {"test_title", h.testTitle},
           {"randomised", h.randomised},
           {"random_count", h.randomCount},
           {"time_limit_s", h.timeLimitS}};
  out["answers"] = answersJson(run.answers);
  addEnd(out, run.end);
  return out;
}

}  // namespace tstres
