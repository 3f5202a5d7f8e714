/*
 * Builds a temporary tree with one file and one directory, then puts each name to both forms of
 * fileExists, the plain one and the one given a RealFileSystem, and expects the same answer from
 * both.
 */
#include "files/file_exists.h"

#include <gtest/gtest.h>

#include "ui/chooser_fixture.h"
#include "kit/cp866.h"

namespace {

TEST(FileExists, NonEmptyNamesThatStatAccepts) {
  const chooser_test::TempTree tree;
  // An empty root would make its row below the same name as the first row, which expects false.
  ASSERT_FALSE(tree.root().empty());
  tree.file("config.tst");
  tree.dir("Каталог");
  struct Case {
    std::string name;  // UTF-8
    bool exists;
  };
  const Case cases[] = {
      {"", false},
      {"   ", false},
      {tree.path("config.tst"), true},
      {tree.path("config.tst") + "  ", true},  // trailing blanks are not part of a name
      {tree.root(), true},
      {tree.path("Каталог"), true},
      {tree.path("missing.tst"), false},
      {tree.path("CONFIG.TST"), false},  // the file system is case-sensitive
  };
  const files::RealFileSystem files;
  for (const Case& c : cases) {
    const auto path = files::DiskPath::fromShown(kit::cp866::fromUtf8(c.name));
    EXPECT_EQ(files::fileExists(path), c.exists) << c.name;
    EXPECT_EQ(files::fileExists(files, path), c.exists) << c.name;
  }
}

}  // namespace
