/*
 * Reads a test's answer points and texts from a library file and remembers the outcome by library
 * hash and test number. loadTestKey checks the hash, reads the file whole, checks the hash again
 * and then works from the bytes in memory. KeySource::find tries the path recorded with the runs
 * first and the --library file second.
 */
#include "test_key.h"

#include <memory>

#include "kit/console.h"
#include "kit/cp866.h"
#include "library/library_reader.h"
#include "library/library_scan.h"
#include "library/test_load.h"
#include "results/run_identity.h"

namespace tstres::stats {
namespace {

// Swallows what the scan and the load print, since loadTestKey returns a reason of its own.
class SilentConsole : public kit::Console {
 public:
  void write(std::string_view) override {}
};

std::optional<std::vector<kit::Byte>> readWhole(const std::string& path) {
  const auto reader = library::FileLibraryReader::open(files::DiskPath{path});
  if (!reader) return std::nullopt;
  std::vector<kit::Byte> bytes(static_cast<std::size_t>(reader->size()));
  const auto got = reader->readAt(0, bytes);
  // A short read counts as a failure, so the caller gets the whole file or nothing.
  if (got.failed() || got.count != bytes.size()) return std::nullopt;
  return bytes;
}

std::string text(const kit::Text& cp866) {
  std::string lines = kit::cp866::toUtf8(cp866);
  for (char& c : lines) {
    // Each CR becomes one LF, so a CR LF pair would come out as two line breaks.
    if (c == '\r') c = '\n';
  }
  return lines;
}

TestKey keyOf(const library::TestStructure& test) {
  TestKey key;
  // Questions count from 1 but the answer arrays from 0, so answer 1 lands in answers[0], as
  // TestKey::points expects.
  for (std::size_t n = 1; n <= test.questionCount; ++n) {
    const library::QuestionRecord& q = test.question(n);
    KeyQuestion& out = key.questions[static_cast<int>(n)];
    out.text = text(q.text);
    for (std::size_t a = 0; a < q.answerCount; ++a) {
      out.answers.push_back({text(q.answers[a].label), q.scaleOf[a], q.points[a]});
    }
  }
  return key;
}

}  // namespace

int TestKey::points(int question, int answer, int scale) const {
  const auto q = questions.find(question);
  // An unknown question or an answer number out of range gives 0, just like an answer that counts
  // on another scale.
  if (q == questions.end() || answer < 1 || answer > static_cast<int>(q->second.answers.size())) return 0;
  const KeyAnswer& a = q->second.answers[static_cast<std::size_t>(answer - 1)];
  return a.scale == scale ? a.points : 0;
}

KeyLookup loadTestKey(const std::string& path, const std::string& sha256, int number) {
  if (results::fileSha256(path) != sha256) return {std::nullopt, "библиотеки " + path + " нет или она изменена"};
  const auto bytes = readWhole(path);
  // A file replaced while it was read is another library.
  if (!bytes || results::fileSha256(path) != sha256) return {std::nullopt, "библиотеку " + path + " не удалось прочитать"};
  library::LibraryTable table;
  SilentConsole log;
  library::MemoryLibraryReader reader(*bytes);
  const auto test = std::make_unique<library::TestStructure>();
  // Whatever path the loader asks for, it gets the bytes already in memory, so the disk is not
  // read again.
  const auto open = [&](const files::DiskPath&) -> std::unique_ptr<library::LibraryReader> {
    return std::make_unique<library::MemoryLibraryReader>(*bytes);
  };
  if (!library::scanLibrary(reader, "", table, log) ||
      !library::loadTest(table, static_cast<std::size_t>(number), *test, log, open)) {
    return {std::nullopt, "тест " + std::to_string(number) + " библиотеки " + path + " не загружается"};
  }
  return {keyOf(*test), ""};
}

const KeyLookup& KeySource::find(const std::string& recordedPath, const std::string& sha256, int number) {
  // The path is not part of the key: runs with the same hash and number share the first outcome,
  // even a failed one, whatever path they recorded.
  const auto it = found_.find({sha256, number});
  if (it != found_.end()) return it->second;
  KeyLookup lookup = loadTestKey(recordedPath, sha256, number);
  if (!lookup.key && libraryFile_) {
    KeyLookup other = loadTestKey(*libraryFile_, sha256, number);
    // If both files fail, both reasons are kept, the recorded path's first.
    if (other.key) lookup = std::move(other);
    else lookup.whyNot += "; " + other.whyNot;
  }
  // std::map does not move its entries, so the returned reference stays valid while later lookups
  // are added.
  return found_.emplace(std::pair{sha256, number}, std::move(lookup)).first->second;
}

}  // namespace tstres::stats
