// The build of one test body from arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "fuzz_check.h"
#include "kit/cp866.h"
#include "library/test_builder.h"

namespace {

using namespace library;
using namespace kit::literals;

void checkQuestions(const TestStructure& test) {
  FUZZ_CHECK(test.questionCount <= MaxQuestions);
  FUZZ_CHECK(test.questions.size() == MaxQuestions);
  for (std::size_t n = 0; n < MaxQuestions; ++n) {
    const QuestionRecord& q = test.questions[n];
    // A slot past the count must have no text and no answers. The structure is reused from input
    // to input, so a question left over from a longer test would show up here.
    if (n >= test.questionCount) {
      FUZZ_CHECK(q.text.empty() && q.answerCount == 0);
      continue;
    }
    FUZZ_CHECK(q.text.size() <= MaxTextLength);
    FUZZ_CHECK(q.answerCount <= MaxAnswers);
    for (const AnswerEntry& a : q.answers) FUZZ_CHECK(a.label.size() <= MaxLabelLength);
    for (std::uint16_t next : q.next) FUZZ_CHECK(next != 0);
  }
}

// Runs over the unused range slots as well: past rangeCount a range must have no text and zero
// bounds, or values of an earlier build would have survived in the reused structure.
void checkScales(const TestStructure& test) {
  for (const ScaleRecord& s : test.scales) {
    FUZZ_CHECK(s.name.size() <= MaxScaleNameLength);
    FUZZ_CHECK(s.rangeCount <= MaxRanges);
    for (std::size_t r = 0; r < MaxRanges; ++r) {
      const ScaleRange& range = s.ranges[r];
      FUZZ_CHECK(range.text.size() <= MaxTextLength);
      if (r >= s.rangeCount) FUZZ_CHECK(range.text.empty() && range.low == 0 && range.high == 0);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // With -1 libFuzzer keeps the input out of its corpus; 0 would let it in.
  if (size > MaxImageLength) return -1;  // never a body: the load refuses it
  static auto test = std::make_unique<TestStructure>();  // reused, as in the program
  TestImage image(std::span(data, size));
  WorkBuffer work;
  TailConsole log;
  buildTestStructure(image, work, *test, log);

  FUZZ_CHECK(image.readPosition == image.imageLength);
  FUZZ_CHECK(work.workCount <= WorkBufferSize);
  FUZZ_CHECK(test->testLoaded);
  FUZZ_CHECK(test->testTitle.size() <= MaxTitleLength);
  checkQuestions(*test);
  checkScales(*test);
  // The log must close with exactly this text. TailConsole never cuts below the last 1024 bytes,
  // so the ending is still there after a long log.
  static const kit::Text lastLines = "100%\r"_866 + "Тест успешно сформирован\r\n"_866;
  FUZZ_CHECK(log.tail().ends_with(lastLines));
  return 0;
}
