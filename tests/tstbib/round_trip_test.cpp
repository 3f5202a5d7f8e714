// Every library dumps to a source that builds the same bytes again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "compiler.h"
#include "decompiler.h"
#include "library/library_bytes.h"
#include "source_reader.h"

namespace tstbib {
namespace {

using library::testing::Bytes;
namespace fs = std::filesystem;

// The bytes built from the dump of `file`, or a description of the failure.
std::string roundTrip(const std::vector<kit::Byte>& file, std::vector<kit::Byte>& rebuilt) {
  // The source text is added to each failure message below, since the dump is what one needs to
  // see when the bytes differ.
  const std::string source = dumpLibrary(file);
  const ReadResult r = readSource(source, "dump");
  if (r.error) return r.error->describe() + "\n" + source;
  // r.file is dereferenced only after the error check above has returned for a failed read.
  const CompileResult c = compileLibrary({*r.file});
  if (c.error) return c.error->describe() + "\n" + source;
  rebuilt = c.library;
  // An empty string stands for success, so the caller can compare with "" and have the reason
  // printed on failure.
  return rebuilt == file ? "" : "different bytes\n" + source;
}

void expectRoundTrip(const std::vector<kit::Byte>& file, const std::string& what) {
  std::vector<kit::Byte> rebuilt;
  // The rebuilt bytes are not looked at here; roundTrip has already compared them with the input.
  const std::string failure = roundTrip(file, rebuilt);
  EXPECT_EQ(failure, "") << what;
}

std::vector<kit::Byte> fileBytes(const fs::path& p) {
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
  // vector, not an error.
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  return {text.begin(), text.end()};
}

TEST(RoundTrip, SampleLibraryAndFuzzSeeds) {
  const fs::path root = TST_SOURCE_DIR;
  int files = 0;
  expectRoundTrip(fileBytes(TST_SAMPLE_LIBRARY), "the sample library");
  // The corpus has one directory per fuzz target, hence the two nested loops; a missing corpus
  // directory throws and fails the test.
  for (const auto& dir : fs::directory_iterator(root / "fuzz/corpus")) {
    for (const auto& f : fs::directory_iterator(dir.path())) {
      const auto bytes = fileBytes(f.path());
      expectRoundTrip(bytes, f.path().string());
      // The build target's seeds are bodies: as an entry too.
      expectRoundTrip(Bytes{}.entry(Bytes{}.raw(bytes)), f.path().string() + " as a body");
      ++files;
    }
  }
  // The sample library is not counted, so an empty corpus fails here instead of passing with
  // nothing tested.
  EXPECT_GT(files, 0);
}

std::string sixty() { return std::string(60, 'x'); }

TEST(RoundTrip, LibrariesOfTheScanAndBuildFixtures) {
  Bytes hundred;
  // One hundred titled entries, then an untitled one, then one more title, so the listed tests go
  // beyond one hundred and the last does not have the number of its entry.
  for (int i = 0; i < 100; ++i) hundred.entry(Bytes{}.title(std::to_string(i)));
  hundred.entry(Bytes{200}).entry(Bytes{}.title("101st"));
  Bytes allBytes;
  for (int b = 0; b < 256; ++b) allBytes.byte(b);
  // Built from a pair of iterators because the first byte is zero, which would end a C string at
  // once.
  const std::string allText(allBytes.bytes().begin(), allBytes.bytes().end());
  // Names and files, many of them malformed on purpose: the dump has to keep what it cannot
  // express as a readable statement. In the case of the body past the end, for instance, the
  // length field promises 500 bytes and the file stops after a few records.
  const std::vector<std::pair<std::string, Bytes>> cases{
      {"design example", Bytes{0x06, 0x00, 0x09, 0x04, 0x92, 0xA5, 0xE1, 0xE2}},
      {"listed, unlisted, untitled",
       Bytes{}.entry(Bytes{}.question("q")).entry(Bytes{}.title("A").question("q"))
           .entry(Bytes{101, 9, 1, 'Z'}).entry(Bytes{255}).entry(Bytes{}.title(sixty()).question("q"))
           .entry(Bytes{}.title("")).entry(Bytes{100}).entry(Bytes{}.title("B"))},
      {"body past the end", Bytes{}.entry(Bytes{}.title("A")).word(500).title("B").question("cut")},
      {"empty entries", Bytes{}.word(0).entry(Bytes{}.title("A").raw("xyzxyz")).word(0)},
      {"101 listed", hundred},
      {"ends after a length field", Bytes{}.entry(Bytes{}.title("A")).word(4)},
      {"stray byte", Bytes{}.entry(Bytes{}.title("A")).byte(7)},
      {"ends inside a title", Bytes{}.word(9).byte(9).byte(8).raw("abc")},
      {"tiny files", Bytes{6, 0}},
      {"one byte", Bytes{6}},
      {"templates reused",
       Bytes{}.entry(Bytes{}.points({{1, 1}}).question("a").question("b").nextTable({7, 0}).question("4")
                         .nextTable({2, 9}).question("1").endMark())},
      {"counts above ten",
       Bytes{}.entry(Bytes{}.byte(1).byte(12).raw(std::string(24, '\x01')).byte(4).byte(11)
                         .raw(std::string(22, '\x02')).nextTable({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
                         .question("q"))},
      {"mismatched counts",
       Bytes{}.entry(Bytes{}.answers({{"a", '1'}, {"b", '2'}, {"c", '3'}}).points({{1, 1}, {0, 1}})
                         .question("q").answers({{"a", 'a'}}).points({{1, 1}}).nextTable({0}).question("r"))},
      {"skipped codes and odd scales",
       Bytes{}.entry(Bytes{0, 10, 11, 13, 200}.scale(0).scaleName("n").scale(9).range(1, 2)
                         .rangeText("t").endMark().rangeText("orphan").question("q").range(1, 2))},
      {"cut records",
       Bytes{}.entry(Bytes{}.byte(3).word(1000).raw("abc")).entry(Bytes{3, 2}).entry(Bytes{3})
           .entry(Bytes{}.byte(1).byte(5).shortString("ab"))},
      {"every byte in texts",
       Bytes{}.entry(Bytes{}.title(allText.substr(0, 255)).question(allText).scaleName(allText.substr(1, 200))
                         .answers({{allText.substr(0, 40), '\0'}, {"\"\\", '\xFF'}}).points({{255, 0}, {0, 255}})
                         .question("\r\r").range(0, 65535).rangeText("\r"))},
  };
  for (const auto& [name, file] : cases) expectRoundTrip(file.bytes(), name);
}

TEST(RoundTrip, RandomBytesAndRandomRecords) {
  // The fixed seed gives the same files in every run, so a case number in a failure message can be
  // reproduced.
  std::mt19937 rng(12345);
  for (int i = 0; i < 3000; ++i) {
    // Lengths run from 0 to 299, so empty files and files of one byte occur as well.
    std::vector<kit::Byte> file(rng() % 300);
    // Mostly known record codes, so records rather than noise are exercised.
    for (auto& b : file) b = static_cast<kit::Byte>(rng() % 4 ? rng() % 14 : rng() % 256);
    if (file.size() >= 2) {
      // The first length field is made to fit, so the records are reached at all. Up to 257 bytes
      // the whole file is one entry; above that only the low byte remains: 299 - 2 = 297 becomes
      // 41, and the bytes behind those 41 are read as further entries.
      file[0] = static_cast<kit::Byte>(file.size() - 2);
      file[1] = 0;
    }
    expectRoundTrip(file, "random case " + std::to_string(i));
    // Stops at the first failure, since each one prints a whole dump.
    if (HasFailure()) break;
  }
}

TEST(RoundTrip, ReadableFormsAreUsedWhereTheyFit) {
  // The second answer has 0 points and a next value of 351, the two values whose readable form
  // differs from the plain number.
  const Bytes file = Bytes{}.entry(Bytes{}.title("T").scale(1).scaleName("S").range(0, 3).rangeText("r")
                                         .answers({{"Yes", '1'}, {"No", '2'}}).points({{1, 1}, {0, 1}})
                                         .nextTable({2, 351}).question("q").endMark());
  const std::string source = dumpLibrary(file.bytes());
  EXPECT_NE(source.find("scale 1 \"S\"\nrange 0 3\n  \"r\"\n"), std::string::npos) << source;
  // Zero points are left out, as is scale 1 after the points, and 351 is written as end; 2 stays a
  // number although the test has only one question.
  EXPECT_NE(source.find("question\n  \"q\"\n  answer \"Yes\" points 1 next 2\n  answer \"No\" next end\nend\n"),
            std::string::npos)
      << source;
  // The raw bytes statement is the fallback of the dump, so its absence shows that each record
  // here found a readable form.
  EXPECT_EQ(source.find("bytes"), std::string::npos) << source;
}

}  // namespace
}  // namespace tstbib
