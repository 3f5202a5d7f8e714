// The run's plain lines: a question asked as lines and answered by its
// number, the replies it refuses, the time left said at set points, and the
// log's console messages turned into whole lines.
#include "testing/plain_front_end.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "testing/choose_answer.h"

namespace testrun {
namespace {

using namespace kit::literals;

// Replies given in order, then the end of the input; what was written, in UTF-8.
class ScriptedLines final : public PlainLines {
 public:
  explicit ScriptedLines(std::deque<std::string> replies = {}) : replies_(std::move(replies)) {}
  void write(std::string_view text) override { out += kit::cp866::toUtf8(text); }
  std::optional<kit::Text> readLine() override {
    if (replies_.empty()) return std::nullopt;
    const kit::Text r = kit::cp866::fromUtf8(replies_.front());
    replies_.pop_front();
    out += "|";  // where the reply was taken
    return r;
  }
  std::string out;

 private:
  std::deque<std::string> replies_;
};

library::QuestionRecord question(const std::vector<std::string>& labels) {
  library::QuestionRecord q;
  q.answerCount = static_cast<std::uint8_t>(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) q.answers[i].label = kit::cp866::fromUtf8(labels[i]);
  return q;
}

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(PlainFrontEnd, AQuestionIsItsLinesThenItsAnswersNumberedThenThePrompt) {
  ScriptedLines lines({"2"});
  PlainFrontEnd front(lines);
  // Labels of ten characters, which the bar would cut to nine, are read whole.
  const auto q = question({"Совершенно", "Совершенна"});
  EXPECT_EQ(front.ask(q, "Первая строка\rвторая  \r"_866, 0), 2);
  EXPECT_EQ(lines.out, "\nПервая строка\nвторая\n1. Совершенно\n2. Совершенна\nВаш ответ: |");
}

TEST(PlainFrontEnd, RepliesThatAreNoAnswerAreRefusedOrRepeatTheQuestion) {
  struct Case {
    const char* reply;
    int answer;    // the answer taken (after it, "1" is given)
    int asked;     // times the question is shown
    int refusals;  // "Такого ответа нет" lines
  };
  for (const Case c : {Case{"?", 1, 2, 0}, Case{" ? ", 1, 2, 0}, Case{"0", 1, 2, 1}, Case{"4", 1, 2, 1},
                       Case{"", 1, 2, 1}, Case{"1a", 1, 2, 1}, Case{"-1", 1, 2, 1}, Case{"001", 1, 1, 0},
                       Case{" 3 ", 3, 1, 0}}) {
    SCOPED_TRACE(c.reply);
    ScriptedLines lines({c.reply, "1"});
    PlainFrontEnd front(lines);
    EXPECT_EQ(front.ask(question({"Да", "Нет", "Не знаю"}), "Вопрос?"_866, 0), c.answer);
    EXPECT_EQ(count(lines.out, "Вопрос?"), static_cast<std::size_t>(c.asked));
    EXPECT_EQ(count(lines.out, "Такого ответа нет. Введите номер ответа от 1 до 3."), static_cast<std::size_t>(c.refusals));
  }
}

TEST(PlainFrontEnd, EscOrTheEndOfTheInputInterrupts) {
  for (const auto& replies : {std::deque<std::string>{"\x1b"}, std::deque<std::string>{"2\x1b"},
                              std::deque<std::string>{}}) {
    ScriptedLines lines(replies);
    PlainFrontEnd front(lines);
    EXPECT_EQ(front.ask(question({"Да", "Нет"}), "Вопрос?"_866, 0), Interrupted);
  }
}

TEST(PlainFrontEnd, AQuestionWithoutAnswersEndsAtAnyLine) {
  ScriptedLines lines({""});
  PlainFrontEnd front(lines);
  EXPECT_EQ(front.ask(question({}), "Конец."_866, 0), EndWithoutAnswer);
  EXPECT_NE(lines.out.find("Для продолжения нажмите Enter: "), std::string::npos);
}

// The time left is said before a question once a point has passed: half
// the time, five minutes, one minute; two points passed together are said
// once, and none is said twice.
TEST(PlainFrontEnd, TheTimeLeftIsSaidAtItsPointsOnlyBeforeAQuestion) {
  struct Case {
    int limitS;
    std::vector<int> askedAtS;  // elapsed seconds at each question
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {600, {0, 299, 300, 310, 540, 541, 599}, {"5 мин", "1 мин"}},
      {100, {0, 49, 51, 70, 95}, {"51 с", "49 с"}},
      {400, {0, 100, 250, 345}, {"5 мин", "2 мин 30 с", "55 с"}},
      {0, {0, 1000}, {}},
      {10, {11}, {}},  // past the limit the answer is late anyway
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.limitS);
    std::deque<std::string> replies(c.askedAtS.size(), "1");
    ScriptedLines lines(replies);
    PlainFrontEnd front(lines);
    front.open({"Тест"_866, false, 0, c.limitS});
    EXPECT_EQ(count(lines.out, "Время на тест: "), c.limitS > 0 ? 1u : 0u);
    for (const int at : c.askedAtS) front.ask(question({"Да"}), "Вопрос?"_866, at * 100);
    std::vector<std::string> said;
    for (auto at = lines.out.find("Осталось времени: "); at != std::string::npos;
         at = lines.out.find("Осталось времени: ", at + 1)) {
      const auto from = at + std::string("Осталось времени: ").size();
      said.push_back(lines.out.substr(from, lines.out.find(".\n", from) - from));
    }
    EXPECT_EQ(said, c.said) << lines.out;
  }
}

// The results file's progress figures end in CR and are overwritten, the
// backup's line too; a line not ended goes out at the flush.
TEST(PlainConsole, MessagesBecomeWholeLines) {
  ScriptedLines lines;
  {
    PlainConsole console(lines);
    console.write("Формируется резервная копия..."_866);
    console.write("\r");
    console.writeLine("Сформирована резервная копия   "_866);
    console.write("\a50%\r100%\r");
    console.writeLine("Готово"_866);
    console.write("Конец"_866);
  }
  EXPECT_EQ(lines.out, "Сформирована резервная копия\nГотово\nКонец\n");
}

}  // namespace
}  // namespace testrun
