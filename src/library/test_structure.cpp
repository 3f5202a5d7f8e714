#include "library/test_structure.h"

namespace library {

void clearTestStructure(TestStructure& test) {
  test.testTitle.clear();
  test.questionCount = 0;
  // Assigning fresh records releases the texts and keeps the slots.
  for (QuestionRecord& q : test.questions) q = QuestionRecord{};
  for (ScaleRecord& s : test.scales) s = ScaleRecord{};
  test.scaleTotals.fill(0);
  test.testLoaded = false;
}

}  // namespace library
