/*
 * Checks loading one test out of a scanned library: the padded list of names, the read of the
 * chosen body and the build of a TestStructure from it. The Library struct stands in for the disk:
 * scan() fills the table from bytes in memory, a test may then change those bytes or the table,
 * and load() reads through an opener over the bytes as they are by then. A scan has to come before
 * a load, which finds its body through the table. Results are judged by the return value, the
 * built test and the recorded log. The sample library test takes the same path over a real file.
 */
#include "library/test_load.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kit/cp866.h"
#include "library/counting_reader.h"
#include "library/library_bytes.h"
#include "library/library_scan.h"
#include "library/recording_console.h"
#include "library/test_image.h"

namespace library {
namespace {

using namespace kit::literals;
using testing::Bytes;
using testing::ByteVector;
using testing::RecordingConsole;

const kit::Text Path = "/lib/tst.bib";

// Sets the names, the count and the loaded flag and nothing else about where the bodies lie, so
// the table serves testNameList but not a load.
LibraryTable tableOf(std::initializer_list<kit::Text> names) {
  LibraryTable t;
  for (const kit::Text& n : names) t.entries[t.count++].name = n;
  t.loaded = true;
  return t;
}

// The width is 12 here, plus one blank on each side. "abc" leaves 9 blanks to share, 4 on the left
// and 5 on the right, so the row has 5 before and 6 after; an empty name gives 14 blanks.
TEST(TestNameList, NamesAreCentredInTheWidestNameAtLeastTwelve) {
  EXPECT_EQ(testNameList(tableOf({"abc", "abcd", ""})),
            (std::vector<kit::Text>{"     abc      ", "     abcd     ", "              "}));
  // A name over 12 sets the width itself, here 30. The 27-letter name has 3 blanks to share, 1
  // left and 2 right, before the outer pair is added. "Тест" is 4 bytes in code page 866, so 26
  // blanks split evenly into 13 and 13.
  const kit::Text thirty(30, 'w');
  EXPECT_EQ(testNameList(tableOf({thirty, "abcdefghijklmnopqrstuvwxyz0", "Тест"_866})),
            (std::vector<kit::Text>{" " + thirty + " ", "  abcdefghijklmnopqrstuvwxyz0   ",
                                    kit::Text(14, ' ') + "Тест"_866 + kit::Text(14, ' ')}));
}

// A library on "disk" whose bytes a test can change or remove after the scan.
struct Library {
  // Without a value the library is gone from the disk, and the opener returns null.
  std::optional<ByteVector> file;
  LibraryTable table;
  std::unique_ptr<TestStructure> test = std::make_unique<TestStructure>();
  RecordingConsole log;

  // Looks at the file when called, not when made, so damage done after the scan is seen. It holds
  // this and must not outlive the Library.
  LibraryOpener opener() {
    return [this](const files::DiskPath& path) -> std::unique_ptr<LibraryReader> {
      if (path != files::DiskPath{Path} || !file) return nullptr;
      return std::make_unique<MemoryLibraryReader>(*file);
    };
  }
  void scan(const Bytes& bytes) {
    file = bytes.bytes();
    MemoryLibraryReader reader(*file);
    ASSERT_TRUE(scanLibrary(reader, Path, table, log));
    // The scan gets the path as text for display; the disk path is set by hand, and has to equal
    // the one the opener compares with, or no load would find the file.
    table.diskPath = files::DiskPath{Path};
  }
  // Tests are numbered from 1 while the table's entries start at 0: load(2) reads entries[1].
  bool load(std::size_t n) { return loadTest(table, n, *test, log, opener()); }
  // Needs at least one finished line in the log, as back() on an empty vector is undefined.
  kit::Text lastLine() const { return log.shownLines().back(); }
};

Bytes twoTests() {
  return Bytes{}
      .entry(Bytes{}.title("First").question("one"))
      .entry(Bytes{}.title("Second").question("two").question("three"));
}

TEST(TestLoad, ReadsTheChosenBodyAndBuildsIt) {
  Library lib;
  lib.scan(twoTests());
  ASSERT_TRUE(lib.load(2));
  EXPECT_EQ(lib.test->testTitle, "Second");
  EXPECT_EQ(lib.test->questionCount, 2);
  const auto lines = lib.log.shownLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "Загружается тест \"Second\" ..."_866);
  EXPECT_EQ(lines.back(), "Тест успешно сформирован"_866);

