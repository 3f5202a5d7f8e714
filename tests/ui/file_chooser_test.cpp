/*
 * Scripts keys and clicks into a headless kit, runs ui::fileChooser over a temporary tree, and
 * judges it by the name and disk path returned and the cells on the screen. A plain name ends the
 * chooser at once, while a mask opens a listing to walk. When the script runs out, the waiting
 * chooser throws, and choose reports that as stillOpen, so that a test can look at the listing.
 * The browse state belongs to the fixture and outlives a call: the directory one listing leaves
 * there is where the next one opens.
 */
#include "ui/file_chooser.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "chooser_fixture.h"
#include "files/full_name.h"
#include "kit/cp866.h"
#include "kit/headless/headless_kit.h"
#include "kit/strings.h"
#include "support/unprivileged.h"

namespace {

using namespace kit::literals;
using chooser_test::TempTree;
using chooser_test::TreeFileSystem;
using kit::headless::HeadlessKit;
using kit::headless::ScriptExhausted;
namespace fs = std::filesystem;

// The listing stands at the same corner as the name box: its upper frame is row Y, and its entries
// begin at row Y + 1 and column X + 1.
constexpr int X = 4, Y = 4, W = 30;
constexpr ui::ChooserColours Colours{0x30, 0x3E, 0x1B, 0x70};

// The columns of a listing line: 13 for the name, 7 for the size or <DIR> set to the right, a
// blank and 8 for the date, 29 in all, the inside of a window 31 wide.
std::string line(const std::string& name, const std::string& middle) {
  return kit::padRight(name, 13) + kit::padLeftWith(middle, ' ', 7) + " " + TempTree::Date;
}

class FileChooserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // root is empty when the directory could not be made, and path("alpha") would then be /alpha;
    // stopping here keeps the test from writing into the system's root.
    ASSERT_FALSE(tree.root().empty());
    tree.dir("alpha");
    tree.file("alpha/inner.bib", 5);
    tree.dir("alpha");  // dated again after its file
    tree.dir("beta");
    tree.file(".hidden", 1);
    tree.dir(".hdir");
    tree.file("a.bib", 10);
    tree.file("b.txt", 1234);
    tree.file("TST.BIB", 77);
    state = ui::BrowseState{tree.root(), tree.root()};
    // choose compares the working directory with this after each call.
    startCwd = fs::current_path();
  }

  // ok and stillOpen both false mean that the chooser came back by itself without a file:
  // cancelled, nothing matched, or a failure.
  struct Result {
    bool ok = false;
    std::string name;  // UTF-8, for readable failures
    std::string path;  // the disk path to open
    bool stillOpen = false;
  };

  Result choose(HeadlessKit& k, const std::string& offered = "tst.bib") {
    Result r;
    // The name goes in as the offer and comes out as the choice, in code page 866 both ways. A
    // character without a form there is lost in it, so the disk path is returned apart.
    kit::Text name = kit::cp866::fromUtf8(offered);
    files::DiskPath path;
    try {
      r.ok = ui::fileChooser(k.kit, files, state, X, Y, W, Colours, " Введите имя файла библиотеки: "_866,
                             name, path);
    } catch (const ScriptExhausted&) {
      // Not a failure: the chooser was waiting for a key. The backend keeps the last picture sent
      // to it, which listed and header then read.
      r.stillOpen = true;
    }
    r.name = kit::cp866::toUtf8(name);
    r.path = path.bytes;
    EXPECT_EQ(fs::current_path(), startCwd) << "the process left its start directory";
    return r;
  }
  Result choose(const std::string& offered = "tst.bib") { return choose(hk, offered); }

  // Listing line k as the user sees it.
  std::string listed(int k, int width = 29) const { return hk.backend.text(X + 1, Y + k, width); }
  std::string header() const { return hk.backend.row(Y); }

  // Serves a test's first call; a further call takes a new kit, with an empty script and a blank
  // screen.
  HeadlessKit hk;
  TempTree tree;
  TreeFileSystem files;
  ui::BrowseState state;
  fs::path startCwd;
};

