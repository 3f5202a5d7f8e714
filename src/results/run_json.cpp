/*
 * Turns a run into one flat JSON object and back, taking the start's fields from the shared table
 * and the answers and the end by hand. Writing goes in output order, because ordered_json keeps
 * keys as they were inserted; reading finds keys by name. A null "ending" is what marks a run
 * without an end. fromSpoolFormat1 only rearranges JSON, so its result still has to pass through
 * runFromJson. The duration is derived on writing and not read back.
 */
#include "results/run_json.h"

#include <stdexcept>
#include <type_traits>

#include "results/run_fields.h"

namespace results {
namespace {

using Json = nlohmann::ordered_json;

template <typename T>
Json valueJson(const T& value) {
  if constexpr (std::is_same_v<T, Timestamp>)
    return toIso(value);
  else
    return value;
}

template <typename T>
void readValue(const Json& j, T& out) {
  if constexpr (std::is_same_v<T, Timestamp>) {
    const auto t = parseIso(j.get<std::string>());
    // Text that is no time must throw here, or the field would silently keep its default;
    // parseSpoolText turns the exception into "no run".
    if (!t) throw std::runtime_error("time");
    out = *t;
  } else {
    out = j.get<T>();
  }
}

void addFields(Json& out, const RunHeader& h, ExportPlace place) {
  for (const RunField& f : runFields())
    if (f.place == place) out[f.name] = visitField(h, f, [](const auto& v) { return valueJson(v); });
}

// Members are set one by one: a brace list would copy every nested value.
Json answersJson(const std::vector<AnswerRecord>& answers) {
  Json list = Json::array();
  list.get_ref<Json::array_t&>().reserve(answers.size());
  for (const AnswerRecord& a : answers) {
    Json& o = list.emplace_back(Json::object());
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

// The four arrays are written even for a run without an end, so the keys do not vary. The
// references stay valid while later keys are added only because runJson reserved room beforehand:
// ordered_json keeps its members in a vector, and growing it would move them. The object has 23
// keys now against 24 reserved, so raise that number when fields are added.
void addEndParts(Json& run, const std::optional<RunEnd>& end) {
  Json& totals = run["totals"] = Json::array();
  Json& names = run["scale_names"] = Json::array();
  Json& ranges = run["ranges"] = Json::array();
  Json& lines = run["result_lines"] = Json::array();
  if (!end) return;
  for (const ScaleTotal& t : end->totals) {
    totals.push_back(t.total);
    names.push_back(t.name);
  }
  for (const MatchedRange& r : end->ranges) {
    Json& o = ranges.emplace_back(Json::object());
    o["scale"] = r.scale;
    o["range"] = r.range;
    o["low"] = r.low;
    o["high"] = r.high;
    o["text"] = r.text;
  }
  for (const std::string& line : end->resultLines) lines.push_back(line);
}

RunEnd endOf(const Json& j) {
  RunEnd end;
  readValue(j.at("ended_at"), end.endedAt);
  const auto ending = parseEnding(j.at("ending").get<std::string>());
  if (!ending) throw std::runtime_error("ending");
  end.ending = *ending;
  const Json& totals = j.at("totals");
  const Json& names = j.at("scale_names");
  // The JSON holds no scale numbers: position gives them, so index 0 becomes scale 1 and index 4
  // scale 5. Lists of unequal length could not be paired and are rejected.
  if (totals.size() != names.size()) throw std::runtime_error("totals");
  for (std::size_t i = 0; i < totals.size(); ++i)
    end.totals.push_back({static_cast<int>(i) + 1, names.at(i).get<std::string>(), totals.at(i).get<int>()});
  for (const Json& r : j.at("ranges"))
    end.ranges.push_back({r.at("scale"), r.at("range"), r.at("low"), r.at("high"), r.at("text")});
  end.resultLines = j.at("result_lines").get<std::vector<std::string>>();
  return end;
}

}  // namespace

Json runJson(const RunRecord& run) {
  Json out = Json::object();
  out.get_ref<Json::object_t&>().reserve(24);
  addFields(out, run.header, ExportPlace::Lead);
  out["ended_at"] = run.end ? Json(toIso(run.end->endedAt)) : Json();
  out["ending"] = run.end ? Json(endingName(run.end->ending)) : Json();
  // Both times count hundredths from the same UTC epoch, so their offsets play no part: a start at
  // 1000 and an end at 13550 give 125.5 seconds.
  out["duration_s"] =
      run.end ? Json(static_cast<double>(run.end->endedAt.unixCs - run.header.startedAt.unixCs) / 100.0) : Json();
  addFields(out, run.header, ExportPlace::Head);
  out["answers"] = answersJson(run.answers);
  addEndParts(out, run.end);
  addFields(out, run.header, ExportPlace::Tail);
  return out;
}

RunRecord runFromJson(const Json& j) {
  RunRecord run;
  for (const RunField& f : runFields()) {
    // A missing Tail field keeps the default from RunHeader; for any other field, at() throws when
    // the key is missing.
    if (f.place == ExportPlace::Tail && !j.contains(f.name)) continue;
    visitField(run.header, f, [&](auto& v) { readValue(j.at(f.name), v); });
  }
  for (const Json& a : j.at("answers"))
    run.answers.push_back({a.at("seq"), a.at("question"), a.at("answer"), a.at("label"), a.at("elapsed_cs"),
                           a.at("scored")});
  if (!j.at("ending").is_null()) run.end = endOf(j);
  return run;
}

Json fromSpoolFormat1(const Json& run) {
  const auto iso = [](const Json& t) { return toIso({t.at("cs").get<std::int64_t>(), t.at("offset").get<int>()}); };
  Json out = run;
  out["started_at"] = iso(run.at("started_at"));
  Json& answers = out["answers"] = Json::array();
  for (const Json& a : run.at("answers"))
    answers.push_back({{"seq", a.at(0)}, {"question", a.at(1)}, {"answer", a.at(2)}, {"label", a.at(3)},
                       {"elapsed_cs", a.at(4)}, {"scored", a.at(5)}});
  // This null is enough for a run without an end: runFromJson tests "ending" first and then asks
  // for none of the other end keys.
  out["ending"] = nullptr;
  if (!run.contains("end")) return out;
  const Json& e = run.at("end");
  out["ended_at"] = iso(e.at("ended_at"));
  out["ending"] = e.at("ending");
  Json& totals = out["totals"] = Json::array();
  Json& names = out["scale_names"] = Json::array();
  for (const Json& t : e.at("totals")) {
    // The first format kept each scale's number; totals are read in order.
    if (t.at(0).get<int>() != static_cast<int>(totals.size()) + 1) throw std::runtime_error("totals");
    totals.push_back(t.at(2));
    names.push_back(t.at(1));
  }
  Json& ranges = out["ranges"] = Json::array();
  for (const Json& m : e.at("ranges"))
    ranges.push_back({{"scale", m.at(0)}, {"range", m.at(1)}, {"low", m.at(2)}, {"high", m.at(3)}, {"text", m.at(4)}});
  out["result_lines"] = e.at("result_lines");
  return out;
}

}  // namespace results
