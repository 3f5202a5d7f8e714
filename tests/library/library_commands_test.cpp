#include "library/library_commands.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <fstream>

#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"
#include "library/library_bytes.h"
#include "support/temp_directory.h"
#include "support/unprivileged.h"

namespace library {
namespace {

using namespace kit::literals;
using kit::headless::HeadlessKit;
using kit::headless::ScriptExhausted;
using testing::Bytes;
namespace fs = std::filesystem;

constexpr int ListX = 4, ListY = 4;

class LibraryCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/libXXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    browse = ui::BrowseState{dir, dir};
  }
  void TearDown() override { fs::remove_all(dir); }

  void writeFile(const std::string& name, const Bytes& bytes) {
    fs::create_directories(fs::path(dir + "/" + name).parent_path());
    std::ofstream(dir + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.bytes().data()), bytes.size());
  }
  static Bytes library(int tests) {
    Bytes file;
    for (int i = 1; i <= tests; ++i) {
      file.entry(Bytes{}.title("T" + std::to_string(i)).question("Q" + std::to_string(i)));
    }
    return file;
  }

  // Runs a command on the scripted keys; false when it was still waiting.
  template <typename Command>
  bool run(const std::string& keys, Command command, const std::string& typed = "") {
    if (!typed.empty()) hk.backend.type(typed);
    if (!keys.empty()) hk.backend.keys(keys);
    try {
      command();
    } catch (const ScriptExhausted&) {
      return false;
    }
    return true;
  }
  bool open(const std::string& keys, const std::string& typed = "") {
    return run(keys, [&] { openLibrary(ctx, table, libraryFileName); }, typed);
  }
  bool choose(const std::string& keys) {
    return run(keys, [&] { chooseTest(ctx, table, *test); });
  }

  // The log's last written row, as the user sees it (UTF-8, blanks trimmed).
  std::string lastLogLine() const {
    const int row = hk.kit.screen.cursorScreenRow() - 1;
    std::string text = hk.row(row);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  std::string dir;
  HeadlessKit hk;
  files::RealFileSystem files;
  ui::BrowseState browse;
  LibraryCommandContext ctx{hk.kit, hk.kit.screen, files, browse, LibraryColours{}};
  LibraryTable table;
  kit::Text libraryFileName = "tst.bib";
  std::unique_ptr<TestStructure> test = std::make_unique<TestStructure>();
};

TEST_F(LibraryCommandsTest, OfferedNameLoadsAndIsKeptAsBareName) {
  writeFile("tst.bib", library(2));
  ASSERT_TRUE(open("Enter"));
  EXPECT_TRUE(table.loaded);
  EXPECT_EQ(table.count, 2);
  EXPECT_EQ(kit::cp866::toUtf8(table.libraryPath), dir + "/tst.bib");
  EXPECT_EQ(lastLogLine(), "Файл " + dir + "/tst.bib успешно загружен в систему");
  EXPECT_EQ(libraryFileName, "tst.bib");

  // Longer than 8.3: kept whole, so the next prompt offers the right file.
  const std::string longName = "psychology_tests_2024.bib";
  writeFile(longName, library(1));
  ASSERT_TRUE(open("Enter", longName));
  EXPECT_EQ(libraryFileName, longName);
  ASSERT_TRUE(open("Enter"));
  EXPECT_EQ(kit::cp866::toUtf8(table.libraryPath), dir + "/" + longName);
}

TEST_F(LibraryCommandsTest, ANameTooLongToOfferWholeLoadsButLeavesThePreviousOffer) {
  writeFile("tst.bib", library(2));
  const std::string longName = "a_library_with_a_long_name_of_40_chars.b";
  ASSERT_EQ(longName.size(), 40u);
  writeFile(longName, library(1));
  ASSERT_TRUE(open("Enter Down Enter", "*.*"));  // too long to type: picked from the listing
  EXPECT_EQ(kit::cp866::toUtf8(table.libraryPath), dir + "/" + longName);
  EXPECT_EQ(libraryFileName, "tst.bib");

  ASSERT_TRUE(open("Enter"));  // the offer opens a library that exists
  EXPECT_EQ(kit::cp866::toUtf8(table.libraryPath), dir + "/tst.bib");
  EXPECT_EQ(table.count, 2);
}

TEST_F(LibraryCommandsTest, ExtensionIsAppendedOnlyToNamesWithoutADot) {
  writeFile("TST.BIB", library(1));  // copied from DOS
  writeFile("my.dir/tst", library(3));
  ASSERT_TRUE(open("Enter", "tst"));
  EXPECT_EQ(kit::cp866::toUtf8(table.libraryPath), dir + "/TST.BIB");
  EXPECT_EQ(libraryFileName, "TST.BIB");

  ASSERT_TRUE(open("Enter", "my.dir/tst"));
  EXPECT_EQ(kit::cp866::toUtf8(table.libraryPath), dir + "/my.dir/tst");
  EXPECT_EQ(table.count, 3);
}

