// The library prompt at start-up and the test command, in the real program.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "kit/cp866.h"
#include "library/library_bytes.h"
#include "pty_harness.h"

namespace {

using library::testing::Bytes;
using namespace kit::literals;
namespace fs = std::filesystem;

class LibraryEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(e2e::binPath("tst"))) GTEST_SKIP() << "build/bin/tst is not built";
    char pattern[] = "/tmp/e2elibXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    Bytes file;
    file.entry(Bytes{}.title("Первый тест"_866).question("Вопрос"_866).endMark())
        .entry(Bytes{}.title("Второй тест"_866).question("Ещё вопрос"_866).endMark());
    std::ofstream(dir + "/tst.bib", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes().data()), file.size());
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }

  std::string dir;
};

TEST_F(LibraryEndToEnd, StartUpPromptLoadsTheLibraryAndATestIsBuilt) {
  e2e::PtyOptions opt;
  opt.workingDirectory = dir;
  e2e::PtySession s(e2e::binPath("tst"), {}, opt);

  // The about window (columns 20-60, rows 11-16) waits for a key; then the
  // library prompt offers tst.bib.
  ASSERT_TRUE(s.waitFor([&] { return s.cell(20, 11).text == "╒" && s.cell(60, 16).text == "╛"; }))
      << s.dump();
  s.send(" ");
  ASSERT_TRUE(s.waitForText("Введите имя файла библиотеки:")) << s.dump();
  // The offered name stands in the prompt's input field (row 4).
  ASSERT_TRUE(s.waitFor([&] { return s.row(4).find("tst.bib") != std::string::npos; }))
      << s.dump();
  s.send(e2e::keys::Enter);

  // " Выбор тестов " is the first bar item; its second item is the test command.
  // The menu bar stands over the log's first rows until an item is chosen.
  ASSERT_TRUE(s.waitForText("Выбор тестов")) << s.dump();
  s.send(e2e::keys::Enter);
  ASSERT_TRUE(s.waitForText("Загрузка    теста")) << s.dump();
  s.send(e2e::keys::Down);
  s.send(e2e::keys::Enter);
  ASSERT_TRUE(s.waitForText("Ваш выбор:")) << s.dump();
  EXPECT_TRUE(s.contains("Файл " + dir + "/tst.bib успешно загружен в систему")) << s.dump();
  // The list window grows from its centre before the titles appear.
  ASSERT_TRUE(s.waitFor([&] { return s.contains(" Первый тест ") && s.contains(" Второй тест "); }))
      << s.dump();
  s.send(e2e::keys::Down);
  s.send(e2e::keys::Enter);
  ASSERT_TRUE(s.waitForText("Тест успешно сформирован")) << s.dump();
  EXPECT_TRUE(s.contains("Загружается тест \"Второй тест\" ...")) << s.dump();
}

}  // namespace
