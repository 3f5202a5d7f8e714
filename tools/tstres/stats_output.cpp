/*
 * Turns the finished statistics of each test into JSON trees or CSV rows. Small helpers build the
 * parts of a group, and statsJson and normsJson put them together in the order of the lists they
 * are given. The CSV writers flatten the figures into rows and repeat the group's key on each. An
 * optional figure without a value becomes null in JSON and an empty field in CSV, so it cannot be
 * mistaken for a computed 0.
 */
#include "stats_output.h"

#include <charconv>
#include <functional>

#include "csv_format.h"

namespace tstres::stats {
namespace {

using Json = nlohmann::ordered_json;

Json value(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }
// Used for the notes, where an empty string means there is nothing to explain.
Json text(const std::string& s) { return s.empty() ? Json(nullptr) : Json(s); }

Json byScale(const std::map<int, std::optional<double>>& figures) {
  // Starting from an object makes an empty map come out as {}, where a default Json would be null.
  Json out = Json::object();
  for (const auto& [scale, v] : figures) out[std::to_string(scale)] = value(v);
  return out;
}

Json groupHead(const TestStats& t) {
  // ordered_json keeps the order of insertion, so the order of these assignments is the order of
  // the keys in the output.
  Json out;
  out["library_sha256"] = t.key.librarySha256;
  out["test_number"] = t.key.testNumber;
  out["title"] = t.title;
  // A count of 0 marks the group that is not random. keyFields leaves the CSV field empty for the
  // same case.
  out["random_count"] = t.key.randomCount == 0 ? Json(nullptr) : Json(t.key.randomCount);
  return out;
}

Json scaleJson(const ScaleStats& s) {
  return Json{{"scale", s.scale},       {"name", s.name},         {"n", s.n},
              {"mean", value(s.mean)},  {"sd", value(s.sd)},      {"median", value(s.median)},
              {"min", value(s.min)},    {"max", value(s.max)},    {"skewness", value(s.skewness)},
              {"kurtosis", value(s.kurtosis)}, {"alpha", value(s.alpha)}, {"alpha_n", s.alphaN},
              {"sem", value(s.sem)},    {"alpha_note", text(s.alphaWhyNot)}};
}

Json questionJson(const QuestionStats& q) {
  Json answers = Json::array();
  for (const AnswerStats& a : q.answers) {
    answers.push_back(Json{{"answer", a.answer}, {"label", a.label}, {"count", a.count}, {"share", a.share},
                           {"mean_total", byScale(a.meanTotal)}});
  }
  // A null text means there is none, which stays distinct from a text that is present but empty.
  return Json{{"question", q.question},           {"shown", q.shown},
              {"answers", answers},               {"item_rest", byScale(q.itemRest)},
              {"alpha_if_deleted", byScale(q.alphaIfDeleted)},
              {"text", q.text ? Json(*q.text) : Json(nullptr)}};
}

Json flagsJson(const Flags& f) {
  // Declared as arrays so that a test with nothing flagged gives [] and not null.
  Json unchosen = Json::array(), dominant = Json::array();
  for (const AnswerRef& a : f.unchosen) unchosen.push_back(Json{{"question", a.question}, {"answer", a.answer}});
  for (const AnswerRef& a : f.dominant) {
    dominant.push_back(Json{{"question", a.question}, {"answer", a.answer}, {"share", a.share}});
  }
  return Json{{"unchosen_answers", unchosen}, {"dominant_answers", dominant}, {"fast_runs", f.fastRuns}};
}

std::string optionalText(const std::optional<double>& v) { return v ? numberText(*v) : ""; }

class CsvRows {
 public:
  // Only a reference is kept, so the stream must outlive this object.
  explicit CsvRows(std::ostream& out) : out_(out) {}
  void row(const std::vector<std::string>& fields) {
    for (std::size_t i = 0; i < fields.size(); ++i) out_ << (i ? "," : "") << csvField(fields[i], plainCsv());
    out_ << '\n';
  }

 private:
  std::ostream& out_;
};

std::vector<std::string> keyFields(const TestStats& t) {
  return {t.key.librarySha256, std::to_string(t.key.testNumber),
          t.key.randomCount == 0 ? "" : std::to_string(t.key.randomCount)};
}

}  // namespace

std::string numberText(double v) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the buffer suffices and the error code is not looked at. to_chars ignores the locale, so the
  // decimal sign stays a point.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  // to_chars writes no terminating zero, so the string is built from the two pointers.
  return {buffer, end};
}

