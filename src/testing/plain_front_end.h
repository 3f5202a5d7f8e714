// The run as plain lines, for a screen reader, a braille display or a
// script: the question's text, its answers numbered, then a prompt; the
// answer is its number and Enter, "?" asks the question again, a line with
// Esc or the end of the input interrupts the run. The time left is said at
// set points, always before a question, never while the student types.
#pragma once

#include <array>

#include "testing/plain_lines.h"
#include "testing/run_front_end.h"

namespace testrun {

class PlainFrontEnd final : public RunFrontEnd {
 public:
  explicit PlainFrontEnd(PlainLines& lines) : lines_(lines), log_(lines) {}

  PlainLines& lines() { return lines_; }
  kit::Console& log() override { return log_; }
  bool open(const RunBegun& run) override;
  void close() override { log_.flush(); }
  kit::Byte ask(const library::QuestionRecord& q, std::string_view text, Hundredths elapsed) override;
  void progress(int) override {}
  void questionsDone() override {}
  void overtime() override;
  void resultComing() override {}
  void showResult(const ResultLines& lines) override;

 private:
  void line(std::string_view text);
  void showQuestion(const library::QuestionRecord& q, std::string_view text);
  void announceTime(Hundredths elapsed);

  PlainLines& lines_;
  PlainConsole log_;
  int limitS_ = 0;
  // The points at which the time left is said (seconds left), said once each.
  std::array<int, 3> points_{};
  std::array<bool, 3> said_{};
};

// "M мин S с" for a number of seconds (code page 866).
kit::Text plainDuration(int seconds);

// The answer a reply names: 1..count for its number (blanks around it
// allowed), nothing for anything else.
std::optional<int> plainAnswerNumber(std::string_view reply, int count);

}  // namespace testrun