TEST_F(FileChooserTest, TypedNameIsTakenAgainstTheStartDirectoryWithoutListing) {
  // What is typed replaces the offered tst.bib rather than being added to it.
  hk.backend.type("b.txt").keys("Enter");
  const Result r = choose();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.name, tree.path("b.txt"));
  EXPECT_EQ(files.listings, 0);
}

TEST_F(FileChooserTest, TypedNamesResolveDotsAndKeepTheirCase) {
  struct Case {
    const char* typed;
    std::string expected;
  };
  // Dots are resolved, so alpha/../b.txt names b.txt in the root. A match in another case is
  // looked for in the directory part too: ALPHA/INNER.BIB finds alpha/inner.bib.
  const Case cases[] = {
      {"alpha/../b.txt", tree.path("b.txt")},
      {"./alpha/inner.bib", tree.path("alpha/inner.bib")},
      {"New.Bib", tree.path("New.Bib")},        // missing: kept as typed
      {"tst.bib", tree.path("TST.BIB")},        // the one case-insensitive match
      {"ALPHA/INNER.BIB", tree.path("alpha/inner.bib")},
      {"/tmp/../tmp", "/tmp"},
  };
  for (const Case& c : cases) {
    HeadlessKit k;
    k.backend.type(c.typed).keys("Enter");
    const Result r = choose(k);
    EXPECT_TRUE(r.ok) << c.typed;
    EXPECT_EQ(r.name, c.expected) << c.typed;
  }
}

TEST_F(FileChooserTest, TwoCaseInsensitiveMatchesLeaveTheNameAsTyped) {
  tree.file("Twin.bib");
  tree.file("TWIN.BIB");
  hk.backend.type("twin.bib").keys("Enter");
  // With two candidates neither is chosen, since either could be the wrong file.
  EXPECT_EQ(choose().name, tree.path("twin.bib"));
}

TEST_F(FileChooserTest, MaskListsParentDirectoriesThenFilesWithSizesAndDates) {
  hk.backend.type("*.*").keys("Enter");
  const Result r = choose();
  ASSERT_TRUE(r.stillOpen);
  // Twenty columns end before the date: ".." is the parent of the tree, whose date the fixture
  // does not set.
  EXPECT_EQ(listed(1, 20), kit::padRight("..", 13) + "  <DIR>");
  // Directories come first, then files, each group sorted without regard to case; by plain byte
  // order TST.BIB would stand before a.bib.
  EXPECT_EQ(listed(2), line("alpha", "<DIR>"));
  EXPECT_EQ(listed(3), line("beta", "<DIR>"));
  EXPECT_EQ(listed(4), line("a.bib", "10"));
  EXPECT_EQ(listed(5), line("b.txt", "1234"));
  EXPECT_EQ(listed(6), line("TST.BIB", "77"));
  // Six entries put the lower frame on row Y + 7; the two figures are the ones fixed in
  // TreeFileSystem.
  EXPECT_EQ(hk.backend.text(X, Y + 7, 31), "╘═════ 1000000 / 250000 ══════╛");
  EXPECT_NE(header().find(" " + tree.root() + " "), std::string::npos) << header();
  EXPECT_EQ(hk.backend.text(1, 25, 21), "Подождите минутку ...");
  EXPECT_EQ(hk.backend.attr(X + 1, Y + 1), Colours.listSelect);
  EXPECT_EQ(hk.backend.attr(X, Y), Colours.listFrame);
}

TEST_F(FileChooserTest, HiddenEntriesAreNotListed) {
  // The name column line by line: the header shows the random temporary
  // directory's name, so a search of the whole screen for part of a hidden
  // name would fail whenever that name happened to contain it.
  hk.backend.type("*").keys("Enter");
  ASSERT_TRUE(choose().stillOpen);
  const char* shown[] = {"..", "alpha", "beta", "a.bib", "b.txt", "TST.BIB"};
  for (int k = 1; k <= 6; ++k) EXPECT_EQ(listed(k, 13), kit::padRight(shown[k - 1], 13)) << k;
  // The frame right below the sixth line shows that there is no seventh.
  EXPECT_EQ(hk.backend.text(X, Y + 7, 1), "╘");
}

