// The built test: title, questions with answers, points and branching, and
// five scales with score ranges. Only the builder writes it; the testing run
// reads it (and fills the scale totals).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit/types.h"

namespace library {

constexpr std::size_t MaxQuestions = 350;
constexpr std::uint16_t EndOfTest = 351;  // a Next value that ends the run
constexpr std::size_t MaxAnswers = 10;
constexpr std::size_t ScaleCount = 5;
constexpr std::size_t MaxRanges = 100;
constexpr std::size_t MaxTitleLength = 50;
constexpr std::size_t MaxLabelLength = 10;
constexpr std::size_t MaxScaleNameLength = 76;
constexpr std::size_t MaxTextLength = 20000;  // question and range texts

// Arrays below are 0-based: answer k (1..10) is index k - 1, scale s (1..5)
// is index s - 1, question n (1..350) is questions[n - 1].

struct AnswerEntry {
  kit::Text label;   // at most 10 characters
  kit::Byte key = 0; // the character that chooses this answer
  friend bool operator==(const AnswerEntry&, const AnswerEntry&) = default;
};

struct QuestionRecord {
  kit::Text text;  // lines separated by CR; at most 20,000 bytes
  std::uint8_t answerCount = 0;  // 0..10
  std::array<AnswerEntry, MaxAnswers> answers{};
  std::array<kit::Byte, MaxAnswers> points{};
  std::array<kit::Byte, MaxAnswers> scaleOf{};  // scale number as stored; 0 = none
  std::array<std::uint16_t, MaxAnswers> next{}; // question number, or EndOfTest

  std::uint16_t textLength() const { return static_cast<std::uint16_t>(text.size()); }
};

struct ScaleRange {
  std::uint16_t low = 0;
  std::uint16_t high = 0;
  kit::Text text;  // at most 20,000 bytes
  bool contains(std::uint16_t total) const { return low <= total && total <= high; }
  std::uint16_t textLength() const { return static_cast<std::uint16_t>(text.size()); }
};

struct ScaleRecord {
  kit::Text name;  // at most 76 characters
  std::uint8_t rangeCount = 0;  // 0..100
  std::array<ScaleRange, MaxRanges> ranges{};
};

using ScaleTotals = std::array<std::uint16_t, ScaleCount>;

// One instance, owned by the program context; it holds one test at a time.
// The 350 question slots are allocated once, by the constructor.
struct TestStructure {
  TestStructure() : questions(MaxQuestions) {}

  kit::Text testTitle;  // at most 50 characters
  std::uint16_t questionCount = 0;  // 0..350; questions[0 .. questionCount-1] valid
  std::vector<QuestionRecord> questions;
  std::array<ScaleRecord, ScaleCount> scales{};
  ScaleTotals scaleTotals{};
  bool testLoaded = false;

  const QuestionRecord& question(std::size_t number) const { return questions[number - 1]; }
  const ScaleRecord& scale(std::size_t number) const { return scales[number - 1]; }
};

// Releases the texts and empties every field: no test is loaded.
void clearTestStructure(TestStructure& test);

}  // namespace library
