// The file chooser in the real program: the library prompt at start-up,
// a mask listed, a subdirectory entered, a file picked with the mouse.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kit/cp866.h"
#include "library/library_bytes.h"
#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace kit::literals;

constexpr int ListX = 4, ListY = 4;  // where the library prompt lists

class ChooserEndToEnd : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directory(dir + "/sub");
    library::testing::Bytes file;
    file.entry(library::testing::Bytes{}.title("Тест"_866).question("Вопрос"_866).endMark());
    writeFile("sub/inner.bib", file.bytes());
    writeFile("top.txt", std::string("x"));
  }
};

TEST_F(ChooserEndToEnd, MaskListedSubdirectoryEnteredFilePickedWithTheMouse) {
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  passAboutWindow(s);
  if (HasFatalFailure()) return;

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
  EXPECT_TRUE(s.contains("Файл " + dir + "/sub/inner.bib успешно загружен в систему"))
      << s.dump();
}

}  // namespace
