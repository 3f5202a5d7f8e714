// tstbib preview against the real program: the screen the tool prints for
// the first question of each sample test is the screen the program shows at
// that question in a pseudo-terminal, cell by cell.
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

namespace fs = std::filesystem;

// The tool's standard output and exit status.
std::pair<std::string, int> runTool(const std::string& command) {
  // The command goes through the shell, and only its standard output is read here.
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return {"", -1};
  std::string out;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
  // The status is the raw wait status, not the exit code: 0 still means a normal exit with code 0,
  // but an exit code of 2 arrives as 512 on Linux.
  return {out, ::pclose(pipe)};
}

// Only text ended by a newline counts as a line: "a\nb" gives just "a", an empty text gives none.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  return out;
}

// Columns and rows count from 1; the strings carry characters only, so colours are not compared.
std::vector<std::string> shown(const e2e::PtySession& s) {
  std::vector<std::string> rows;
  for (int y = 1; y <= 25; ++y) rows.push_back(s.text(1, y, 80));
  return rows;
}

std::string joined(const std::vector<std::string>& rows) {
  std::string out;
  for (const std::string& r : rows) out += r + "\n";
  return out;
}

class PreviewEndToEnd : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    // A fatal assertion in the base SetUp leaves only that function, so it must be checked for
    // here.
    if (HasFatalFailure()) return;
    ASSERT_TRUE(fs::exists(e2e::binPath("tstbib"))) << e2e::binPath("tstbib") << " is not built";
    fs::copy_file(TST_SAMPLE_LIBRARY, dir + "/tst.bib");
  }
};

TEST_F(PreviewEndToEnd, TheFirstQuestionOfEverySampleTestLooksAsInTheProgram) {
  for (int test = 1; test <= 5; ++test) {
    SCOPED_TRACE(test);
    const auto [printed, status] =
        runTool(e2e::binPath("tstbib") + " preview " + dir + "/tst.bib -t " + std::to_string(test));
    ASSERT_EQ(status, 0) << printed;
    const std::vector<std::string> preview = lines(printed);
    // With the size settled first, a later mismatch can only be in the content of a row.
    ASSERT_EQ(preview.size(), 25u) << printed;

    e2e::PtySession s(e2e::binPath("tst"), {}, options);
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    openOfferedLibraryAndTestCommand(s);
    if (HasFatalFailure()) return;
    // The first title is already selected in a new session, so test 3 needs two Downs.
    for (int k = 1; k < test; ++k) s.send(e2e::keys::Down);
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Тест успешно сформирован")) << s.dump();
    // " Тестирование ", its first item.
    s.send(e2e::keys::Right);
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Начало  нового  тестирования")) << s.dump();
    s.send(e2e::keys::Enter);
    // The screen may arrive in pieces, so the comparison is repeated until all 25 rows match or
    // the wait gives up.
    ASSERT_TRUE(s.waitFor([&] { return shown(s) == preview; }))
        << "the program shows:\n" << joined(shown(s)) << "the preview:\n" << printed;
  }
}

}  // namespace
