/*
 * Builds the JSON object of one run, with members in the order they are set. runJson writes the
 * header fields, answersJson the answers and addEnd what the ending brought. The keys are the same
 * for all runs: without an end the single values are null and the lists empty, so a reader need
 * not test for missing keys.
 */
#include "jsonl_format.h"

#include "run_text.h"

namespace tstres {
namespace {

using Json = nlohmann::ordered_json;

// Members are set one by one: a brace list would copy every nested value.
Json answersJson(const std::vector<results::AnswerRecord>& answers) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(answers.size());
  for (const results::AnswerRecord& a : answers) {
    Json& o = list.emplace_back(Json::object());
    // An ordered_json object keeps its members in a vector, so room for the six set below avoids
    // moving them as it grows.
    o.get_ref<Json::object_t&>().reserve(6);
    o["seq"] = a.seq;
    o["question"] = a.question;
    o["answer"] = a.answer;
    o["label"] = a.label;
    o["elapsed_cs"] = a.elapsedCs;
    o["scored"] = a.scored;
  }
  return list;
}

void addEnd(Json& run, const std::optional<results::RunEnd>& end) {
  // These four references point into the vector behind run, so adding a member must not reallocate
  // it. The room runJson reserves guarantees that; the lists are also made before the early return
  // so that an unfinished run has them.
  Json& totals = run["totals"] = Json::array();
  Json& names = run["scale_names"] = Json::array();
  Json& ranges = run["ranges"] = Json::array();
  Json& lines = run["result_lines"] = Json::array();
  if (!end) return;
  for (const results::ScaleTotal& t : end->totals) {
    // Totals and names are parallel lists: entry i of both belongs to the same scale.
    totals.push_back(t.total);
    names.push_back(t.name);
  }
  for (const results::MatchedRange& r : end->ranges) {
    Json& o = ranges.emplace_back(Json::object());
    o["scale"] = r.scale;
    o["range"] = r.range;
    o["low"] = r.low;
    o["high"] = r.high;
    o["text"] = r.text;
  }
  for (const std::string& line : end->resultLines) lines.push_back(line);
}

}  // namespace

Json runJson(const results::RunRecord& run) {
  const results::RunHeader& h = run.header;
  const auto duration = durationCs(run);
  Json out = Json::object();
  // Must cover all 22 members, the four from addEnd included. Raise it when adding a member, or
  // the references held in addEnd may dangle.
  out.get_ref<Json::object_t&>().reserve(22);
  out["run_id"] = h.runId;
  out["started_at"] = results::toIso(h.startedAt);
  out["ended_at"] = run.end ? Json(results::toIso(run.end->endedAt)) : Json();
  out["ending"] = run.end ? Json(results::endingName(run.end->ending)) : Json();
  // Hundredths become a number in seconds: 12345 gives 123.45.
  out["duration_s"] = duration ? Json(static_cast<double>(*duration) / 100.0) : Json();
  out["respondent"] = h.respondent;
  out["login"] = h.login;
  out["host"] = h.host;
  out["terminal"] = h.terminal;
  out["program_version"] = h.programVersion;
  out["library_path"] = h.libraryPath;
  out["library_sha256"] = h.librarySha256;
  out["test_number"] = h.testNumber;
  out["test_title"] = h.testTitle;
  out["randomised"] = h.randomised;
  out["random_count"] = h.randomCount;
  out["time_limit_s"] = h.timeLimitS;
  out["answers"] = answersJson(run.answers);
  addEnd(out, run.end);
  return out;
}

}  // namespace tstres
