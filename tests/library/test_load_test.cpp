#include "library/test_load.h"

#include <gtest/gtest.h>

#include "kit/cp866.h"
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

LibraryTable tableOf(std::initializer_list<kit::Text> names) {
  LibraryTable t;
  for (const kit::Text& n : names) t.entries[t.count++].name = n;
  t.loaded = true;
  return t;
}

TEST(TestNameList, NamesAreCentredInTheWidestNameAtLeastTwelve) {
  EXPECT_EQ(testNameList(tableOf({"abc", "abcd", ""})),
            (std::vector<kit::Text>{"     abc      ", "     abcd     ", "              "}));
  const kit::Text thirty(30, 'w');
  EXPECT_EQ(testNameList(tableOf({thirty, "abcdefghijklmnopqrstuvwxyz0", "Тест"_866})),
            (std::vector<kit::Text>{" " + thirty + " ", "  abcdefghijklmnopqrstuvwxyz0   ",
                                    kit::Text(14, ' ') + "Тест"_866 + kit::Text(14, ' ')}));
}

// A library on "disk" whose bytes a test can change or remove after the scan.
struct Library {
  std::optional<ByteVector> file;
  LibraryTable table;
  std::unique_ptr<TestStructure> test = std::make_unique<TestStructure>();
  RecordingConsole log;

  LibraryOpener opener() {
    return [this](const kit::Text& name) -> std::unique_ptr<LibraryReader> {
      if (name != Path || !file) return nullptr;
      return std::make_unique<MemoryLibraryReader>(*file);
    };
  }
  void scan(const Bytes& bytes) {
    file = bytes.bytes();
    MemoryLibraryReader reader(*file);
    ASSERT_TRUE(scanLibrary(reader, Path, table, log));
  }
  bool load(std::size_t n) { return loadTest(table, n, *test, log, opener()); }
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

  ASSERT_TRUE(lib.load(1));
  EXPECT_EQ(lib.test->testTitle, "First");
  EXPECT_EQ(lib.test->questionCount, 1);
}

TEST(TestLoad, SameTestTwiceIsReadFromTheFileEachTime) {
  Library lib;
  lib.scan(twoTests());
  ASSERT_TRUE(lib.load(1));
  (*lib.file)[2 + 7 + 3] = 'O';  // length, title, question head: "one" -> "One" on disk
  ASSERT_TRUE(lib.load(1));
  EXPECT_EQ(lib.test->question(1).text, "One");
}

TEST(TestLoad, UnreadableBodyKeepsThePreviousTest) {
  struct Case {
    const char* what;
    std::function<void(Library&)> damage;
    kit::Text message;
  };
  const Case cases[] = {
      {"library removed", [](Library& l) { l.file.reset(); },
       "Ошибка при попытке открыть файл /lib/tst.bib"_866},
      {"library cut since the scan", [](Library& l) { l.file->resize(l.file->size() - 1); },
       "Библиотека повреждена: тест прочитан не полностью!"_866},
      {"body longer than the image", [](Library& l) { l.table.entries[1].length = 65001; },
       "Тест слишком велик: в нём более 65000 байт!"_866},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Library lib;
    lib.scan(twoTests());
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
  lib.scan(Bytes{}.entry(Bytes{}.title("A").question("a")).word(100).title("B"));
  ASSERT_TRUE(lib.load(1));
  EXPECT_FALSE(lib.load(2));
  EXPECT_EQ(lib.lastLine(), "Библиотека повреждена: тест прочитан не полностью!"_866);
  EXPECT_EQ(lib.test->testTitle, "A");
}

TEST(TestLoad, BodyOfTheFullImageSizeLoads) {
  Bytes body;
  body.title("Big").question(kit::Text(MaxImageLength - 5 - 3, 'x'));
  ASSERT_EQ(body.size(), MaxImageLength);
  Library lib;
  lib.scan(Bytes{}.entry(body));
  ASSERT_TRUE(lib.load(1));
  EXPECT_EQ(lib.test->question(1).textLength(), MaxTextLength);
}

}  // namespace
}  // namespace library