TEST_F(LibraryCommandsTest, CancelAndFailedOpenKeepTheScannedLibrary) {
  writeFile("tst.bib", library(2));
  ASSERT_TRUE(open("Enter"));

  ASSERT_TRUE(open("Esc"));
  EXPECT_EQ(lastLogLine(), "Отмена загрузки!");

  ASSERT_TRUE(open("Enter", "missing"));
  EXPECT_EQ(lastLogLine(), "Ошибка при попытке открыть файл " + dir + "/missing.bib");

  writeFile("short.bib", Bytes{1, 0});
  ASSERT_TRUE(open("Enter", "short.bib"));
  EXPECT_EQ(lastLogLine(), "Неверный размер файла " + dir + "/short.bib");

  EXPECT_TRUE(table.loaded);
  EXPECT_EQ(table.count, 2);
  EXPECT_EQ(libraryFileName, "tst.bib");
  ASSERT_TRUE(choose("Down Enter"));  // the old library is still usable
  EXPECT_EQ(test->testTitle, "T2");
}

TEST_F(LibraryCommandsTest, NothingToChooseIsReported) {
  ASSERT_TRUE(choose(""));
  EXPECT_EQ(lastLogLine(), "Библиотека не загружена!");

  writeFile("tst.bib", Bytes{}.entry(Bytes{200, 1, 2}));
  ASSERT_TRUE(open("Enter"));
  ASSERT_TRUE(choose(""));
  EXPECT_EQ(lastLogLine(), "В библиотеке нет ни одного теста!");
}

TEST_F(LibraryCommandsTest, TwentyFiveTestsAreListedCentredAndScroll) {
  writeFile("tst.bib", library(25));
  ASSERT_TRUE(open("Enter"));
  ASSERT_FALSE(choose(""));
  EXPECT_EQ(hk.row(ListY).substr(0, 3), "   ");
  // " " + the name centred in 12 (the odd blank on the right) + " ".
  EXPECT_EQ(hk.backend.text(ListX + 1, ListY + 1, 14), "      T1      ");
  EXPECT_EQ(hk.backend.text(ListX + 1, ListY + 10, 14), "     T10      ");
  EXPECT_EQ(hk.backend.text(ListX + 1, ListY + 20, 14), "     T20      ");

  // Twenty rows at a time: at the last name the list has scrolled by five.
  ASSERT_FALSE(choose("End"));
  EXPECT_EQ(hk.backend.text(ListX + 1, ListY + 1, 14), "      T6      ");
  EXPECT_EQ(hk.backend.text(ListX + 1, ListY + 20, 14), "     T25      ");

  ASSERT_TRUE(choose("End Up Up Up Enter"));
  EXPECT_TRUE(test->testLoaded);
  EXPECT_EQ(test->testTitle, "T22");
  EXPECT_EQ(test->question(1).text, "Q22");
  EXPECT_EQ(lastLogLine(), "Тест успешно сформирован");
}

TEST_F(LibraryCommandsTest, CancelledChoiceKeepsThePreviousTest) {
  writeFile("tst.bib", library(3));
  ASSERT_TRUE(open("Enter"));
  ASSERT_TRUE(choose("Down Enter"));
  ASSERT_EQ(test->testTitle, "T2");

  ASSERT_TRUE(choose("Esc"));
  EXPECT_EQ(lastLogLine(), "Отмена загрузки");
  EXPECT_TRUE(test->testLoaded);
  EXPECT_EQ(test->testTitle, "T2");

  // Scanning another library leaves the built test in place.
  writeFile("other.bib", library(1));
  ASSERT_TRUE(open("Enter", "other.bib"));
  EXPECT_EQ(test->testTitle, "T2");
}

// Libraries the open cannot take: reported, the library scanned before kept.
TEST_F(LibraryCommandsTest, LibrariesThatCannotBeOpenedAreReported) {
  writeFile("tst.bib", library(2));
  ASSERT_TRUE(open("Enter"));
  const std::string failed = "Ошибка при попытке открыть файл " + dir + "/";

  fs::create_directory(dir + "/folder.bib");
  ASSERT_TRUE(open("Enter", "folder.bib"));
  EXPECT_EQ(lastLogLine(), failed + "folder.bib");
  // A pipe is refused at once, not waited on for a writer; a device is not
  // read for ever.
  ASSERT_EQ(::mkfifo((dir + "/pipe.bib").c_str(), 0600), 0);
  fs::create_symlink("/dev/zero", dir + "/zero.bib");
  for (const char* name : {"pipe.bib", "zero.bib"}) {
    ASSERT_TRUE(open("Enter", name));
    EXPECT_EQ(lastLogLine(), failed + name);
  }

  writeFile("locked.bib", library(1));
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir + "/locked.bib", fs::perms::none);
  EXPECT_TRUE(test_support::asUnprivileged([&] {
    return open("Enter", "locked.bib") && lastLogLine() == failed + "locked.bib";
  }));
  // A read-only directory is no obstacle: a library is only read.
  writeFile("ro/three.bib", library(3));
  fs::permissions(dir + "/ro", fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir + "/ro/three.bib", fs::perms::owner_read | fs::perms::others_read);
  LibraryTable other;
  kit::Text otherName = "tst.bib";
  EXPECT_TRUE(test_support::asUnprivileged([&] {
    return run("Enter", [&] { openLibrary(ctx, other, otherName); }, "ro/three.bib") &&
           other.loaded && other.count == 3;
  }));
  fs::permissions(dir + "/ro", fs::perms::owner_all);  // for the clean-up without root

  EXPECT_TRUE(table.loaded);
  EXPECT_EQ(table.count, 2);
  EXPECT_EQ(libraryFileName, "tst.bib");
}

