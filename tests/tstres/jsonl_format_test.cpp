// Runs as JSON objects: the fields, the nesting, the absent ending.
#include <gtest/gtest.h>

#include "jsonl_format.h"
#include "sample_runs.h"

namespace tstres {
namespace {

using Json = nlohmann::json;

// Turns sample runs into JSON objects and compares them field by field, once for a run with
// everything and once for a run that never ended. Values are compared as JSON, so number, string
// and boolean types matter, as does the order in an array.
TEST(RunJson, AWholeRunCarriesItsHeaderAnswersTotalsRangesAndLines) {
  // Goes through text and back, so that quotes, line breaks and Cyrillic letters are also checked
  // after escaping.
  const Json j = Json::parse(runJson(wholeRun()).dump());
  EXPECT_EQ(j.at("run_id"), "0f3c2a9e-1b7d-4c55-9a61-3e8f0d2b7c14");
  EXPECT_EQ(j.at("started_at"), "2026-12-25T09:05:03.27+03:00");
  EXPECT_EQ(j.at("ended_at"), "2026-12-25T09:06:26.54+03:00");
  EXPECT_EQ(j.at("ending"), "end");
  EXPECT_DOUBLE_EQ(j.at("duration_s").get<double>(), 83.27);
  EXPECT_EQ(j.at("respondent"), "Иванова \"Аня\", 7;Б");
  EXPECT_EQ(j.at("terminal"), "/dev/pts/3");
  EXPECT_EQ(j.at("test_number"), 2);
  EXPECT_EQ(j.at("test_title"), "Тест: \"Утро\",\nвторая строка; конец");
  EXPECT_EQ(j.at("randomised"), false);
  EXPECT_EQ(j.at("time_limit_s"), 600);
  // Whole objects are compared, so a field added to an answer fails here too. In these raw
  // literals the backslashes belong to JSON, not to C++.
  EXPECT_EQ(j.at("answers"), Json::parse(R"([
      {"seq": 1, "question": 1, "answer": 2, "label": "Нет", "elapsed_cs": 325, "scored": true},
      {"seq": 2, "question": 3, "answer": 1, "label": "Да, \"конечно\"", "elapsed_cs": 1210, "scored": true}])"));
  EXPECT_EQ(j.at("totals"), Json::parse("[12, 0, 0, 0, 0]"));
  EXPECT_EQ(j.at("scale_names"), Json::parse(R"(["Шкала 1", "Шкала 2", "Шкала 3", "Шкала 4", "Шкала 5"])"));
  EXPECT_EQ(j.at("ranges"), Json::parse(R"([
      {"scale": 1, "range": 2, "low": 10, "high": 20, "text": "Вы бодры;\r\nи \"веселы\""},
      {"scale": 3, "range": 1, "low": 0, "high": 0, "text": "Ничего"}])"));
  // Lines keep their outer spaces, and an empty line keeps its place.
  EXPECT_EQ(j.at("result_lines"), Json::parse(R"(["  Результат:  ", "", "Вы бодры"])"));
}

TEST(RunJson, ARunThatNeverEndedHasNullEndingAndEmptyResults) {
  const Json j = runJson(unfinishedRun());
  // Missing single values are null and missing lists are empty arrays, but the keys stay: at
  // throws when a key is absent.
  for (const char* field : {"ended_at", "ending", "duration_s"}) EXPECT_TRUE(j.at(field).is_null()) << field;
  for (const char* field : {"totals", "scale_names", "ranges", "result_lines"}) {
    EXPECT_EQ(j.at(field), Json::array()) << field;
  }
  EXPECT_EQ(j.at("answers").size(), 2u);
  // An unnamed respondent is an empty string, unlike the ending, which is null.
  EXPECT_EQ(j.at("respondent"), "");
}

}  // namespace
}  // namespace tstres
