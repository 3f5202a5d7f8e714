// The file chooser in the real program: the library prompt at start-up,
// a mask listed, a subdirectory entered, a file picked with the mouse.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "kit/cp866.h"
#include "library/library_bytes.h"
#include "pty_harness.h"

namespace {

namespace fs = std::filesystem;
using namespace kit::literals;

constexpr int ListX = 4, ListY = 4;  // where the library prompt lists

class ChooserEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(e2e::binPath("tst"))) GTEST_SKIP() << "the program is not built";
    char pattern[] = "/tmp/cheXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    fs::create_directory(dir_ + "/sub");
    library::testing::Bytes file;
    file.entry(library::testing::Bytes{}.title("Тест"_866).question("Вопрос"_866).endMark());
    std::ofstream(dir_ + "/sub/inner.bib", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes().data()),
               static_cast<std::streamsize>(file.size()));
    std::ofstream(dir_ + "/top.txt") << "x";
  }
  void TearDown() override {
    session_.reset();
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  e2e::PtySession& start() {
    e2e::PtyOptions opt;
    opt.workingDirectory = dir_;
    session_ = std::make_unique<e2e::PtySession>(e2e::binPath("tst"), std::vector<std::string>{}, opt);
    return *session_;
  }

  std::string dir_;
  std::unique_ptr<e2e::PtySession> session_;
};

TEST_F(ChooserEndToEnd, MaskListedSubdirectoryEnteredFilePickedWithTheMouse) {
  e2e::PtySession& s = start();
  // The about window (columns 20-60, rows 11-16) waits for a key after the
  // splash; then the library prompt comes.
  ASSERT_TRUE(s.waitFor([&] { return s.cell(20, 11).text != " " && s.cell(60, 16).text != " "; },
                        std::chrono::seconds(20)))
      << s.dump();
  s.send(e2e::keys::Esc);
  ASSERT_TRUE(s.waitForText("Введите имя файла библиотеки")) << s.dump();

  s.send("*.*");
  s.send(e2e::keys::Enter);
  // The listing may reach the terminal in more than one update: wait for
  // its last line before reading the others.
  ASSERT_TRUE(s.waitFor([&] { return s.text(ListX + 1, ListY + 3, 7) == "top.txt"; })) << s.dump();
  EXPECT_EQ(s.text(ListX + 1, ListY + 1, 20), "..             <DIR>") << s.dump();
  EXPECT_EQ(s.text(ListX + 1, ListY + 2, 20), "sub            <DIR>") << s.dump();

  s.send(e2e::keys::Down);
  s.send(e2e::keys::Enter);
  ASSERT_TRUE(s.waitFor([&] { return s.text(ListX + 1, ListY + 2, 9) == "inner.bib"; })) << s.dump();
  EXPECT_TRUE(s.contains("/sub ")) << s.dump();

  s.send(e2e::mousePress(ListX + 3, ListY + 2));
  // The library command loads the picked file and names it in full; the
  // menu bar covers the log's first rows until Alt+X erases it.
  ASSERT_TRUE(s.waitForText("Выбор тестов")) << s.dump();
  s.send(e2e::keys::AltX);
  ASSERT_TRUE(s.waitForText("Вы хотите уйти?")) << s.dump();
  EXPECT_TRUE(s.contains("Файл " + dir_ + "/sub/inner.bib успешно загружен в систему"))
      << s.dump();
}

}  // namespace
