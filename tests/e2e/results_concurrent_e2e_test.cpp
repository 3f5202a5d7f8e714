// Thirty copies of the real program, each in its own pseudo-terminal, end
// their runs into one store at the same moment: all thirty land whole, each
// with its own answers, and none gives up waiting for the store.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "library/library_bytes.h"
#include "program_fixture.h"
#include "results/store.h"

namespace {

using namespace kit::literals;
using library::testing::Bytes;

constexpr int Copies = 30;
constexpr int Questions = 3;
const char* const Heading = "ВНИМАНИЕ! РЕЗУЛЬТАТ!";

std::string question(int n) { return "Вопрос номер " + std::to_string(n); }

// "Да" (key 1) scores a point on scale 1, "Нет" (key 2) none; a range for
// every total names it.
Bytes library() {
  Bytes body;
  body.title("Все сразу"_866).answers({{"Да"_866, '1'}, {"Нет"_866, '2'}}).points({{1, 1}, {0, 1}});
  for (int q = 1; q <= Questions; ++q) body.question(kit::cp866::fromUtf8(question(q)));
  body.endMark().scale(1).scaleName("Счёт"_866);
  for (int total = 0; total <= Questions; ++total)
    body.range(total, total).rangeText("Итого "_866 + kit::numberToText(total));
  return Bytes{}.entry(body);
}

// Copy c answers question q with "Да" when bit q-1 of c is set.
char keyOf(int copy, int q) { return (copy >> (q - 1)) & 1 ? '1' : '2'; }

class ManyCopiesEndToEnd : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    writeFile("tst.bib", library().bytes());
  }

  // From the start to the last question, its answer not yet given.
  static void reachTheLastQuestion(e2e::PtySession& s, int copy) {
    openOfferedLibraryAndTestCommand(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Тест успешно сформирован")) << s.dump();
    s.send(e2e::keys::Right);
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Начало  нового  тестирования")) << s.dump();
    s.send(e2e::keys::Enter);
    for (int q = 1; q < Questions; ++q) {
      ASSERT_TRUE(s.waitForText(question(q))) << s.dump();
      s.send(std::string(1, keyOf(copy, q)));
    }
    ASSERT_TRUE(s.waitFor([&] { return s.contains(question(Questions)) && !s.contains(question(Questions - 1)); }))
        << s.dump();
  }
};

TEST_F(ManyCopiesEndToEnd, ThirtyRunsEndingAtOnceAllLandWholeAndApart) {
  std::vector<std::unique_ptr<e2e::PtySession>> copies;
  for (int c = 0; c < Copies; ++c)
    copies.push_back(std::make_unique<e2e::PtySession>(
        e2e::binPath("tst"), std::vector<std::string>{"--results-db", "r.db", "--respondent", "Ученик " + std::to_string(c)},
        options));
  for (auto& s : copies) {
    passAboutWindow(*s);
    if (HasFatalFailure()) return;
  }
  for (int c = 0; c < Copies; ++c) {
    reachTheLastQuestion(*copies[c], c);
    if (HasFatalFailure()) return;
  }
  // The last answers back to back: thirty ends written at once.
  for (int c = 0; c < Copies; ++c) copies[c]->send(std::string(1, keyOf(c, Questions)));
  for (auto& s : copies) {
    ASSERT_TRUE(s->waitFor([&] { return s->row(3).find(Heading) != std::string::npos; })) << s->dump();
    s->send(e2e::keys::Esc);
  }
  for (auto& s : copies) {
    ASSERT_TRUE(s->waitFor([&] { return !s->contains(Heading); })) << s->dump();
    EXPECT_FALSE(s->contains("Результат не записан")) << s->dump();
    leaveByAltX(*s);
  }

  std::map<std::string, results::RunRecord> byRespondent;
  results::openStore(dir + "/r.db", results::OpenMode::ReadOnly)->forEachRun({}, [&](const results::RunRecord& r) {
    byRespondent[r.header.respondent] = r;
  });
  ASSERT_EQ(byRespondent.size(), std::size_t{Copies});
  for (int c = 0; c < Copies; ++c) {
    SCOPED_TRACE(c);
    const results::RunRecord& run = byRespondent["Ученик " + std::to_string(c)];
    ASSERT_EQ(run.answers.size(), std::size_t{Questions});
    int total = 0;
    for (int q = 1; q <= Questions; ++q) {
      const results::AnswerRecord& a = run.answers[q - 1];
      EXPECT_EQ(a.seq, q);
      EXPECT_EQ(a.question, q);
      EXPECT_EQ(a.answer, keyOf(c, q) - '0');
      total += a.answer == 1;
    }
    ASSERT_TRUE(run.end);
    EXPECT_EQ(run.end->ending, results::Ending::End);
    ASSERT_EQ(run.end->totals.size(), 5u);
    EXPECT_EQ(run.end->totals[0].total, total);
    ASSERT_EQ(run.end->ranges.size(), 1u);
    EXPECT_EQ(run.end->ranges[0].text, "Итого " + std::to_string(total));
    ASSERT_EQ(run.end->resultLines.size(), 5u);  // heading, title, scale, its range, a blank
    EXPECT_EQ(run.end->resultLines[3], "Итого " + std::to_string(total));
  }
}

}  // namespace
