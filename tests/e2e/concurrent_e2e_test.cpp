// Two copies of the real program in one directory, each in its own
// pseudo-terminal, write their results to one results file at the same
// moment: both results land whole, one after the other, and both
// terminals are given back in their normal mode.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "kit/cp866.h"
#include "kit/strings.h"
#include "library/library_bytes.h"
#include "program_fixture.h"

namespace {

using namespace kit::literals;
using library::testing::Bytes;

const char* const Title = "Одновременно";
const char* const Heading = "ВНИМАНИЕ! РЕЗУЛЬТАТ!";
constexpr int Scales = 5;

kit::Text scaleName(int s) { return "Шкала "_866 + kit::numberToText(s); }
// Many lines, so each result reaches the file in many writes.
kit::Text rangeText(int s, int total) {
  kit::Text text = kit::numberToText(total);
  for (int line = 0; line < 40; ++line) text += "\r" + kit::Text(70, static_cast<char>('a' + s));
  return text;
}

// One question: "Да" (key 1) scores a point on scale 1, "Нет" (key 2) none.
Bytes library() {
  Bytes body;
  body.title(kit::cp866::fromUtf8(Title)).answers({{"Да"_866, '1'}, {"Нет"_866, '2'}});
  body.points({{1, 1}, {0, 1}}).question("Вопрос"_866).endMark();
  for (int s = 1; s <= Scales; ++s) {
    body.scale(s).scaleName(scaleName(s));
    for (const int total : {0, 1}) body.range(total, total).rangeText(rangeText(s, total));
  }
  return Bytes{}.entry(body);
}

class ConcurrentEndToEnd : public e2e::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    writeFile("tst.bib", library().bytes());
  }
  std::string readFile(const std::string& name) const {
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // From the start to the result of the one question answered with `key`,
  // file output switched on (code 32) before the run.
  void reachTheResult(e2e::PtySession& s, const std::string& key) {
    passAboutWindow(s);
    if (HasFatalFailure()) return;
    openOfferedLibraryAndTestCommand(s);
    if (HasFatalFailure()) return;
    s.send(e2e::keys::Enter);
    ASSERT_TRUE(s.waitForText("Тест успешно сформирован")) << s.dump();
    startTheRunWithFileOutput(s);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(s.waitForText("Вопрос")) << s.dump();
    s.send(key);
    ASSERT_TRUE(s.waitFor([&] { return s.row(3).find(Heading) != std::string::npos; })) << s.dump();
  }
  void leave(e2e::PtySession& s) {
    leaveByAltX(s);
    if (HasFatalFailure()) return;
    s.pump();
    EXPECT_TRUE(s.normalMode());
  }
};

// The append form of one result: an empty line, then its lines.
std::string appended(int total) {
  std::string block = "\r\n";
  block += kit::centre(kit::cp866::fromUtf8(Heading), 76) + "\r\n";
  block += kit::centre(kit::cp866::fromUtf8(Title), 76) + "\r\n";
  for (int s = 1; s <= Scales; ++s) {
    kit::Text text = rangeText(s, s == 1 ? total : 0);
    for (std::size_t cr = 0; (cr = text.find('\r', cr)) != kit::Text::npos; cr += 2) {
      text.insert(cr + 1, "\n");
    }
    block += kit::centre(scaleName(s), 76) + "\r\n" + text + "\r\n\r\n";
  }
  return block;
}

TEST_F(ConcurrentEndToEnd, TwoCopiesWritingOneResultsFileAtOnceBothLandWhole) {
  writeFile("tstout.txt", std::string("earlier\r\n"));
  e2e::PtySession first(e2e::binPath("tst"), {}, options);
  e2e::PtySession second(e2e::binPath("tst"), {}, options);
  reachTheResult(first, "1");
  if (HasFatalFailure()) return;
  reachTheResult(second, "2");
  if (HasFatalFailure()) return;

  // Closing both result windows back to back starts both writes at once.
  first.send(e2e::keys::Esc);
  second.send(e2e::keys::Esc);
  for (e2e::PtySession* s : {&first, &second}) {
    ASSERT_TRUE(s->waitForText("Результаты успешно выведены в файл tstout.txt")) << s->dump();
  }
  const std::string file = readFile("tstout.txt");
  EXPECT_TRUE(file == "earlier\r\n" + appended(1) + appended(0) ||
              file == "earlier\r\n" + appended(0) + appended(1))
      << "the file holds " << file.size() << " bytes, not the two results one after the other:\n"
      << kit::cp866::toUtf8(file);

  leave(first);
  leave(second);
  const Bytes bytes = library();
  EXPECT_EQ(readFile("tst.bib"), std::string(bytes.bytes().begin(), bytes.bytes().end()));
}

}  // namespace