TEST_F(FileChooserTest, MaskAppliesToDirectoriesAndAMaskWithoutMatchFails) {
  hk.backend.type("*.bib").keys("Enter");
  ASSERT_TRUE(choose().stillOpen);
  // The mask is put to directories and ".." as well, and none of them ends in .bib, so the files
  // begin at the first line.
  EXPECT_EQ(listed(1, 5), "a.bib");
  EXPECT_EQ(listed(2, 7), "TST.BIB");
  EXPECT_EQ(hk.backend.text(X, Y + 3, 1), "╘");

  HeadlessKit k;
  k.backend.type("*.zzz").keys("Enter");
  const Result r = choose(k);
  // No match gives false at once, not an empty listing.
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.stillOpen);
}

TEST_F(FileChooserTest, ASubdirectoryWithoutMatchFailsAndTheNextListingOpensWhereTheLastStood) {
  tree.dir("old.bib");
  tree.file("old.bib/notes.txt");
  // The first Enter accepts the mask, the second picks old.bib, a directory that matches and so
  // stands on the first line.
  hk.backend.type("*.bib").keys("Enter Enter");  // old.bib: no match and, under *.bib, no ".."
  const Result r = choose();
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.stillOpen);
  // The directory that could not be listed is not remembered.
  EXPECT_EQ(state.browseDirectory, tree.root());

  HeadlessKit again;
  again.backend.type("*.bib").keys("Enter");
  ASSERT_TRUE(choose(again).stillOpen);
  EXPECT_EQ(again.backend.text(X + 1, Y + 1, 7), "old.bib");
  EXPECT_EQ(again.backend.text(X + 1, Y + 2, 5), "a.bib");
}

TEST_F(FileChooserTest, NamesWithoutACodePage866FormShowQuestionMarksAndAreWalkedByPosition) {
  tree.dir("日本");
  tree.file("日本/inner.bib", 2);
  tree.file("\xff\xfe.bib", 1);  // not even UTF-8
  hk.backend.type("*.*").keys("Enter Down Enter");  // "??" sorts between ".." and "alpha"
  ASSERT_TRUE(choose().stillOpen);
  // The state holds the directory's real bytes, while the header can show just question marks.
  EXPECT_EQ(state.browseDirectory, tree.path("日本"));
  EXPECT_NE(header().find(" " + tree.root() + "/?? "), std::string::npos) << header();
  EXPECT_EQ(listed(2, 9), "inner.bib");

  HeadlessKit top;
  // The first call left the state inside the subdirectory.
  state.browseDirectory = tree.root();
  top.backend.type("*.*").keys("Enter");
  ASSERT_TRUE(choose(top).stillOpen);
  EXPECT_EQ(top.backend.text(X + 1, Y + 2, 2), "??");
  EXPECT_EQ(top.backend.text(X + 1, Y + 5, 20), line("??.bib", "1").substr(0, 20));
}

// A picked file leaves the chooser as the bytes of its directory entry, to
// be opened by them: a name without a code page 866 form, one that is not
// UTF-8, and an overlong form of "/" each name themselves, never another
// file; the name shown is the code page 866 form.
TEST_F(FileChooserTest, APickedFileIsCarriedByTheBytesOfItsEntry) {
  for (const std::string name : {"日本.bib", "\xff\xfe.bib", "x\xC0\xAFy.bib"}) {
    SCOPED_TRACE(name);
    // A tree with this one file, so that the second Enter can pick nothing else.
    const chooser_test::TempTree only;
    only.file(name, 1);
    state = ui::BrowseState{only.root(), only.root()};
    HeadlessKit k;
    k.backend.type("*.bib").keys("Enter Enter");
    const Result r = choose(k);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.path, only.path(name));
    EXPECT_EQ(r.name, kit::cp866::toUtf8(files::shownName(only.path(name))));
  }
}

