// The rules under the listing: masks, order, line layout and full names.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "kit/cp866.h"
#include "kit/headless/headless_backend.h"
#include "ui/directory_order.h"
#include "ui/dos_mask.h"
#include "files/disk_path.h"
#include "files/full_name.h"
#include "ui/list_directory.h"
#include "ui/listing_lines.h"

namespace {

using namespace kit::literals;

// Name and mask are both converted to CP866 first, so one character is one byte and "?" stands for
// one Cyrillic letter as it does for one Latin letter.
TEST(DosMask, WildcardsMatchCaseInsensitivelyInCodePage866) {
  struct Case {
    const char* name;
    const char* mask;
    bool matches;
  };
  // The edge cases are the point here: "*.*" also takes names without a dot, such as "tst"; "?"
  // needs exactly one character, so "ac" fails "a?c"; an empty mask does not match "abc"; and
  // "*b*b" needs two separate b's, so "ab" fails.
  const Case cases[] = {
      {"TST.BIB", "*.bib", true},     {"tst", "*.*", true},         {"..", "*.*", true},
      {"..", "*.bib", false},         {"tst", "tst.*", true},       {"a.b.c", "*.c", true},
      {"abc", "a?c", true},           {"ac", "a?c", false},         {"x.bibx", "*.bib", false},
      {"Файл.BIB", "ф*.bib", true},   {"файл", "ФАЙЛ", true},       {"abc", "", false},
      {"a", "**", true},              {"ab", "*b*b", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ui::matchesMask(kit::cp866::fromUtf8(c.name), kit::cp866::fromUtf8(c.mask)), c.matches)
        << c.name << " ~ " << c.mask;
}

// Fills both spellings an entry carries: the UTF-8 name as it is on disk and the CP866 name for
// display. Kind, size and date keep their defaults, so tests that need those go through entry()
// instead.
ui::ListedEntry named(const std::string& utf8) {
  ui::ListedEntry e;
  e.entry.name = utf8;
  e.name = kit::cp866::fromUtf8(utf8);
  return e;
}

// Names compare by upper-cased CP866 bytes, and ties fall back to the original bytes: "A" and "a"
// both fold to 0x41, then 0x41 sorts before 0x61. A prefix comes before the longer name, so "a"
// precedes "ab".
TEST(DirectoryOrder, UpperCasedBytesThenSpellingPrefixesFirst) {
  std::vector<ui::ListedEntry> entries;
  for (const char* n : {"Б", "b", "ab", "a", "а", "..", "A", "Я", "я", "~"}) entries.push_back(named(n));
  kit::headless::TestMemory memory;
  ASSERT_EQ(ui::orderEntries(memory, entries), ui::SortResult::Sorted);
  std::vector<std::string> order;
  for (const auto& e : entries) order.push_back(e.entry.name);
  // Cyrillic capitals (0x80..) sort after ASCII; "а" upper-cases to "А" before "Б".
  EXPECT_EQ(order, (std::vector<std::string>{"..", "A", "a", "ab", "b", "~", "а", "Б", "Я", "я"}));
}

// Sorting needs working memory. With 10 bytes free it has to give up before moving anything, which
// is why the input starts out of order: "b" still being first shows that the vector was left
// alone.
TEST(DirectoryOrder, OutOfMemoryIsReportedAndLeavesTheEntries) {
  std::vector<ui::ListedEntry> entries{named("b"), named("a")};
  kit::headless::TestMemory memory;
  memory.free = 10;
  EXPECT_EQ(ui::orderEntries(memory, entries), ui::SortResult::OutOfMemory);
  EXPECT_EQ(entries[0].entry.name, "b");
}

// Each entry gets the date 9 January 2007. Day and month differ, so swapping them in a listing
// line would show up as "01-09-07".
ui::ListedEntry entry(const std::string& name, files::EntryKind kind, std::uintmax_t size) {
  ui::ListedEntry e = named(name);
  e.entry.kind = kind;
  e.entry.size = size;
  e.entry.modified = files::FileDate{2007, 1, 9};
  return e;
}

TEST(ListingLines, UsualLayoutWidensForLongNamesAndBigSizes) {
  using K = files::EntryKind;
  const auto dir = entry("SUB", K::Directory, 0);
  const auto file = entry("tst.bib", K::File, 4096);
  struct Case {
    std::vector<ui::ListedEntry> entries;
    int maxWidth;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{dir, file}, 78, {"SUB            <DIR> 09-01-07", "tst.bib         4096 09-01-07"}},
      {{file, entry("huge", K::File, 123456789012)}, 78,
       {"tst.bib              4096 09-01-07", "huge         123456789012 09-01-07"}},
      {{dir, entry("a_long_name_of_sixteen", K::File, 1)}, 78,
       {"SUB                      <DIR> 09-01-07", "a_long_name_of_sixteen       1 09-01-07"}},
      // No room for the whole name: cut, ending in "~", within the width.
      {{entry("a_long_name_of_sixteen", K::File, 1)}, 30,
       {"a_long_name_~       1 09-01-07"}},
  };
  for (const Case& c : cases) {
    // The layout is computed once from all entries and then shared by each line; computing it per
    // line would lose the common column widths.
    const ui::ListingLayout layout = ui::layoutFor(c.entries, c.maxWidth);
    for (std::size_t i = 0; i < c.entries.size(); ++i) {
      const kit::Text shown = ui::listingLine(c.entries[i], layout);
      EXPECT_EQ(shown, c.lines[i]);
      EXPECT_LE(static_cast<int>(shown.size()), std::max(29, c.maxWidth));
    }
  }
}

TEST(ListingLines, DateIsDayMonthAndTwoDigitYear) {
  EXPECT_EQ(ui::dateText({1999, 12, 31}), "31-12-99");
  EXPECT_EQ(ui::dateText({2000, 2, 3}), "03-02-00");
}

TEST(FullName, AbsolutePathsWithDotsResolvedAndCaseKept) {
  struct Case {
    const char* name;
    const char* base;
    const char* full;
  };
  // A relative name is joined to the base, while an absolute one ignores it. Surplus ".." steps
  // stop at the root, so "../../.." from "/x" gives "/"; an empty name gives the base itself, and
  // a trailing slash is dropped.
  const Case cases[] = {
      {"tst.bib", "/home/u", "/home/u/tst.bib"}, {"TST.BIB", "/home/u", "/home/u/TST.BIB"},
      {"a/../b", "/x/y", "/x/y/b"},               {"../../..", "/x", "/"},
      {"", "/x", "/x"},                           {"./a/", "/x", "/x/a"},
      {"/abs/./f", "/x", "/abs/f"},               {"..", "/", "/"},
  };
  for (const Case& c : cases) EXPECT_EQ(files::fullPath(c.name, c.base), c.full) << c.name;
  EXPECT_EQ(files::parentDirectory("/a/b"), "/a");
  EXPECT_EQ(files::parentDirectory("/"), "/");
}

TEST(FullName, NamesCrossToTheDiskInUtf8WithoutTrailingBlanks) {
  EXPECT_EQ(files::DiskPath::fromShown("Тест.bib  "_866).bytes, "Тест.bib");
  EXPECT_EQ(files::DiskPath::fromShown("   ").bytes, "");
  EXPECT_EQ(files::shownName("Тест"), "Тест"_866);
  EXPECT_EQ(files::shownName("日本"), "??");
}

}  // namespace