  // Goes into the same TestStructure, so the count must fall from 2 to 1 with nothing left over
  // from "Second".
  ASSERT_TRUE(lib.load(1));
  EXPECT_EQ(lib.test->testTitle, "First");
  EXPECT_EQ(lib.test->questionCount, 1);
}

TEST(TestLoad, SameTestTwiceIsReadFromTheFileEachTime) {
  Library lib;
  lib.scan(twoTests());
  ASSERT_TRUE(lib.load(1));
  (*lib.file)[2 + 7 + 3] = 'O';  // length, title, question head: "one" -> "One" on disk
  // The byte changed is at index 12: 2 of length, 7 of title (5 letters and 2 more) and 3 of
  // question head come before it. The table is as scanned, so a body kept from the first load
  // would still say "one".
  ASSERT_TRUE(lib.load(1));
  EXPECT_EQ(lib.test->question(1).text, "One");
}

TEST(TestLoad, UnreadableBodyKeepsThePreviousTest) {
  struct Case {
    const char* what;
    std::function<void(Library&)> damage;
    kit::Text message;
  };
  // The lost byte is the last of "Second", so the body being loaded is the one cut. The length of
  // 65001 is put in the table alone; the file is far shorter than that too, yet the size is what
  // gets reported.
  const Case cases[] = {
      {"library removed", [](Library& l) { l.file.reset(); },
       "Ошибка при попытке открыть файл /lib/tst.bib"_866},
      {"library cut since the scan", [](Library& l) { l.file->pop_back(); },
       "Библиотека повреждена: тест прочитан не полностью!"_866},
      {"body longer than the image", [](Library& l) { l.table.entries[1].length = 65001; },
       "Тест слишком велик: в нём более 65000 байт!"_866},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library lib;
    lib.scan(twoTests());
    // Gives the failed load something to keep. The title and the question text are both checked
    // afterwards, as a build begun and dropped halfway could spoil either.
    ASSERT_TRUE(lib.load(1));
    c.damage(lib);
    EXPECT_FALSE(lib.load(2));
    EXPECT_EQ(lib.lastLine(), c.message);
    EXPECT_TRUE(lib.test->testLoaded);
    EXPECT_EQ(lib.test->testTitle, "First");
    EXPECT_EQ(lib.test->question(1).text, "one");
  }
}

TEST(TestLoad, EntryListedPastTheEndOfTheFileIsRefused) {
  Library lib;
  // The second entry claims 100 bytes, but only the title "B" follows. The scan still succeeds and
  // lists it; the load is what refuses it.
  lib.scan(Bytes{}.entry(Bytes{}.title("A").question("a")).word(100).title("B"));
  ASSERT_TRUE(lib.load(1));
  EXPECT_FALSE(lib.load(2));
  EXPECT_EQ(lib.lastLine(), "Библиотека повреждена: тест прочитан не полностью!"_866);
  EXPECT_EQ(lib.test->testTitle, "A");
}

TEST(TestLoad, ReadsExactlyTheChosenBody) {
  const Bytes file = twoTests();
  LibraryTable table;
  RecordingConsole log;
  MemoryLibraryReader scanned(file.bytes());
  ASSERT_TRUE(scanLibrary(scanned, Path, table, log));

  testing::CountingReader reader(file.bytes());
  TestImage image;
  ASSERT_EQ(readTestBody(reader, table.entries[1], image), BodyRead::Ok);
  const Bytes second = Bytes{}.title("Second").question("two").question("three");
  // The body is 22 bytes: 8 of title, 6 and 8 of questions. A read of the whole file, or one
  // running past the body, would count more.
  EXPECT_EQ(reader.bytesRead, second.size());
  EXPECT_EQ(image.imageLength, second.size());
  EXPECT_TRUE(std::equal(second.bytes().begin(), second.bytes().end(), image.bytes.begin()));
}

TEST(TestLoad, BodyOfTheFullImageSizeLoads) {
  Bytes body;
  // The title takes 5 bytes and the question head 3, so the text fills the image to its last byte.
  body.title("Big").question(kit::Text(MaxImageLength - 5 - 3, 'x'));
  ASSERT_EQ(body.size(), MaxImageLength);
  Library lib;
  lib.scan(Bytes{}.entry(body));
  ASSERT_TRUE(lib.load(1));
  EXPECT_EQ(lib.test->question(1).textLength(), MaxTextLength);
}

// The sample library built from examples/ scans and its tests build whole.
TEST(SampleLibrary, ScansAndBuildsEveryTest) {
  const kit::Text path = kit::cp866::fromUtf8(TST_SAMPLE_LIBRARY);  // set by the build
  const auto file = FileLibraryReader::open(files::DiskPath{TST_SAMPLE_LIBRARY});
  ASSERT_NE(file, nullptr) << TST_SAMPLE_LIBRARY;
  LibraryTable table;
  RecordingConsole log;
  ASSERT_TRUE(scanLibrary(*file, path, table, log));
  // loadTest is called without an opener below, so it has to reach the real file through this
  // path.
  table.diskPath = files::DiskPath{TST_SAMPLE_LIBRARY};
  ASSERT_EQ(table.count, 6);
  EXPECT_EQ(table.entries[0].name, "Режим дня (ветвление и возврат)"_866);
  EXPECT_EQ(table.entries[1].name, "Ваш характер (пример теста с ветвлением)"_866);
  EXPECT_EQ(table.entries[2].name, "Столицы"_866);
  EXPECT_EQ(table.entries[3].name, "Что вы за путешественник?"_866);
  EXPECT_EQ(table.entries[4].name, "Знаток пословиц (случайный порядок)"_866);
  EXPECT_EQ(table.entries[5].name, "Как вы учитесь? (тест из таблицы)"_866);  // imported from a table

  using Nexts = std::array<std::uint16_t, MaxAnswers>;
  // Fills the slots past the last answer as well: a question with three answers is compared over
  // the whole array.
  const auto all = [](std::uint16_t n) {
    Nexts a;
    a.fill(n);
    return a;
  };
  auto test = std::make_unique<TestStructure>();
  // The first test branches forward and loops back, on two scales.
  ASSERT_TRUE(loadTest(table, 1, *test, log));
  EXPECT_EQ(log.shownLines().back(), "Тест успешно сформирован"_866);
  ASSERT_EQ(test->questionCount, 7);
  EXPECT_EQ(test->question(1).answerCount, 3);
  // next[0] belongs to the first answer: that one leads to question 2, the third answer to
  // question 3.
  EXPECT_EQ((std::array{test->question(1).next[0], test->question(1).next[2]}),
            (std::array<std::uint16_t, 2>{2, 3}));
  EXPECT_EQ(test->question(3).answerCount, 4);
  EXPECT_EQ((std::array{test->question(3).next[0], test->question(3).next[3]}),
            (std::array<std::uint16_t, 2>{5, 4}));
  EXPECT_EQ(test->question(4).next[0], 3);  // the loop back
  EXPECT_EQ(test->question(5).next[1], 7);
  EXPECT_EQ(test->question(7).next[0], EndOfTest);
  EXPECT_EQ(test->scale(1).rangeCount, 3);
  EXPECT_EQ(test->scale(2).rangeCount, 3);

  ASSERT_TRUE(loadTest(table, 2, *test, log));
  EXPECT_EQ(log.shownLines().back(), "Тест успешно сформирован"_866);
  EXPECT_EQ(test->testTitle, table.entries[1].name);
  ASSERT_EQ(test->questionCount, 5);
  EXPECT_EQ(test->question(1).answerCount, 3);
  EXPECT_EQ(test->question(2).text, "Вы легко засыпаете\rпосле трудного дня?"_866);
  // The second answer goes to question 5, the other slots to question 4.
  Nexts branch = all(4);
  branch[1] = 5;
  EXPECT_EQ(test->question(3).next, branch);
  EXPECT_EQ(test->question(4).next[0], EndOfTest);
  EXPECT_EQ(test->question(5).next, all(EndOfTest));
  for (int s : {1, 2}) {
    SCOPED_TRACE(s);
    ASSERT_EQ(test->scale(s).rangeCount, 3);
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(test->scale(s).ranges[r].text.empty());
  }
  EXPECT_EQ(test->scale(2).ranges[2].low, 4);
  EXPECT_EQ(test->scale(2).ranges[2].high, 10);

  ASSERT_TRUE(loadTest(table, 3, *test, log));
  EXPECT_EQ(log.shownLines().back(), "Тест успешно сформирован"_866);
  EXPECT_EQ(test->testTitle, "Столицы"_866);
  ASSERT_EQ(test->questionCount, 3);
  EXPECT_EQ(test->question(3).answerCount, 3);
  EXPECT_EQ(test->question(3).points[2], 1);
  EXPECT_EQ(test->question(3).next, all(EndOfTest));
  EXPECT_EQ(test->scale(1).name, "Правильные ответы"_866);
  EXPECT_EQ(test->scale(1).ranges[2].text, "Отлично!"_866);
  // Pairs of test number and expected question count.
  for (const auto& [number, questions] : {std::pair{4, 4}, std::pair{5, 8}, std::pair{6, 3}}) {
    ASSERT_TRUE(loadTest(table, number, *test, log));
    EXPECT_EQ(test->questionCount, questions);
  }
  // Searches the raw bytes, so a message later overwritten after a CR would be found too.
  EXPECT_EQ(log.written().find("Библиотека повреждена"_866), kit::Text::npos);
}

}  // namespace
}  // namespace library
