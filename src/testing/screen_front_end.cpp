#include "testing/screen_front_end.h"

#include "kit/strings.h"
#include "testing/choose_answer.h"
#include "testing/view_results.h"

namespace testrun {

namespace {

constexpr int ProgressRow = 23, ProgressColumn = 73;
// "100%" is the widest figure; narrower ones are padded so none leaves a
// character of the one before behind.
constexpr int ProgressWidth = 4;

}  // namespace

bool ScreenFrontEnd::open(const RunBegun&) {
  shown_.emplace(p_.kit, p_.windows);
  if (!shown_->shown()) {
    // Its windows could not be made (no memory when they were rebuilt).
    shown_.reset();
    return false;
  }
  p_.kit.screen.write(" 0%");
  return true;
}

kit::Byte ScreenFrontEnd::ask(const library::QuestionRecord& q, std::string_view text, Hundredths) {
  auto& screen = p_.kit.screen;
  p_.kit.windows.raise(p_.windows.testing);
  if (p_.settings.clearBeforeQuestion) screen.clearWindow();
  for (const char c : text) {
    screen.write(std::string_view(&c, 1));
    if (c == '\r') screen.write("\r\n");
  }
  p_.kit.windows.raise(p_.windows.answer);
  screen.clearWindow();
  const kit::Help::Place help(p_.kit.help, "answers");
  return ChooseAnswer(p_.kit, q.answerCount, q.answers, {p_.settings.textbodycolor, p_.settings.textselectcolor});
}

void ScreenFrontEnd::progress(int percent) {
  p_.kit.screen.writeAt(kit::padRight(kit::numberToText(percent) + "%", ProgressWidth), ProgressRow, ProgressColumn,
                        p_.settings.textbodycolor);
}

void ScreenFrontEnd::questionsDone() { p_.kit.screen.clearWindow(); }  // the answer window, on top

// The message and the prompt follow the chosen answer's text on the one-row
// bar. Where the three would reach its last column the row would wrap and
// scroll them away, so the bar is cleared first and they start it.
void ScreenFrontEnd::overtime() {
  auto& screen = p_.kit.screen;
  const kit::Text message = "Testing overtime!";
  const int needed = static_cast<int>(message.size()) + p_.pausePromptWidth;
  if (screen.cursorWindowColumn() + needed > screen.window().width()) screen.clearWindow();
  screen.write("\a" + message);
  p_.pauseForKey(p_.kit);
}

void ScreenFrontEnd::resultComing() {
  p_.kit.windows.raise(p_.windows.testing);
  p_.kit.screen.clearWindow();
}

void ScreenFrontEnd::showResult(const ResultLines& lines) {
  p_.kit.windows.raise(p_.windows.testing);
  const kit::Help::Place help(p_.kit.help, "viewer");
  ViewResults(p_.kit, lines, p_.settings.textbodycolor);
}

}  // namespace testrun