namespace {

// A directory of n entries in no sorted order: files in both cases, some of
// them not matching, a few directories, as a large shared directory holds.
class ManyEntries {
 public:
  explicit ManyEntries(int n) {
    // mkdtemp writes the chosen name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/chmanyXXXXXX";
    const char* made = ::mkdtemp(pattern);
    root_ = made ? made : "";
    for (int i = 0; i < n; ++i) {
      // 7919 is prime and shares no factor with the sizes used, so k takes each value from 0 to n
      // - 1 once, in scattered order. For n = 1000, i = 1 gives k = 919 and the file "t919.bib"; i
      // = 0 gives the directory "d0".
      const int k = static_cast<int>((static_cast<long>(i) * 7919) % n);
      const std::string name = (k % 3 ? "t" : "T") + std::to_string(k) + (k % 5 ? ".bib" : ".txt");
      if (k % 97 == 0) {
        ::mkdir((root_ + "/d" + std::to_string(k)).c_str(), 0700);
      } else {
        const int fd = ::open((root_ + "/" + name).c_str(), O_CREAT | O_WRONLY, 0600);
        if (fd >= 0) ::close(fd);
      }
    }
  }
  ~ManyEntries() {
    std::error_code ignored;
    // The overload with an error code reports failure through it instead of throwing, as a
    // destructor must not let an exception out.
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

// The listing as it was made before the bounded selection: every matching
// entry read and sorted, then the first lines kept.
std::vector<kit::Text> wholeSortLines(const files::FileSystem& files, const std::string& dir,
                                      const kit::Text& pattern, std::size_t& leftOut) {
  kit::headless::TestMemory memory;
  memory.free = memory.largest = std::size_t{1} << 30;  // the whole sort needs it
  std::vector<ui::ListedEntry> directories, regular;
  // The parent entry is built by hand: its details come from stat, or from defaults if that fails,
  // and then kind and name are set. It goes through the mask like the others, so ".." appears for
  // "*.*" but not for "*.bib".
  files::DirEntry up = files.stat(files::parentDirectory(dir)).value_or(files::DirEntry{});
  up.kind = files::EntryKind::Directory;
  up.name = "..";
  std::vector<files::DirEntry> all = *files.list(dir);
  all.push_back(up);
  for (const files::DirEntry& e : all) {
    ui::ListedEntry l{e, files::shownName(e.name)};
    if (!ui::matchesMask(l.name, pattern)) continue;
    (e.kind == files::EntryKind::Directory ? directories : regular).push_back(l);
  }
  EXPECT_EQ(ui::orderEntries(memory, directories), ui::SortResult::Sorted);
  EXPECT_EQ(ui::orderEntries(memory, regular), ui::SortResult::Sorted);
  directories.insert(directories.end(), regular.begin(), regular.end());
  // The surplus has to be counted before the resize, which would otherwise make it 0.
  leftOut = directories.size() > ui::MaxListingLines ? directories.size() - ui::MaxListingLines : 0;
  if (directories.size() > ui::MaxListingLines) directories.resize(ui::MaxListingLines);
  // Widths come from the kept lines alone; a long name beyond the cut must not widen the columns.
  const ui::ListingLayout layout = ui::layoutFor(directories, ui::WidestListingLine);
  std::vector<kit::Text> lines;
  for (const auto& e : directories) lines.push_back(ui::listingLine(e, layout));
  return lines;
}

TEST(BoundedListing, TheFirstLinesOfALargeDirectoryAreThoseOfTheWholeSortByteForByte) {
  const files::RealFileSystem files;
  for (const int n : {1000, 10000, 100000}) {
    SCOPED_TRACE(n);
    const ManyEntries dir(n);
    ASSERT_FALSE(dir.root().empty());
    // "*.bib" leaves out the directories, whose names have no dot, while "*.*" brings them and
    // ".." in ahead of the files. For n = 1000 that is 792 matching files against the whole
    // directory.
    for (const kit::Text& pattern : {kit::Text("*.bib"), kit::Text("*.*")}) {
      SCOPED_TRACE(pattern);
      std::size_t leftOut = 0;
      const auto expected = wholeSortLines(files, dir.root(), pattern, leftOut);
      // This memory keeps its default limits, unlike the enlarged one in wholeSortLines, so the
      // listing must succeed without the room a whole sort takes.
      kit::headless::TestMemory memory;
      const auto listing = ui::readDirectoryListing(memory, files, dir.root(), pattern);
      ASSERT_TRUE(listing);
      const ui::ListingLayout layout = ui::layoutFor(listing->lines, ui::WidestListingLine);
      std::vector<kit::Text> lines;
      for (const auto& e : listing->lines) lines.push_back(ui::listingLine(e, layout));
      EXPECT_EQ(lines, expected);
      EXPECT_EQ(listing->leftOut, leftOut);
    }
  }
}

}  // namespace