Json statsJson(const std::vector<TestStats>& tests) {
  // The nested braces make an object holding one key, so an empty list of tests still gives
  // {"tests": []}.
  Json out = {{"tests", Json::array()}};
  for (const TestStats& t : tests) {
    Json g = groupHead(t);
    g["runs"] = t.runs;
    g["scales"] = Json::array();
    for (const ScaleStats& s : t.scales) g["scales"].push_back(scaleJson(s));
    g["questions"] = Json::array();
    for (const QuestionStats& q : t.questions) g["questions"].push_back(questionJson(q));
    g["flags"] = flagsJson(t.flags);
    g["library_note"] = text(t.keyWhyNot);
    // g is moved to avoid copying the test's whole tree, so this has to be its last use.
    out["tests"].push_back(std::move(g));
  }
  return out;
}

Json normsJson(const std::vector<TestStats>& tests) {
  Json out = {{"tests", Json::array()}};
  for (const TestStats& t : tests) {
    Json g = groupHead(t);
    // groupHead is shared with statsJson, and the norms go without the title it adds.
    g.erase("title");
    g["scales"] = Json::array();
    for (const ScaleStats& s : t.scales) {
      Json table = Json::array();
      for (const NormRow& r : s.norms) {
        table.push_back(Json{{"total", r.total}, {"count", r.count}, {"percentile", r.percentile},
                             {"t", value(r.t)}, {"stanine", r.stanine}});
      }
      g["scales"].push_back(Json{{"scale", s.scale}, {"n", s.n}, {"table", std::move(table)}});
    }
    out["tests"].push_back(std::move(g));
  }
  return out;
}

void writeStatsCsv(std::ostream& out, const std::vector<TestStats>& tests) {
  CsvRows csv(out);
  csv.row({"library_sha256", "test_number", "random_count", "scale", "question", "answer", "figure", "value"});
  for (const TestStats& t : tests) {
    // Writes one row under the test's key. A 0 for scale, question or answer means the figure does
    // not belong to one and leaves that field empty: emit(2, 5, 0, "item_rest", "0.41") ends the
    // row with 2,5,,item_rest,0.41.
    const auto emit = [&](int scale, int question, int answer, const std::string& figure, const std::string& v) {
      auto fields = keyFields(t);
      for (const int n : {scale, question, answer}) fields.push_back(n == 0 ? "" : std::to_string(n));
      fields.push_back(figure);
      fields.push_back(v);
      csv.row(fields);
    };
    emit(0, 0, 0, "runs", std::to_string(t.runs));
    for (const ScaleStats& s : t.scales) {
      emit(s.scale, 0, 0, "n", std::to_string(s.n));
      // The entry that spells out std::pair sets the element type for the list. The plain braces
      // after it cannot be deduced by themselves, so one entry must keep the name.
      for (const auto& [name, v] : {std::pair{"mean", s.mean}, {"sd", s.sd}, {"median", s.median}, {"min", s.min},
                                    {"max", s.max}, {"skewness", s.skewness}, {"kurtosis", s.kurtosis},
                                    {"alpha", s.alpha}, {"sem", s.sem}}) {
        emit(s.scale, 0, 0, name, optionalText(v));
      }
      emit(s.scale, 0, 0, "alpha_n", std::to_string(s.alphaN));
    }
    for (const QuestionStats& q : t.questions) {
      emit(0, q.question, 0, "shown", std::to_string(q.shown));
      for (const AnswerStats& a : q.answers) {
        emit(0, q.question, a.answer, "count", std::to_string(a.count));
        emit(0, q.question, a.answer, "share", numberText(a.share));
        // Count and share belong to the answer alone and leave the scale empty, while the mean
        // total has a row for each scale.
        for (const auto& [scale, v] : a.meanTotal) emit(scale, q.question, a.answer, "mean_total", optionalText(v));
      }
      for (const auto& [scale, v] : q.itemRest) emit(scale, q.question, 0, "item_rest", optionalText(v));
      for (const auto& [scale, v] : q.alphaIfDeleted) emit(scale, q.question, 0, "alpha_if_deleted", optionalText(v));
    }
  }
}

void writeNormsCsv(std::ostream& out, const std::vector<TestStats>& tests) {
  CsvRows csv(out);
  csv.row({"library_sha256", "test_number", "random_count", "scale", "n", "total", "count", "percentile", "t",
           "stanine"});
  for (const TestStats& t : tests) {
    // A scale without norm rows leaves no trace here, whereas normsJson lists it with an empty
    // table.
    for (const ScaleStats& s : t.scales) {
      for (const NormRow& r : s.norms) {
        auto fields = keyFields(t);
        // These values must stay in the order of the header row above, since nothing else ties a
        // field to its column.
        for (const auto& f : {std::to_string(s.scale), std::to_string(s.n), std::to_string(r.total),
                              std::to_string(r.count), numberText(r.percentile), optionalText(r.t),
                              std::to_string(r.stanine)}) {
          fields.push_back(f);
        }
        csv.row(fields);
      }
    }
  }
}

}  // namespace tstres::stats
