/*
 * Tells the person at the terminal why a take was refused, and supplies the wording. With plain
 * output the lines go to the log and the call returns at once; otherwise they appear in a window
 * that closes when the function returns.
 */
#include "shell/take_refusal.h"

#include "kit/cp866.h"
#include "kit/scoped_window.h"
#include "shell/shell_screens.h"

namespace shell {
namespace {

using namespace kit::literals;

// Text starts at row 11 and the key prompt stands at row 14, one above the bottom edge. Three
// lines fit; a fourth would be overwritten by the prompt.
constexpr kit::Rect RefusalFrame{8, 9, 73, 15};
constexpr int FirstRow = 11, TextColumn = 10, StepMs = 100;

// A key ends the wait at once; none for RefusalShownMs ends it too.
void waitForKeyOrTime(kit::Keyboard& keyboard) {
  // 15000 ms in steps of 100 makes 150 checks, so a key is noticed within about a tenth of a
  // second.
  for (int waited = 0; waited < RefusalShownMs; waited += StepMs) {
    if (keyboard.keysWaiting()) {
      // Takes the key out of the queue, so that it does not answer whatever reads the keyboard
      // next.
      keyboard.waitKey();
      return;
    }
    keyboard.delayMs(StepMs);
  }
}

}  // namespace

void showRefusal(AppContext& ctx, const std::vector<kit::Text>& lines) {
  // Plain lines stay where they were written: nothing to wait for.
  if (ctx.plain != nullptr) {
    for (const kit::Text& line : lines) ctx.log().writeLine(line);
    return;
  }
  const config::Settings& s = ctx.settings;
  kit::WindowLayout layout;
  layout.frame = RefusalFrame;
  layout.framed = true;
  layout.clearOnShow = true;
  layout.bodyAttr = s.textbodycolor;
  layout.frameAttr = s.framecolor;
  layout.headerAttr = s.headercolor;
  layout.header = " Отказ "_866;
  kit::ScopedWindow window(ctx.kit.windows, layout);
  if (window.ok() && window.show()) {
    int row = FirstRow;
    for (const kit::Text& line : lines) ctx.screen().writeAt(line, row++, TextColumn, s.textbodycolor);
    ctx.screen().writeAt(pausePrompt(), RefusalFrame.y2 - 1, TextColumn, s.textbodycolor);
  }
  // The wait takes place even when the window could not be shown.
  waitForKeyOrTime(ctx.kit.keyboard);
}

std::vector<kit::Text> onceRefusalLines() {
  return {"Этот тест уже пройден (или идёт в другом сеансе)."_866,
          "Пройти его снова можно только с разрешения преподавателя."_866};
}

std::vector<kit::Text> changedLibraryLines() {
  return {"Библиотека тестов изменилась после запуска программы:"_866,
          "тест не может быть проведён. Сообщите преподавателю."_866};
}

}  // namespace shell
