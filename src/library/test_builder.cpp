#include "library/test_builder.h"

#include <algorithm>

#include "kit/cp866.h"
#include "kit/rounding.h"
#include "kit/strings.h"
#include "library/record_codes.h"

namespace library {
namespace {

using namespace kit::literals;
using namespace record;

// Kept between records while one build runs.
struct BuildState {
  std::uint8_t currentAnswerCount = 0;
  std::array<AnswerEntry, MaxAnswers> answerTemplate{};
  std::array<kit::Byte, MaxAnswers> pointsTemplate{};
  std::array<kit::Byte, MaxAnswers> scaleTemplate{};
  std::array<std::uint16_t, MaxAnswers> nextTemplate{};
  std::uint8_t currentScale = 1;  // 0: the last scale record named no scale 1..5
  bool lastRangeDropped = false;  // its text must not land on the range before
};

class Builder {
 public:
  Builder(TestImage& image, WorkBuffer& work, TestStructure& test)
      : image_(image), work_(work), test_(test) {}

  void record(kit::Byte code) {
    switch (code) {
      case Answers: answers(); break;
      case Scale: scale(); break;
      case Question: question(); break;
      case Points: points(); break;
      case EndMark: endMark(); break;
      case ScaleName: scaleName(); break;
      case Range: range(); break;
      case RangeText: rangeText(); break;
      case Title: test_.testTitle = shortString(MaxTitleLength); break;
      case NextTable: nextTable(); break;
      default: break;
    }
  }

 private:
  kit::Byte byte() { return nextImageByte(image_); }
  std::uint16_t word() {
    const kit::Byte low = byte();
    return static_cast<std::uint16_t>(low | (byte() << 8));
  }

  // A length byte and that many characters, of which `max` are kept. A string
  // cut off by the end of the image keeps only the bytes present.
  kit::Text shortString(std::size_t max) {
    const int n = byte();
    kit::Text s;
    for (int i = 0; i < n && !image_.atEnd(); ++i) {
      const kit::Byte c = byte();
      if (s.size() < max) s.push_back(static_cast<char>(c));
    }
    return s;
  }

  // A word length and that many bytes gathered in the work buffer.
  kit::Text textBlock() {
    const std::uint16_t length = word();
    work_.workCount = 0;
    for (std::uint32_t i = 0; i < length && !image_.atEnd(); ++i) appendWorkByte(work_, byte());
    return work_.text();
  }

  // Counts above ten: every entry is read, the first ten are kept.
  static std::uint8_t keptCount(int n) { return static_cast<std::uint8_t>(std::min<int>(n, MaxAnswers)); }

  void answers() {
    const int n = byte();
    state_.currentAnswerCount = keptCount(n);
    for (int i = 0; i < n; ++i) {
      AnswerEntry entry;
      entry.label = shortString(MaxLabelLength);
      entry.key = byte();
      if (i < static_cast<int>(MaxAnswers)) state_.answerTemplate[i] = std::move(entry);
    }
  }

  void points() {
    const int n = byte();
    state_.currentAnswerCount = keptCount(n);
    for (int i = 0; i < n; ++i) {
      const kit::Byte p = byte();
      const kit::Byte s = byte();
      if (i < static_cast<int>(MaxAnswers)) {
        state_.pointsTemplate[i] = p;
        state_.scaleTemplate[i] = s;
      }
    }
  }

  void nextTable() {
    const int n = byte();
    state_.currentAnswerCount = keptCount(n);
    state_.nextTemplate.fill(0);
    for (int i = 0; i < n; ++i) {
      const std::uint16_t number = word();
      if (i < static_cast<int>(MaxAnswers)) state_.nextTemplate[i] = number;
    }
  }

  void question() {
    kit::Text text = textBlock();
    if (test_.questionCount == MaxQuestions) return;  // dropped; next template kept
    QuestionRecord& q = test_.questions[test_.questionCount++];
    q.answerCount = state_.currentAnswerCount;
    q.answers = state_.answerTemplate;
    q.points = state_.pointsTemplate;
    q.scaleOf = state_.scaleTemplate;
    for (std::uint16_t& n : state_.nextTemplate) {
      if (n == 0) n = static_cast<std::uint16_t>(test_.questionCount + 1);
    }
    q.next = state_.nextTemplate;
    q.text = std::move(text);
    state_.nextTemplate.fill(0);
  }

  void endMark() {
    if (test_.questionCount == 0) return;  // no question to end
    const auto following = static_cast<std::uint16_t>(test_.questionCount + 1);
    for (std::uint16_t& n : test_.questions[test_.questionCount - 1].next) {
      if (n == following) n = EndOfTest;
    }
  }

  ScaleRecord* currentScale() {
    if (state_.currentScale < 1 || state_.currentScale > ScaleCount) return nullptr;
    return &test_.scales[state_.currentScale - 1];
  }

  // A scale number outside 1..5 selects no scale: its name, ranges and
  // range texts are read and dropped until the next scale record.
  void scale() {
    const kit::Byte s = byte();
    state_.currentScale = s;
    state_.lastRangeDropped = false;
    if (ScaleRecord* rec = currentScale()) {
      rec->rangeCount = 0;
      rec->ranges.fill(ScaleRange{});
    }
  }

  void scaleName() {
    kit::Text name = shortString(MaxScaleNameLength);
    if (ScaleRecord* rec = currentScale()) rec->name = std::move(name);
  }

  void range() {
    const std::uint16_t low = word();
    const std::uint16_t high = word();
    ScaleRecord* rec = currentScale();
    state_.lastRangeDropped = rec == nullptr || rec->rangeCount == MaxRanges;
    if (state_.lastRangeDropped) return;
    rec->ranges[rec->rangeCount++] = ScaleRange{low, high, {}};
  }

  void rangeText() {
    kit::Text text = textBlock();
    ScaleRecord* rec = currentScale();
    if (rec == nullptr || rec->rangeCount == 0 || state_.lastRangeDropped) return;
    rec->ranges[rec->rangeCount - 1].text = std::move(text);
  }

  TestImage& image_;
  WorkBuffer& work_;
  TestStructure& test_;
  BuildState state_;
};

}  // namespace

void buildTestStructure(TestImage& image, WorkBuffer& work, TestStructure& test,
                        kit::Console& log) {
  log.writeLine("Формируется структура теста ..."_866);
  image.readPosition = 0;
  clearTestStructure(test);
  Builder builder(image, work, test);
  // The figure is written when it changes: the same one again would show
  // nothing new, and a body of many small records would cost a line each.
  int shown = -1;
  do {
    builder.record(nextImageByte(image));
    const int now = kit::percent(image.readPosition, image.imageLength);
    if (now != shown) log.write(kit::numberToText(now) + "%\r");
    shown = now;
  } while (!image.atEnd());
  log.writeLine("Тест успешно сформирован"_866);
  test.testLoaded = true;
}

}  // namespace library
