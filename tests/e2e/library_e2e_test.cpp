// The library prompt at start-up and the test command, in the real program.
#include <gtest/gtest.h>

#include "kit/cp866.h"
#include "library/library_bytes.h"
#include "program_fixture.h"

namespace {

using library::testing::Bytes;
using namespace kit::literals;

class LibraryEndToEnd : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    Bytes file;
    file.entry(Bytes{}.title("Первый тест"_866).question("Вопрос"_866).endMark())
        .entry(Bytes{}.title("Второй тест"_866).question("Ещё вопрос"_866).endMark());
    writeFile("tst.bib", file.bytes());
  }
};

TEST_F(LibraryEndToEnd, StartUpPromptLoadsTheLibraryAndATestIsBuilt) {
  e2e::PtySession s(e2e::binPath("tst"), {}, options);
  passAboutWindow(s);
  if (HasFatalFailure()) return;
  openOfferedLibraryAndTestCommand(s);
  if (HasFatalFailure()) return;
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
