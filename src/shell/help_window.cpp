/*
 * Draws a window of key hints over the current screen, waits for a key and puts the screen back.
 * installHelp registers a callback that receives the name of the current place; show asks
 * helpLines for that place's text, sizes a centred box to it and draws it in the settings'
 * colours. The cells under the box and the cursor, window and attribute state are taken before
 * drawing, since the drawing overwrites or may change them.
 */
#include "shell/help_window.h"

#include <algorithm>
#include <optional>

#include "kit/cp866.h"
#include "kit/strings.h"

namespace shell {
namespace {

using namespace kit::literals;

// The texts are string literals, so the stored views and pointers stay valid for the whole run.
struct PlaceHelp {
  std::string_view place;
  std::vector<const char*> lines;  // UTF-8 here, code page 866 when shown
};

// Built on the first call and shared afterwards; the reference returned stays valid. A place must
// match its key here exactly, or no help appears for it.
const std::vector<PlaceHelp>& table() {
  static const std::vector<PlaceHelp> t{
      {"menu",
       {"Стрелки    - выбор пункта меню", "Enter      - выполнить пункт, открыть подменю",
        "Буква      - выделенная буква пункта", "Esc        - закрыть подменю",
        "Alt+S, Alt+C - закрыть меню, очистить окно", "Alt+Esc    - о программе",
        "Alt+X      - выход из программы"}},
      {"list",
       {"Стрелки            - выбор строки", "PgUp, PgDn         - на страницу выше, ниже",
        "Home, End          - первая, последняя строка",
        "Ctrl+Home, Ctrl+End - первая, последняя на странице", "Enter, левая кнопка - взять строку",
        "Esc, правая кнопка - отказ"}},
      {"listing",
       {"Стрелки, PgUp, PgDn - выбор файла", "Home, End           - первая, последняя строка",
        "Enter, левая кнопка - взять файл или войти в каталог", "Esc, правая кнопка  - отказ"}},
      {"chooser",
       {"Имя файла и Enter   - открыть файл", "Маска (*.*) и Enter - список файлов каталога",
        "Стрелки, Home, End  - движение по строке", "Backspace, Del      - стереть знак",
        "Ins                 - вставка или замена", "Ctrl+R              - прежний текст",
        "Esc                 - отказ"}},
      {"answers",
       {"Стрелки, Home, End - выбор ответа", "Цифра или буква    - ответ с этим знаком",
        "Enter              - взять выделенный ответ", "Esc                - прервать тестирование"}},
      {"viewer",
       {"Стрелки    - на строку выше, ниже", "PgUp, PgDn - на страницу выше, ниже",
        "Home, End  - первая, последняя страница", "Esc        - закончить просмотр"}},
      {"editor",
       {"Стрелки, Home, End     - движение по строке", "Ctrl+стрелки           - по словам",
        "Backspace, Del         - стереть знак", "Ins                    - вставка или замена",
        "Ctrl+R                 - прежний текст", "Enter                  - принять",
        "Esc, Ctrl+C            - отказ"}},
      {"colours",
       {"Влево, вправо      - цвет фона, цвет текста, мерцание",
        "Вверх, вниз        - выбор значения", "Home, End, PgUp, PgDn - первое, последнее",
        "Enter              - принять цвет", "Esc                - отказ"}},
  };
  return t;
}

// The screen state the help window changes, put back when it closes.
struct ScreenState {
  kit::Rect window;
  int x, y;
  kit::CursorShape shape;
  kit::Byte attr;
};

void show(AppContext& ctx, std::string_view place) {
  const std::vector<kit::Text> lines = helpLines(place);
  if (lines.empty()) return;
  auto& screen = ctx.screen();
  const kit::Text footer = "Любая клавиша - продолжить"_866;
  std::size_t widest = footer.size();
  for (const kit::Text& l : lines) widest = std::max(widest, l.size());
  // Four extra columns: a frame cell and a blank on each side. For "viewer" the longest line has
  // 39 characters, so the box is 43 wide; on an 80-column screen it spans columns 19 to 61 and the
  // text starts in 21.
  const int width = static_cast<int>(std::min<std::size_t>(widest + 4, kit::ScreenWidth));
  // Four extra rows: two of frame, a blank one and the footer. "viewer" has 4 lines plus the F1
  // line, so the height is 9; on a 25-row screen that is rows 9 to 17, with text in 10 to 14 and
  // the footer in 16.
  const int height = static_cast<int>(std::min<std::size_t>(lines.size() + 4, kit::ScreenHeight));
  const int x1 = (kit::ScreenWidth - width) / 2 + 1, y1 = (kit::ScreenHeight - height) / 2 + 1;
  const int x2 = x1 + width - 1, y2 = y1 + height - 1;

  std::optional<kit::SavedCells> under;
  if (!screen.saveRect(x1, y1, x2, y2, true, under)) return;  // no memory: no help
  const ScreenState was{screen.window(), screen.cursorScreenColumn(), screen.cursorScreenRow(),
                        screen.cursorShape(), screen.currentAttr()};
  const kit::Byte body = ctx.settings.textbodycolor;
  screen.drawBox(x1, y1, x2, y2, body, ctx.settings.headercolor, " Клавиши "_866);
  // The interior is blanked before any text goes in, so cells the lines do not cover show no
  // remains of the screen below.
  for (int y = y1 + 1; y < y2; ++y) screen.writeAt(kit::repeatChar(' ', width - 2), y, x1 + 1, body);
  // Stopping before y2 - 2 keeps the blank row and the footer free when the height was cut to the
  // screen; lines beyond that are not shown, and longer ones are cut to width - 4.
  for (std::size_t i = 0; i < lines.size() && y1 + 1 + static_cast<int>(i) < y2 - 2; ++i) {
    screen.writeAt(lines[i].substr(0, static_cast<std::size_t>(width - 4)), y1 + 1 + static_cast<int>(i), x1 + 2, body);
  }
  screen.writeAt(kit::centre(footer, width - 2), y2 - 1, x1 + 1, body);
  screen.cursorHidden();
  // The key is used up here and its value dropped, so it does not also act on the place beneath.
  ctx.kit.keyboard.waitKey();
  screen.restoreRect(x1, y1, x2, y2, true, under);
  screen.setWindow(was.window);
  // The saved position is in screen coordinates, not relative to the window, and it is set after
  // the window so that the cursor ends up where it was.
  screen.moveCursorScreen(was.x, was.y);
  screen.setCursorShape(was.shape);
  screen.setCurrentAttr(was.attr);
  screen.flush();
}

}  // namespace

std::vector<kit::Text> helpLines(std::string_view place) {
  for (const PlaceHelp& p : table()) {
    if (p.place != place) continue;
    std::vector<kit::Text> out;
    for (const char* l : p.lines) out.push_back(kit::cp866::fromUtf8(l));
    // Added to each known place, so an empty result can only mean that the place is not in the
    // table.
    out.push_back("F1         - эта помощь"_866);
    return out;
  }
  return {};
}

void installHelp(AppContext& ctx) {
  // The callback keeps a reference to ctx, which must therefore outlive the use of the help hook.
  ctx.kit.help.setShow([&ctx](std::string_view place) { show(ctx, place); });
}

}  // namespace shell