// "x" C0 AF "y.bib" spells "x/y.bib" in an overlong form: it is listed with
// a "?" for each bad byte and picking it never opens x/y.bib.
TEST_F(FileChooserTest, ANameWithAnOverlongSlashNeverOpensTheFileItSpells) {
  tree.dir("x");
  // The file really exists, so a chooser that decoded the overlong slash would find it and the
  // test would notice.
  tree.file("x/y.bib", 1);
  tree.file("x\xc0\xafy.bib", 2);
  hk.backend.type("x*.bib").keys("Enter");
  ASSERT_TRUE(choose().stillOpen);
  EXPECT_EQ(listed(1, 20), line("x??y.bib", "2").substr(0, 20));

  HeadlessKit pick;
  // The directory x does not match the mask, so the odd file is the one line there is.
  pick.backend.type("x*.bib").keys("Enter End Enter");
  const Result r = choose(pick);
  EXPECT_TRUE(r.ok);
  EXPECT_NE(r.name, tree.path("x/y.bib"));
  // The search begins past the slash that joins root and name; a further slash would mean a path
  // into a subdirectory.
  EXPECT_EQ(r.name.find('/', tree.root().size() + 1), std::string::npos) << r.name;
  EXPECT_EQ(r.path, tree.path("x\xc0\xafy.bib")) << "opened by its own bytes";
}

TEST_F(FileChooserTest, RootListsNoParentEntry) {
  state.browseDirectory = "/";
  hk.backend.type("*.*").keys("Enter");
  ASSERT_TRUE(choose().stillOpen);
  // What lies in / depends on the machine, so nothing more than the missing parent entry is
  // checked.
  EXPECT_NE(listed(1, 2), "..");
  EXPECT_NE(header().find(" / "), std::string::npos) << header();
}

TEST_F(FileChooserTest, SubdirectoryAndParentWalkTheTreeAndAPickedFileIsAbsolute) {
  // Enter accepts the mask, Down goes from ".." to alpha, and Enter opens it.
  hk.backend.type("*.*").keys("Enter Down Enter");
  ASSERT_TRUE(choose().stillOpen);
  EXPECT_NE(header().find(tree.path("alpha")), std::string::npos) << header();
  EXPECT_EQ(listed(1, 2), "..");
  EXPECT_EQ(listed(2), line("inner.bib", "5"));

  HeadlessKit up;
  // The listing opens in alpha, where the call before left the state, with ".." selected.
  up.backend.type("*.*").keys("Enter Enter");  // ".." back to the root
  ASSERT_TRUE(choose(up).stillOpen);
  EXPECT_EQ(up.backend.text(X + 1, Y + 2, 5), "alpha");

  HeadlessKit pick;  // opens at the root, where ".." led
  pick.backend.type("*.*").keys("Enter Down Enter Down Enter");
  const Result r = choose(pick);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.name, tree.path("alpha/inner.bib"));
  EXPECT_EQ(state.browseDirectory, tree.path("alpha"));
}

TEST_F(FileChooserTest, NextMaskOpensWhereTheLastListingStoodButTypedNamesStayAtTheStart) {
  // Esc drops the choice, but the walk into alpha stays in the state.
  hk.backend.type("*.*").keys("Enter Down Enter Esc");
  EXPECT_FALSE(choose().ok);

  HeadlessKit again;
  again.backend.type("*.*").keys("Enter");
  ASSERT_TRUE(choose(again).stillOpen);
  EXPECT_EQ(again.backend.text(X + 1, Y + 2, 9), "inner.bib");

  HeadlessKit typed;
  typed.backend.type("b.txt").keys("Enter");
  // A typed name is joined to startDirectory, which walking does not change.
  EXPECT_EQ(choose(typed).name, tree.path("b.txt"));
}

