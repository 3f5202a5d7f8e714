// F1 in each place of the real program: a window lists the keys of that
// place, and any key closes it with the screen as it was, cell for cell
// (glyphs, colours, attributes and the cursor).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "program_fixture.h"

namespace {

struct Place {
  const char* name;
  std::function<void(e2e::PtySession&)> reach;
  const char* firstLine;  // of its help
};
void PrintTo(const Place& p, std::ostream* out) { *out << p.name; }

// Every cell as shown, and the cursor.
std::string everything(const e2e::PtySession& s) {
  std::string out;
  for (int y = 1; y <= s.rows(); ++y) {
    for (int x = 1; x <= s.columns(); ++x) {
      const e2e::ScreenCell c = s.cell(x, y);
      out += c.text + char(c.fg + 2) + char(c.bg + 2) + char('0' + c.bold + 2 * c.blink + 4 * c.reverse);
    }
  }
  // A hidden cursor stands wherever the last drawing left it.
  const e2e::CursorInfo cursor = s.cursor();
  return cursor.visible ? out + std::to_string(cursor.x) + "," + std::to_string(cursor.y) : out + "hidden";
}

class HelpIn : public e2e::ProgramTest, public ::testing::WithParamInterface<Place> {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::copy_file(TST_SAMPLE_LIBRARY, dir + "/tst.bib");
  }

 public:
  static void menu(e2e::PtySession& s) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Esc);
    ASSERT_TRUE(s.waitFor([&] {
      return s.text(4, 2, 14) == " Выбор тестов " && s.cell(1, 25).text == "╘" && s.cell(80, 25).text == "╛";
    })) << s.dump();
  }
  static void prompt(e2e::PtySession& s) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] { return s.row(4).find("tst.bib") != std::string::npos; })) << s.dump();
  }
  static void listing(e2e::PtySession& s) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    s.send("*.*\r");
    // Whole once its last line is in: "..", then tst.bib.
    ASSERT_TRUE(s.waitFor([&] { return s.text(5, 5, 2) == ".." && s.text(5, 6, 7) == "tst.bib"; })) << s.dump();
  }
  static void pickList(e2e::PtySession& s) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    openOfferedLibraryAndTestCommand(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] { return s.contains("Знаток пословиц (случайный порядок)"); })) << s.dump();
  }
  static void answerBar(e2e::PtySession& s) {
    pickList(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Тест успешно сформирован")) << s.dump();
    startTheRunWithFileOutput(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitFor([&] {
      return s.contains("Вы планируете свой день заранее?") && s.row(23).find("Иногда") != std::string::npos;
    })) << s.dump();
  }
  static void colourDialog(e2e::PtySession& s) {
    menu(s);
    if (HasFatalFailure()) return;
    // " Конфигурация ", "Установка цвета", "Обычный текст".
    for (auto k : {e2e::keys::Left, e2e::keys::Left, e2e::keys::Enter, e2e::keys::Enter, e2e::keys::Enter}) {
      s.send(k);
    }
    // Frames may reach the terminal mid-drawing and go out top to bottom: the
    // dialog is whole once its bottom row's joint is in and the background
    // list's marker, set last, stands highlighted (unlike the text list's).
    ASSERT_TRUE(s.waitFor([&] {
      return s.contains("Back Ground / Цвет фона") && s.contains("Это пример обычного текста") &&
             s.text(40, 25, 2) == "╧╧" && s.cell(80, 25).text == "╛" && s.cell(32, 16).text == "←" &&
             s.cell(32, 16).bg != s.cell(48, 14).bg;
    })) << s.dump();
  }
  // A submenu's item of the bar entry `rights` to the right of the first,
  // until `reached` holds.
  static void menuItem(e2e::PtySession& s, int rights, int downs, const std::function<bool()>& reached) {
    menu(s);
    if (HasFatalFailure()) return;
    for (int i = 0; i < rights; ++i) s.send(e2e::keys::Right);
    s.send(e2e::keys::Enter);
    for (int i = 0; i < downs; ++i) s.send(e2e::keys::Down);
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitFor(reached)) << s.dump();
  }
  // Code 22 with no result yet: the testing window, whole, and the viewer in it.
  static void viewer(e2e::PtySession& s) {
    menuItem(s, 1, 1, [&] { return s.contains(" Окно тестирования ") && s.cell(2, 21).text == "╘" && s.cell(79, 21).text == "╛"; });
  }
  // The results file's name in its field, the cursor shown in it.
  static void editor(e2e::PtySession& s) {
    menuItem(s, 2, 2, [&] { return s.cursorVisible() && s.contains("Файл: tstout.txt"); });
  }
};

TEST_P(HelpIn, F1ListsThePlacesKeysAndAnyKeyPutsTheScreenBack) {
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  GetParam().reach(s);
  if (HasFatalFailure()) return;
  // Each reach waits for the last drawing of its place.
  s.pump();
  const std::string before = everything(s), beforeDump = s.dump();
  s.send(e2e::keys::F1);
  ASSERT_TRUE(s.waitFor([&] {
    return s.contains(" Клавиши ") && s.contains(GetParam().firstLine) && s.contains("F1         - эта помощь") &&
           s.contains("Любая клавиша - продолжить");
  })) << s.dump();
  s.send("x");
  ASSERT_TRUE(s.waitFor([&] { return everything(s) == before; }))
      << s.dump() << "before:\n" << beforeDump;
}

const Place Places[] = {
    {"Menu", HelpIn::menu, "Стрелки    - выбор пункта меню"},
    {"LibraryPrompt", HelpIn::prompt, "Имя файла и Enter   - открыть файл"},
    {"Listing", HelpIn::listing, "Enter, левая кнопка - взять файл или войти в каталог"},
    {"PickList", HelpIn::pickList, "Enter, левая кнопка - взять строку"},
    {"AnswerBar", HelpIn::answerBar, "Enter              - взять выделенный ответ"},
    {"Viewer", HelpIn::viewer, "Esc        - закончить просмотр"},
    {"Editor", HelpIn::editor, "Enter                  - принять"},
    {"ColourDialog", HelpIn::colourDialog, "Enter              - принять цвет"},
};

INSTANTIATE_TEST_SUITE_P(Places, HelpIn, ::testing::ValuesIn(Places),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
