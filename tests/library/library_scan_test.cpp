/*
 * Runs scanLibrary over libraries built in memory, made up on demand or written to disk, and
 * checks both the table it fills and the text it logs. Bytes lays out the entries, a reader serves
 * them, and the scan records a name, offset and length for each listed body while RecordingConsole
 * keeps the output. The caller owns the table, so scanning twice into one shows what a refused
 * file leaves behind. Readers that count bytes pin down how little of a large library is fetched.
 * The remaining cases cover the file name helpers and opening real files.
 */
#include "library/library_scan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "kit/cp866.h"
#include "library/counting_reader.h"
#include "library/library_bytes.h"
#include "library/recording_console.h"
#include "library/test_image.h"
#include "support/temp_directory.h"

namespace library {
namespace {

using namespace kit::literals;
using testing::Bytes;
using testing::RecordingConsole;

// Expected for a listed body whose first record is not a title, and for an empty body.
const kit::Text NoName = "название отсутствует"_866;
const kit::Text ReadError = "Произошла ошибка чтения диска!"_866;
const kit::Text Path = "/lib/tst.bib";

struct Scan {
  bool ok;
  RecordingConsole log;
};

// The table comes from the caller and is not reset here, so a test can fill it beforehand and see
// what the scan keeps or clears.
Scan scan(const Bytes& file, LibraryTable& table) {
  Scan s{};
  MemoryLibraryReader reader(file.bytes());
  s.ok = scanLibrary(reader, Path, table, s.log);
  return s;
}

// Goes by count, since only the first count entries belong to the listing.
std::vector<kit::Text> names(const LibraryTable& t) {
  std::vector<kit::Text> out;
  for (int i = 0; i < t.count; ++i) out.push_back(t.entries[i].name);
  return out;
}

TEST(LibraryScan, DesignExampleListsOneTitledTestAndLogsExactly) {
  LibraryTable table;
  // 06 00 is the body length, 09 opens a title, 04 is its length and the last four bytes are its
  // text in code page 866. The body therefore starts at offset 2 and is 6 bytes long.
  Scan s = scan(Bytes{0x06, 0x00, 0x09, 0x04, 0x92, 0xA5, 0xE1, 0xE2}, table);
  ASSERT_TRUE(s.ok);
  EXPECT_TRUE(table.loaded);
  ASSERT_EQ(table.count, 1);
  EXPECT_EQ(table.entries[0].name, "Тест"_866);
  EXPECT_EQ(table.entries[0].offset, 2);
  EXPECT_EQ(table.entries[0].length, 6);
  EXPECT_EQ(table.libraryPath, Path);
  // The slot number ends in a bare carriage return, so the closing line is written over it.
  EXPECT_EQ(s.log.written(), "Сканируется библиотека тестов ...\r\n"_866 + "1\r" +
                                 "Файл /lib/tst.bib успешно загружен в систему\r\n"_866);
}

TEST(LibraryScan, FirstBodyByteDecidesNameAndListing) {
  LibraryTable table;
  const kit::Text sixty(60, 'x');
  Bytes file;
  // First bytes 3 and 100 list a body without a name, 9 lists it under its title, and 101 and 255
  // leave it out. Eight entries thus fill six slots.
  file.entry(Bytes{}.question("q"))                   // first byte 3
      .entry(Bytes{}.title("A").question("q"))
      .entry(Bytes{101, 9, 1, 'Z'})                  // skipped, takes no slot
      .entry(Bytes{255})
      .entry(Bytes{}.title(sixty).question("q"))      // cut to 50, next still found
      .entry(Bytes{}.title(""))                       // empty name
      .entry(Bytes{100})
      .entry(Bytes{}.title("B"));
  Scan s = scan(file, table);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(names(table), (std::vector<kit::Text>{NoName, "A", kit::Text(50, 'x'), "", NoName, "B"}));
  // Offsets follow the stored lengths, without a gap for skipped entries.
  EXPECT_EQ(table.entries[1].offset, 2 + 4 + 2);
  // "B" sits in the sixth slot though it is the eighth entry; its body is 9, 1, 'B'.
  EXPECT_EQ(table.entries[5].length, 3);
  // The counter shows the slot being read; after skipped entries the same
  // number comes again with the share of the file passed, blanked when the
  // next slot's number is written.
  const kit::Text& w = s.log.written();
  // Slot 3 is announced for the body starting with 101, which is skipped, so the number comes
  // again with a share.
  const std::size_t three = w.find("1\r2\r3\r3 (");
  ASSERT_NE(three, kit::Text::npos) << w;
  // Six blanks are just enough to wipe a two-digit share, a space and "(nn%)".
  EXPECT_NE(w.find("%)\r4      \r5\r6\r", three), kit::Text::npos) << w;
}

TEST(LibraryScan, EntryReachingPastTheEndIsListedAndEndsTheScan) {
  LibraryTable table;
  Bytes file;
  // The second entry claims 500 bytes but only 9 follow. Its title is complete, so it is listed
  // with the length as stored.
  file.entry(Bytes{}.title("A")).word(500).title("B").question("cut");
  Scan s = scan(file, table);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(names(table), (std::vector<kit::Text>{"A", "B"}));
  EXPECT_EQ(table.entries[1].length, 500);
}

TEST(LibraryScan, EmptyBodyIsListedWithoutReadingTheNextEntry) {
  LibraryTable table;
  // The empty body's "first byte" would be the next length's low byte (9).
  Bytes file;
  // The closing word(0) ends the file exactly, so its body has no byte that could be read.
  file.word(0).entry(Bytes{}.title("A").raw("xyzxyz")).word(0);  // 9-byte body
  Scan s = scan(file, table);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(names(table), (std::vector<kit::Text>{NoName, "A", NoName}));
  // The file is 2 + 11 + 2 = 15 bytes, so the last body starts at 15, one past the final byte, and
  // that still counts as a good scan.
  EXPECT_EQ(table.entries[2].offset, static_cast<std::int32_t>(file.size()));
}

// A library of large bodies costs one small read per entry; one of tiny
// entries is read once, in few large blocks.
TEST(LibraryScan, ReadsTheFramingOfLargeBodiesAndTinyEntriesInBlocks) {
  Bytes large;
  for (int i = 0; i < 100; ++i) large.entry(Bytes{}.title("T" + std::to_string(i)).question(kit::Text(64000, 'x')));
  testing::CountingReader reader(large.bytes());
  LibraryTable table;
  RecordingConsole log;
  ASSERT_TRUE(scanLibrary(reader, Path, table, log));
  EXPECT_EQ(table.count, 100);
  EXPECT_EQ(table.entries[99].name, "T99");
  // One read per entry means that the length field and the title arrive together.
  EXPECT_EQ(reader.reads, 100u);
  // Each entry takes about 64,000 bytes, so this allows roughly 640 bytes per read.
  EXPECT_LT(reader.bytesRead * 100, large.size());

  Bytes tiny;
  // Three bytes per entry make 300,000 in all; within 15 reads that is at least 20,000 bytes a
  // read on average.
  for (int i = 0; i < 100000; ++i) tiny.entry(Bytes{200});
  testing::CountingReader tinyReader(tiny.bytes());
  ASSERT_TRUE(scanLibrary(tinyReader, Path, table, log));
  // Equality also shows that no byte is fetched twice where blocks meet.
  EXPECT_EQ(tinyReader.bytesRead, tiny.size());
  EXPECT_LE(tinyReader.reads, 15u);
}

// A long run of entries that are not listed moves the share on, one percent
// at a time, and the counter never changes under it.
TEST(LibraryScan, LongRunOfSkippedEntriesShowsTheShareOfTheFile) {
  Bytes file;
  file.entry(Bytes{}.title("A"));
  // These take 30,000 of the file's 30,010 bytes, so one percent passes about every hundred
  // entries.
  for (int i = 0; i < 10000; ++i) file.entry(Bytes{200});
  file.entry(Bytes{}.title("B"));
  LibraryTable table;
  Scan s = scan(file, table);
  ASSERT_TRUE(s.ok);
  EXPECT_EQ(names(table), (std::vector<kit::Text>{"A", "B"}));
  const kit::Text& w = s.log.written();
  std::vector<int> percents;
  // Slot 2 stays the one being read through the whole run. The digits start three characters after
  // the match, and stoi stops at the percent sign.
  for (std::size_t at = 0; (at = w.find("2 (", at)) != kit::Text::npos; ++at) {
    percents.push_back(std::stoi(w.substr(at + 3)));
  }
  ASSERT_GE(percents.size(), 95u);
  // A step of exactly one means that a share is neither repeated nor passed over.
  for (std::size_t i = 1; i < percents.size(); ++i) EXPECT_EQ(percents[i], percents[i - 1] + 1);
  EXPECT_LE(percents.back(), 100);
  EXPECT_EQ(w.find("1 ("), kit::Text::npos) << "the share stands behind the slot being read";
}

TEST(LibraryScan, LibraryWithNoListedTestLoadsEmpty) {
  LibraryTable table;
  Scan s = scan(Bytes{}.entry(Bytes{200, 1}).entry(Bytes{101}), table);
  ASSERT_TRUE(s.ok);
  EXPECT_TRUE(table.loaded);
  EXPECT_EQ(table.count, 0);
}

TEST(LibraryScan, StopsListingAtOneHundredWithAMessage) {
  LibraryTable table;
  Bytes file;
  for (int i = 0; i < 100; ++i) file.entry(Bytes{}.title(std::to_string(i)));
  // The table is already full when these come: one unlisted body, then two titled ones beyond the
  // limit.
  file.entry(Bytes{200}).entry(Bytes{}.title("101st")).entry(Bytes{}.title("102nd"));
  Scan s = scan(file, table);
  ASSERT_TRUE(s.ok);
  EXPECT_TRUE(table.loaded);
  EXPECT_EQ(table.count, 100);
  EXPECT_EQ(table.entries[99].name, "99");
  const auto lines = s.log.shownLines();
  ASSERT_GE(lines.size(), 2u);
  // Second from the end, because the scan goes on to write its closing line: reaching the limit
  // still counts as success.
  EXPECT_EQ(lines[lines.size() - 2], "В библиотеке более 100 тестов, загружены первые 100"_866);
  EXPECT_EQ(s.log.written().find("101\r"), kit::Text::npos);
}

TEST(LibraryScan, ReadFailuresLeaveNoLibraryLoaded) {
  struct Case {
    const char* what;
    Bytes file;
  };
  // A body may reach past the end of the file, but its first byte and its whole title must be
  // there. The third case promises 8 title bytes and has 3.
  const Case cases[] = {
      {"ends right after a length field", Bytes{}.entry(Bytes{}.title("A")).word(4)},
      {"one stray byte after the last entry", Bytes{}.entry(Bytes{}.title("A")).byte(7)},
      {"ends inside a title", Bytes{}.word(9).byte(9).byte(8).raw("abc")},
      {"ends before the title length", Bytes{}.word(9).byte(9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LibraryTable table;
    // Set beforehand so that the check below proves the failed scan cleared it.
    table.loaded = true;
    Scan s = scan(c.file, table);
    EXPECT_FALSE(s.ok);
    EXPECT_FALSE(table.loaded);
    ASSERT_FALSE(s.log.lines().empty());
    EXPECT_EQ(s.log.shownLines().back(), ReadError);
    EXPECT_EQ(s.log.written().find("успешно"_866), kit::Text::npos);
  }
}

TEST(LibraryScan, TooShortFileIsRefusedAndThePreviousTableKept) {
  // Empty, and a length field with nothing after it.
  for (const Bytes& file : {Bytes{}, Bytes{6, 0}}) {
    LibraryTable table;
    // Fills the table with one entry that the refused file must leave alone.
    scan(Bytes{}.entry(Bytes{}.title("old")), table);
    Scan s = scan(file, table);
    EXPECT_FALSE(s.ok);
    // The refusal is the entire output: not even the line announcing the scan comes before it.
    EXPECT_EQ(s.log.written(), "Неверный размер файла /lib/tst.bib\r\n"_866);
    EXPECT_TRUE(table.loaded);
    EXPECT_EQ(names(table), std::vector<kit::Text>{"old"});
  }
}

// A 5 GiB library of unlisted entries, each 2 + 65,535 bytes long.
class HugeLibrary final : public LibraryReader {
 public:
  static constexpr std::int64_t EntrySize = 2 + 65535;
  std::int64_t size() override { return std::int64_t{5} << 30; }
  ReadResult readAt(std::int64_t position, std::span<kit::Byte> out) override {
    // The first two bytes of each 65,537-byte entry read as the length 0xFFFF; the rest are 200, a
    // first byte that is not listed.
    for (kit::Byte& b : out) b = (position++ % EntrySize) < 2 ? 0xFF : 200;
    // The loop has advanced position to the end of the request, so this is one past the last byte
    // asked for.
    furthest = std::max(furthest, position);
    return {out.size(), 0};
  }
  std::int64_t furthest = 0;
};

TEST(LibraryScan, LibraryBeyondThirtyTwoBitOffsetsEndsThere) {
  HugeLibrary file;
  LibraryTable table;
  RecordingConsole log;
  // Stopping at the offset limit is a normal end, not a read error.
  ASSERT_TRUE(scanLibrary(file, Path, table, log));
  EXPECT_EQ(table.count, 0);
  // The limit falls inside an entry, so one entry's length of overshoot is allowed. The file runs
  // on to 5 GiB, so its own end cannot be what stopped the scan.
  EXPECT_LE(file.furthest, (std::int64_t{1} << 31) + HugeLibrary::EntrySize);
}

TEST(LibraryNames, ExtensionAndBareName) {
  EXPECT_EQ(withLibraryExtension("/home/u/tst"), "/home/u/tst.bib");
  // A dot anywhere in the path counts, even in a directory name, and no extension is added.
  EXPECT_EQ(withLibraryExtension("/home/my.dir/tst"), "/home/my.dir/tst");
  EXPECT_EQ(withLibraryExtension("/home/u/x.bib"), "/home/u/x.bib");

  const kit::Text longName = "a_library_with_a_long_name_of_40_chars.b";
  struct Case {
    kit::Text full;
    std::optional<kit::Text> bare;
  };
  // Trailing blanks are dropped and the directory removed. A name of 29 characters comes back
  // whole, while one of 40 gives no name at all rather than a shortened one.
  const Case cases[] = {
      {"/home/u/tst.bib", "tst.bib"},
      {"tst.bib  ", "tst.bib"},
      {"/home/u/" + longName.substr(0, 29), longName.substr(0, 29)},
      {"/home/u/" + longName, std::nullopt},
      {"/" + "Тесты.bib"_866, "Тесты.bib"_866},
  };
  for (const Case& c : cases) EXPECT_EQ(bareLibraryName(c.full), c.bare) << c.full;
}

// What the system hands over, counted in the file layer: under 1% of a
// library of 100 bodies of 65,000 bytes for the scan, the body alone for a load.
TEST(FileLibraryReader, ScanReadsUnderOnePercentOfLargeBodiesAndALoadTheBody) {
  const test_support::TempDirectory temp("libread");
  ASSERT_TRUE(temp.ok());
  const std::filesystem::path path = temp.path("bytes-read.bib");
  Bytes file;
  // The title record takes 6 bytes and the question 3 + 64,991, which makes a body of exactly
  // 65,000.
  for (int i = 0; i < 100; ++i) file.entry(Bytes{}.title("Test").question(kit::Text(64991, 'x')));
  ASSERT_EQ(file.size(), 100u * (2 + 65000));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.bytes().data()), file.size());
  const kit::Text name = kit::cp866::fromUtf8(path.string());
  // Opened by the bytes of the path on disk; the code page form only serves as the name passed to
  // the scan.
  auto reader = FileLibraryReader::open(files::DiskPath{path.string()});
  ASSERT_NE(reader, nullptr);
  LibraryTable table;
  RecordingConsole log;
  ASSERT_TRUE(scanLibrary(*reader, name, table, log));
  EXPECT_EQ(table.count, 100);
  // Taken before the load, so that the difference below counts the load alone.
  const std::uint64_t scanned = reader->bytesRead();
  EXPECT_LT(scanned * 100, file.size()) << scanned;
  TestImage image;
  ASSERT_EQ(readTestBody(*reader, table.entries[50], image), BodyRead::Ok);
  // Exactly the body: the load takes offset and length from the table and does not read the length
  // field again.
  EXPECT_EQ(reader->bytesRead() - scanned, 65000u);
}

TEST(FileLibraryReader, ScansARealFileByItsCodePageName) {
  const test_support::TempDirectory temp("libscan");
  ASSERT_TRUE(temp.ok());
  const std::filesystem::path dir = temp.root();
  const auto path = dir / "Тесты.bib";
  const Bytes file = Bytes{}.entry(Bytes{}.title("A").question("q")).entry(Bytes{}.title("B"));
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(file.bytes().data()), file.size());
  const kit::Text name = kit::cp866::fromUtf8(path.string());

  // Blanks after the shown name must not keep the file from being found.
  auto reader = FileLibraryReader::open(files::DiskPath::fromShown(name + "  "));
  ASSERT_NE(reader, nullptr);
  LibraryTable table;
  RecordingConsole log;
  ASSERT_TRUE(scanLibrary(*reader, name, table, log));
  EXPECT_EQ(names(table), (std::vector<kit::Text>{"A", "B"}));

  // A name without a file and a directory both give null instead of a reader.
  EXPECT_EQ(FileLibraryReader::open(files::DiskPath::fromShown(name + "x")), nullptr);
  EXPECT_EQ(FileLibraryReader::open(files::DiskPath{dir.string()}), nullptr);
}

}  // namespace
}  // namespace library