TEST_F(FileChooserTest, LongDirectoryIsShownAsDotsAndItsLast24Characters) {
  // Makes the whole path 30 characters long: a root of 13 and a slash leave 16 for the name.
  const std::string name(30 - tree.root().size() - 1, 'd');
  tree.dir(name);
  state.browseDirectory = tree.path(name);
  ASSERT_EQ(state.browseDirectory.size(), 30u);
  hk.backend.type("*.*").keys("Enter");
  ASSERT_TRUE(choose().stillOpen);
  // Dropping 6 of the 30 characters leaves 24; with the three dots and a blank on each side that
  // is 29, the full inside of the window.
  const std::string expected = " ..." + state.browseDirectory.substr(6) + " ";
  EXPECT_EQ(hk.backend.text(X + 1, Y, 29), expected);
}

TEST_F(FileChooserTest, LongAndCyrillicNamesAreListedInCodePage866AndOpenWhenPicked) {
  tree.file("Тесты по психологии.bib", 3);
  tree.file("a_library_with_a_really_long_name.bib", 4);
  hk.backend.type("*.bib").keys("Enter");
  ASSERT_TRUE(choose().stillOpen);
  // The name column widens to the longest name and a blank.
  EXPECT_EQ(listed(2, 38 + 7), kit::padRight("a_library_with_a_really_long_name.bib", 38) + "      4");
  // The Cyrillic name sorts after the Latin ones and is the last of four lines, which is why End
  // reaches it below.
  EXPECT_EQ(listed(4, 23), "Тесты по психологии.bib");
  EXPECT_EQ(hk.backend.ch(X + 1, Y + 4), 0x92);  // "Т" as code page 866

  HeadlessKit pick;
  pick.backend.type("*.bib").keys("Enter End Enter");
  const Result r = choose(pick);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.name, tree.path("Тесты по психологии.bib"));
  EXPECT_TRUE(fs::exists(r.name));
}

TEST_F(FileChooserTest, MaskWithADirectoryPartListsThatDirectoryAndAClickPicks) {
  hk.backend.type("alpha/*.bib").keys("Enter").click(X + 3, Y + 1);  // no "..": the mask
  const Result r = choose();
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.name, tree.path("alpha/inner.bib"));

  HeadlessKit k;  // a full mask, as a cancelled listing leaves the name
  // The mask names its own directory, so it does not matter where the call before left the
  // listing.
  k.backend.type(tree.root() + "/*.txt").keys("Enter Enter");
  EXPECT_EQ(choose(k).name, tree.path("b.txt"));
}

TEST_F(FileChooserTest, EscInTheBoxOrTheListReturnsFalse) {
  for (const char* keys : {"Esc", "Enter Esc"}) {
    HeadlessKit k;
    // Esc alone is tried on the name box; the other script types a mask first, so that its Esc
    // closes the listing.
    if (std::string(keys) == "Esc")
      k.backend.keys(keys);
    else
      k.backend.type("*.*").keys(keys);
    const Result r = choose(k);
    EXPECT_FALSE(r.ok) << keys;
    EXPECT_FALSE(r.stillOpen) << keys;
    // The screen under the box and the listing is back.
    k.screen().flush();
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(k.backend.row(y), std::string(80, ' ')) << keys << y;
  }
}

TEST_F(FileChooserTest, UnreadableDirectoryLeavesTheListingWhereItWas) {
  files.unreadable.insert(tree.path("beta"));
  // From ".." one Down reaches alpha and the second beta, whose listing TreeFileSystem refuses.
  hk.backend.type("*.*").keys("Enter Down Down Enter");  // beta
  ASSERT_TRUE(choose().stillOpen);
  EXPECT_EQ(listed(2, 5), "alpha");
  EXPECT_NE(header().find(" " + tree.root() + " "), std::string::npos) << header();
  EXPECT_EQ(state.browseDirectory, tree.root());

  // At the first listing a directory gone since falls back to the start.
  state.browseDirectory = tree.path("gone");
  HeadlessKit k;
  // Three steps from ".." pass alpha and beta and stop at a.bib, so the lines must be those of the
  // start directory.
  k.backend.type("*.*").keys("Enter Down Down Down Enter");
  const Result r = choose(k);
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.name, tree.path("a.bib"));
}

