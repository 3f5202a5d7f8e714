#include "testing/plain_front_end.h"

#include <algorithm>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "testing/choose_answer.h"

namespace testrun {

namespace {

using namespace kit::literals;

constexpr char EscChar = 27;
constexpr int FiveMinutes = 300, OneMinute = 60;

}  // namespace

kit::Text plainDuration(int seconds) {
  const int m = seconds / 60, s = seconds % 60;
  if (m == 0) return kit::numberToText(s) + " с"_866;
  if (s == 0) return kit::numberToText(m) + " мин"_866;
  return kit::numberToText(m) + " мин "_866 + kit::numberToText(s) + " с"_866;
}

std::optional<int> plainAnswerNumber(std::string_view reply, int count) {
  const kit::Text t = kit::trim(reply);
  // Digits only (no sign, no blank inside); nine of them cannot overflow.
  if (t.empty() || t.size() > 9 || t.find_first_not_of("0123456789") != kit::Text::npos) return std::nullopt;
  const int n = std::stoi(t);
  if (n < 1 || n > count) return std::nullopt;
  return n;
}

void PlainFrontEnd::line(std::string_view text) {
  lines_.write(kit::Text(text) + "\n");
}

bool PlainFrontEnd::open(const RunBegun& run) {
  line("Тест: "_866 + kit::trim(run.testTitle));
  line("Ответ - номер и Enter; ? и Enter - вопрос ещё раз; Esc и Enter - прервать тестирование."_866);
  limitS_ = run.timeLimitS;
  said_ = {};
  // Half the time, five minutes and one minute left; a point at or past the
  // whole limit says nothing the start does not.
  points_ = {limitS_ / 2, FiveMinutes, OneMinute};
  for (std::size_t i = 0; i < points_.size(); ++i) said_[i] = points_[i] >= limitS_ || points_[i] <= 0;
  if (limitS_ > 0) line("Время на тест: "_866 + plainDuration(limitS_) + "."_866);
  return true;
}

void PlainFrontEnd::announceTime(Hundredths elapsed) {
  if (limitS_ <= 0) return;
  const Hundredths left = static_cast<Hundredths>(limitS_) * 100 - elapsed;
  if (left <= 0) return;  // the answer to come is late whatever it is
  bool due = false;
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (!said_[i] && left <= static_cast<Hundredths>(points_[i]) * 100) {
      said_[i] = true;
      due = true;
    }
  }
  if (due) line("Осталось времени: "_866 + plainDuration((left + 99) / 100) + "."_866);
}

void PlainFrontEnd::showQuestion(const library::QuestionRecord& q, std::string_view text) {
  line("");
  kit::Text current;
  for (const char c : text) {
    if (c == '\r') {
      line(kit::trimRight(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!kit::trimRight(current).empty()) line(kit::trimRight(current));
  // The whole label, also where the bar would cut it.
  for (int k = 1; k <= q.answerCount; ++k)
    line(kit::numberToText(k) + ". " + kit::trim(q.answers[static_cast<std::size_t>(k - 1)].label));
}

kit::Byte PlainFrontEnd::ask(const library::QuestionRecord& q, std::string_view text, Hundredths elapsed) {
  announceTime(elapsed);
  const int count = std::min<int>(q.answerCount, library::MaxAnswers);
  for (;;) {
    showQuestion(q, text);
    lines_.write(count == 0 ? "Для продолжения нажмите Enter: "_866 : "Ваш ответ: "_866);
    const auto reply = lines_.readLine();
    if (!reply || reply->find(EscChar) != kit::Text::npos) return Interrupted;
    if (kit::trim(*reply) == "?") continue;
    if (count == 0) return EndWithoutAnswer;
    if (const auto n = plainAnswerNumber(*reply, count)) return static_cast<kit::Byte>(*n);
    line("Такого ответа нет. Введите номер ответа от 1 до "_866 + kit::numberToText(count) + "."_866);
  }
}

void PlainFrontEnd::overtime() { line("Testing overtime!"); }

// The lines without the blanks that centre them on the screen.
void PlainFrontEnd::showResult(const ResultLines& lines) {
  line("");
  for (const kit::Text& l : lines) line(kit::trim(l));
}

}  // namespace testrun