// A listed name is opened by the bytes of its directory entry, whatever its
// code page 866 form: one with none (shown "??") opens and its tests load,
// and an overlong form of "/" opens that very file, never x/y.bib.
TEST_F(LibraryCommandsTest, AListedNameOpensTheFileItNamesWhateverItsCodePageForm) {
  struct Case {
    std::string file;   // the name on disk
    std::string shown;  // as the log shows it
    int tests;
  };
  const Case cases[] = {
      {"日本.bib", "??.bib", 2},
      {"Ἀθῆναι.bib", "??????.bib", 3},
      {"x\xC0\xAFy.bib", "x??y.bib", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    const test_support::TempDirectory only("libname");
    ASSERT_TRUE(only.ok());
    browse = ui::BrowseState{only.root(), only.root()};
    std::ofstream(only.path(c.file), std::ios::binary)
        .write(reinterpret_cast<const char*>(library(c.tests).bytes().data()), library(c.tests).size());
    ASSERT_TRUE(open("Enter Enter", "*.bib"));  // the one file listed, picked by its position
    ASSERT_TRUE(table.loaded) << hk.backend.dump();
    EXPECT_EQ(table.count, c.tests);
    EXPECT_EQ(table.diskPath.bytes, only.path(c.file));
    ASSERT_TRUE(choose("Enter"));
    EXPECT_EQ(lastLogLine(), "Тест успешно сформирован");
  }
}

// The library changes between the scan and the choice of a test: the choice
// says so and the test built before stays; the file is never written. A file
// of the same layout in its place, or the same file rewritten, would else give
// its own test (U3) under the title picked (T3).
TEST_F(LibraryCommandsTest, ALibraryChangedSinceTheScanKeepsThePreviousTest) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> change;
    std::string message;
  };
  const std::string failed = "Ошибка при попытке открыть файл ";
  const std::string changed = "Файл библиотеки изменён, загрузите библиотеку заново!";
  const auto other = [] {
    Bytes file;
    for (int i = 1; i <= 3; ++i) {
      file.entry(Bytes{}.title("U" + std::to_string(i)).question("R" + std::to_string(i)));
    }
    return file;
  };
  const auto replace = [&](const std::string& p) {
    writeFile("new.bib", other());
    fs::rename(dir + "/new.bib", p);
  };
  const auto rewriteInPlace = [&](const std::string& p) {
    const auto scanned = fs::last_write_time(p);
    const Bytes bytes = other();
    std::fstream(p, std::ios::in | std::ios::out | std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.bytes().data()), bytes.size());
    ASSERT_EQ(fs::file_size(p), bytes.size());
    fs::last_write_time(p, scanned + std::chrono::nanoseconds(1));  // later, however coarse the clock
  };
  const Case cases[] = {
      {"removed", [](const std::string& p) { fs::remove(p); }, failed},
      {"cut short", [](const std::string& p) { fs::resize_file(p, fs::file_size(p) - 1); }, changed},
      {"another library of the same layout in its place", replace, changed},
      {"rewritten in place with the same size", rewriteInPlace, changed},
      {"a directory in its place",
       [](const std::string& p) {
         fs::remove(p);
         fs::create_directory(p);
       },
       failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("tst.bib", library(3));
    const std::string path = dir + "/tst.bib";
    ASSERT_TRUE(open("Enter"));
    ASSERT_TRUE(choose("Enter"));
    ASSERT_EQ(test->testTitle, "T1");

    c.change(path);
    const auto before = fs::is_regular_file(path) ? fs::file_size(path) : 0;
    ASSERT_TRUE(choose("End Enter"));  // T3, the last body: cut short by the change
    const std::string expected = c.message == failed ? failed + path : c.message;
    EXPECT_EQ(lastLogLine(), expected);
    EXPECT_EQ(test->testTitle, "T1");
    EXPECT_TRUE(test->testLoaded);
    if (fs::is_regular_file(path)) {
      EXPECT_EQ(fs::file_size(path), before);
    }
    fs::remove_all(path);
  }
}

TEST_F(LibraryCommandsTest, ALibraryMadeUnreadableSinceTheScanKeepsThePreviousTest) {
  writeFile("tst.bib", library(2));
  ASSERT_TRUE(open("Enter"));
  ASSERT_TRUE(choose("Enter"));
  fs::permissions(dir, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(dir + "/tst.bib", fs::perms::none);
  EXPECT_TRUE(test_support::asUnprivileged([&] {
    return choose("Down Enter") &&
           lastLogLine() == "Ошибка при попытке открыть файл " + dir + "/tst.bib" &&
           test->testTitle == "T1";
  }));
}

}  // namespace
}  // namespace library