// The real file system refusing: a directory without read permission (for
// a user without privileges), and a file where the directory shown was.
TEST_F(FileChooserTest, DirectoriesTheSystemRefusesLeaveTheListingWhereItWas) {
  // mkdtemp gives the directory to its owner alone; another user needs these rights to list and
  // enter it.
  fs::permissions(tree.root(), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(tree.path("beta"), fs::perms::none);
  EXPECT_TRUE(test_support::asUnprivileged([&] {
    hk.backend.type("*.*").keys("Enter Down Down Enter");  // beta
    // The checks are joined into the value returned, which is what EXPECT_TRUE outside judges.
    return choose().stillOpen && state.browseDirectory == tree.root() && listed(3, 4) == "beta";
  }));
  // Read-only is no obstacle: a listing writes nothing.
  fs::permissions(tree.path("alpha"), fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  EXPECT_TRUE(test_support::asUnprivileged([&] {
    HeadlessKit k;
    k.backend.type("*.*").keys("Enter Down Enter");  // alpha
    return choose(k).stillOpen && state.browseDirectory == tree.path("alpha") &&
           k.backend.text(X + 1, Y + 2, 9) == "inner.bib";
  }));
  // Rights go back to the owner so that the tree can be emptied and removed at the end of the
  // test.
  for (const char* d : {"alpha", "beta"}) fs::permissions(tree.path(d), fs::perms::owner_all);

  // A file stands where a directory is expected; as with one that is gone, the listing falls back
  // to the start.
  state.browseDirectory = tree.path("b.txt");
  HeadlessKit k;
  k.backend.type("*.*").keys("Enter");
  ASSERT_TRUE(choose(k).stillOpen);
  EXPECT_EQ(state.browseDirectory, tree.root());
  EXPECT_EQ(k.backend.text(X + 1, Y + 2, 5), "alpha");
}

// Entries stat cannot answer for (a dangling link: the same as an entry
// removed between the reading and the stat), devices and pipes are not listed.
TEST_F(FileChooserTest, OnlyDirectoriesAndRegularFilesAreListed) {
  fs::create_symlink(tree.path("gone.bib"), tree.path("dangling.bib"));
  // A link to a device serves as one, since making a device node needs privileges.
  fs::create_symlink("/dev/null", tree.path("device.bib"));
  ASSERT_EQ(mkfifo(tree.path("pipe.bib").c_str(), 0600), 0);
  fs::create_symlink(tree.path("TST.BIB"), tree.path("link.bib"));  // followed: listed
  hk.backend.type("*.bib").keys("Enter");
  ASSERT_TRUE(choose().stillOpen);
  EXPECT_EQ(listed(1, 13), kit::padRight("a.bib", 13));
  EXPECT_EQ(listed(2, 13), kit::padRight("link.bib", 13));
  EXPECT_EQ(listed(3, 13), kit::padRight("TST.BIB", 13));
  // Three entries and then the frame: the dangling link, the device and the pipe are left out.
  EXPECT_EQ(hk.backend.text(X, Y + 4, 1), "╘");
}

TEST_F(FileChooserTest, SpaceFiguresTheSystemCannotGiveShowAsQuestionMarks) {
  files.figures = std::nullopt;
  hk.backend.type("*.*").keys("Enter");
  ASSERT_TRUE(choose().stillOpen);
  EXPECT_NE(hk.backend.row(Y + 7).find(" ? / ? "), std::string::npos) << hk.backend.row(Y + 7);
  // Missing figures do not keep the entries from being listed.
  EXPECT_EQ(listed(2, 5), "alpha");
}

TEST_F(FileChooserTest, MoreThan255LinesShowTheFirst255AndCountTheRest) {
  for (int i = 0; i < 300; ++i) tree.file("f" + kit::padLeftWith(std::to_string(i), '0', 3));
  hk.backend.type("f*").keys("Enter End");
  ASSERT_TRUE(choose().stillOpen);
  // Twenty lines are in view, and after End the last of them is on the lowest; the frame below is
  // then on row 25, the last of the screen.
  EXPECT_EQ(listed(20, 4), "f254");
  EXPECT_NE(hk.backend.row(Y + 21).find(" 1000000 / 250000, не показано: 45 "), std::string::npos)
      << hk.backend.row(Y + 21);
}

TEST_F(FileChooserTest, AListingNearTheRightEdgeStandsFurtherLeftSoThatItFits) {
  // The usual listing window is 31 columns wide: from column 50 on it would
  // cross the right edge.
  for (const int x : {2, 50, 51, 71, 79}) {
    // 31 columns from 50 end at 80, the edge of the screen; so 51, 71 and 79 all open at 50, while
    // 2 and 50 stay as given.
    const int left = std::min(x, 50);
    HeadlessKit open;
    open.backend.type("*.*").keys("Enter");
    kit::Text name = "tst.bib";
    files::DiskPath path;
    EXPECT_THROW(ui::fileChooser(open.kit, files, state, x, Y, W, Colours, "", name, path), ScriptExhausted);
    EXPECT_EQ(open.backend.text(left + 1, Y + 2, 29), line("alpha", "<DIR>"))
        << x << "\n" << open.backend.dump();
    EXPECT_EQ(open.backend.ch(left, Y + 2), 0xB3) << x << ": left frame";
    EXPECT_EQ(open.backend.ch(left + 30, Y + 2), 0xB3) << x << ": right frame";

    HeadlessKit pick;
    pick.backend.type("*.*").keys("Enter End Enter");
    name = "tst.bib";
    EXPECT_TRUE(ui::fileChooser(pick.kit, files, state, x, Y, W, Colours, "", name, path)) << x;
    EXPECT_EQ(kit::cp866::toUtf8(name), tree.path("TST.BIB")) << x;
  }
}

TEST_F(FileChooserTest, FailuresOfMemoryAndPositionReturnFalse) {
  struct Case {
    const char* what;
    int x, y;
    std::size_t free, largest;
  };
  // Each case breaks one condition and leaves the others good; 34999 is one byte under what the
  // listing asks for.
  for (const Case& c : {Case{"column 1", 1, Y, 600000, 512000}, Case{"row 25", X, 25, 600000, 512000},
                        Case{"listing under 35,000 bytes", X, Y, 34999, 512000},
                        Case{"box cannot be saved", X, Y, 600000, 10}}) {
    HeadlessKit k;
    k.memory.free = c.free;
    k.memory.largest = c.largest;
    // If a case got through, the second Enter would open the parent directory and the script would
    // run out, so the call would throw instead of returning false.
    k.backend.type("*.*").keys("Enter Enter");
    kit::Text name = "tst.bib";
    files::DiskPath path;
    EXPECT_FALSE(ui::fileChooser(k.kit, files, state, c.x, c.y, W, Colours, "", name, path)) << c.what;
    EXPECT_EQ(fs::current_path(), startCwd);
  }
}

TEST_F(FileChooserTest, ASortThatRunsOutOfMemoryFailsTheListing) {
  // 150 names of 250 bytes need more working memory than the 35,000 bytes
  // the listing itself asks for.
  for (int i = 0; i < 150; ++i) tree.file(kit::padLeftWith(std::to_string(i), 'n', 250));
  // Exactly enough to pass the listing's own check, so the refusal has to come later, from the
  // sort.
  hk.memory.free = 35000;
  hk.backend.type("*.*").keys("Enter Enter");
  const Result r = choose();
  EXPECT_FALSE(r.ok);
  EXPECT_FALSE(r.stillOpen);
  // The Enter that accepted the mask was read and the one for the list was not.
  EXPECT_EQ(hk.backend.scriptLeft(), 1u) << "no list was shown";
}

TEST_F(FileChooserTest, RememberStartDirectorySetsBothToTheCurrentDirectory) {
  const ui::BrowseState s = ui::rememberStartDirectory(files);
  EXPECT_EQ(s.startDirectory, fs::current_path().string());
  EXPECT_EQ(s.browseDirectory, s.startDirectory);
}

}  // namespace
