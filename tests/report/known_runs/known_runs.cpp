/*
 * Makes run records for a sample library, with answers that follow the branches of its tests.
 * readLibrary takes the bytes and their hash once; makeRuns then picks a test, walks it at random,
 * times the answers and gives the run one of several endings. Finished runs take totals and result
 * lines from takeTest, while runs stopped by the time limit are totalled here from the answers
 * still in time. All random draws come from one generator seeded by the caller, so a draw added,
 * removed or moved changes the ones after it.
 */
#include "known_runs.h"

#include <openssl/evp.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>

#include "kit/cp866.h"
#include "library/library_reader.h"
#include "library/test_load.h"
#include "library/test_structure.h"
#include "listing.h"
#include "test_run.h"

namespace knownruns {
namespace {

// Hashes the whole buffer in one call and writes two lowercase digits per byte, high half first:
// 0xA5 becomes "a5". The buffer has room for the largest digest; the length reported back, 32
// here, sets how much is written.
std::string sha256Hex(const std::vector<std::uint8_t>& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr)) {
    throw std::runtime_error("SHA-256 failed");
  }
  static const char* const hex = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) out += {hex[digest[i] >> 4], hex[digest[i] & 15]};
  return out;
}

std::unique_ptr<library::TestStructure> loadStructure(const Library& lib, int number) {
  const auto listing = tstbib::scanListing(lib.bytes, "");
  auto test = std::make_unique<library::TestStructure>();
  tstbib::CaptureConsole log;
  // Ignores the path and serves the bytes already in memory, so the structure matches the content
  // that was hashed even if the file has changed since.
  const auto open = [&](const files::DiskPath&) -> std::unique_ptr<library::LibraryReader> {
    return std::make_unique<library::MemoryLibraryReader>(lib.bytes);
  };
  // The loaded flag is tested first because the table is dereferenced right after it. Test numbers
  // start at 1.
  if (!listing.loaded || !library::loadTest(*listing.table, static_cast<std::size_t>(number), *test, log, open)) {
    throw std::runtime_error("the sample library does not load test " + std::to_string(number));
  }
  return test;
}

int testCount(const Library& lib) { return static_cast<int>(tstbib::scanListing(lib.bytes, "").table->count); }

// A path from question 1 to the end on the test's own branches, short enough
// to leave a loop back.
std::vector<int> walk(const library::TestStructure& test, std::mt19937& rng) {
  for (;;) {
    std::vector<int> answers;
    int q = 1;
    // The walk leaves the loop when a next number falls outside the questions, as the end of the
    // test does, or when it has gathered 30 answers.
    while (q >= 1 && q <= test.questionCount && answers.size() < 30) {
      const int count = test.question(static_cast<std::size_t>(q)).answerCount;
      if (count == 0) break;
      // Answers are numbered from 1, so the next table is indexed with one less.
      const int a = 1 + static_cast<int>(rng() % static_cast<unsigned>(count));
      answers.push_back(a);
      q = test.question(static_cast<std::size_t>(q)).next[static_cast<std::size_t>(a - 1)];
    }
    // A walk that reached 30 is thrown away and begun again from question 1, even if its last
    // answer ended the test. Returned paths therefore hold 1 to 29 answers.
    if (answers.size() < 30 && !answers.empty()) return answers;
  }
}

// Lists all five scales, unnamed ones too, unlike the ranges below. Scale numbers start at 1 while
// the totals array starts at 0.
std::vector<results::ScaleTotal> totalsOf(const library::TestStructure& test, const library::ScaleTotals& totals) {
  std::vector<results::ScaleTotal> out;
  for (int s = 1; s <= 5; ++s) {
    out.push_back({s, kit::cp866::toUtf8(test.scale(static_cast<std::size_t>(s)).name), totals[static_cast<std::size_t>(s - 1)]});
  }
  return out;
}

// The ranges the result takes: scale 1 always, the others when named.
std::vector<results::MatchedRange> rangesOf(const library::TestStructure& test, const library::ScaleTotals& totals) {
  std::vector<results::MatchedRange> out;
  for (int s = 1; s <= 5; ++s) {
    const auto& scale = test.scale(static_cast<std::size_t>(s));
    if (s > 1 && scale.name.empty()) continue;
    for (int r = 1; r <= scale.rangeCount; ++r) {
      const auto& range = scale.ranges[static_cast<std::size_t>(r - 1)];
      // The search goes on after a match, so overlapping ranges are all listed, by scale and then
      // by range number.
      if (range.contains(totals[static_cast<std::size_t>(s - 1)])) {
        out.push_back({s, r, range.low, range.high, kit::cp866::toUtf8(range.text)});
      }
    }
  }
  return out;
}

// The list includes an empty name and names with angle brackets, an ampersand, quotes and an
// apostrophe, so these reach whatever consumes the records. The chosen index also forms the login
// and terminal names.
const char* const respondents[] = {
    "Иванова Анна", "Петров Пётр", "Смирнов <Иван> & \"Ко\"", "О'Коннор Мэри", "", "Кузнецова Ольга",
    "Соколов Дмитрий", "Попова Екатерина", "Лебедев Артём", "Новикова Софья", "Морозов Кирилл", "Волкова Дарья",
};

}  // namespace

Library readLibrary(const std::string& path) {
  // Binary mode keeps the bytes as stored; translated line ends would alter both the hash and the
  // bodies.
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  Library lib{std::filesystem::absolute(path).lexically_normal().string(), "",
              std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {})};
  // Filled in afterwards because the hash needs the bytes just read into the same object.
  lib.sha256 = sha256Hex(lib.bytes);
  return lib;
}

std::vector<results::RunRecord> makeRuns(const Library& lib, int count, std::uint32_t seed) {
  std::mt19937 rng(seed);
  const int tests = testCount(lib);
  std::map<int, std::unique_ptr<library::TestStructure>> structures;
  // Keyed by test number and answer path, so a path drawn again reuses its outcome. The generator
  // isn't passed to takeTest, so reuse doesn't shift later draws.
  std::map<std::pair<int, std::vector<int>>, tstbib::RunOutcome> outcomes;
  // 2026-12-01T08:00:00+03:00
  const std::int64_t base = 1796101200LL * 100;
  std::vector<results::RunRecord> runs;
  for (int i = 0; i < count; ++i) {
    const int number = 1 + static_cast<int>(rng() % static_cast<unsigned>(tests));
    auto& test = structures[number];
    if (!test) test = loadStructure(lib, number);
    const std::vector<int> path = walk(*test, rng);

    results::RunRecord run;
    char id[40];
    // Gives the 8-4-4-4-12 shape of a version 4 UUID, 36 characters plus the terminator. The run
    // index comes first, which keeps the ids within one set distinct.
    std::snprintf(id, sizeof id, "%08x-%04x-4%03x-8%03x-%012x", static_cast<unsigned>(i), seed & 0xffff,
                  static_cast<unsigned>(rng() & 0xfff), static_cast<unsigned>(rng() & 0xfff), static_cast<unsigned>(rng()));
    const std::size_t who = rng() % std::size(respondents);
    run.header = {id, {base + static_cast<std::int64_t>(rng() % (21u * 24 * 3600 * 100)), 180}, respondents[who],
                  "student" + std::to_string(who + 1), "class1", "/dev/pts/" + std::to_string(who),
                  "1.0", lib.path, lib.sha256, number, kit::cp866::toUtf8(test->testTitle), false, 0, 0};

    // Each answer takes 1.5 to 30 s, later questions a little longer.
    std::int64_t elapsed = 0;
    int q = 1;
    for (std::size_t k = 0; k < path.size(); ++k) {
      // Times are hundredths of a second since the start and add up from answer to answer.
      // Question 1 adds 190 to 3039, and each higher question number adds 40 more; after a loop
      // back the extra shrinks again.
      elapsed += 150 + static_cast<std::int64_t>(rng() % 2850) + 40 * q;
      const auto& question = test->question(static_cast<std::size_t>(q));
      run.answers.push_back({static_cast<int>(k + 1), q, path[k],
                             kit::cp866::toUtf8(question.answers[static_cast<std::size_t>(path[k] - 1)].label), elapsed,
                             true});
      q = question.next[static_cast<std::size_t>(path[k] - 1)];
    }

    // Splits the runs by percentage: 0 to 69 finish, 70 to 81 hit the time limit, 82 to 91 are
    // interrupted with an end record and 92 to 99 are interrupted without one.
    const unsigned kind = rng() % 100;
    results::RunEnd end;
    if (kind < 70) {
      auto [it, fresh] = outcomes.try_emplace({number, path});
      if (fresh) {
        tstbib::RunRequest request;
        request.test = number;
        request.answers = path;
        it->second = tstbib::takeTest(lib.bytes, request);
      }
      const tstbib::RunOutcome& outcome = it->second;
      // The program has to take as many answers as the walk did; otherwise the answers recorded
      // above would not belong to these totals, and generation stops.
      if (outcome.error || outcome.path.size() != path.size()) throw std::runtime_error("the program's run differs");
      end.ending = results::Ending::End;
      end.totals = totalsOf(*test, outcome.totals);
      end.ranges = rangesOf(*test, outcome.totals);
      for (const auto& line : outcome.lines) end.resultLines.push_back(kit::cp866::toUtf8(line));
    } else if (kind < 82) {
      // The limit passes before the k-th answer: that answer counts for nothing.
      const std::size_t k = 1 + rng() % path.size();
      run.answers.resize(k);
      const std::int64_t before = k > 1 ? run.answers[k - 2].elapsedCs : 0;
      // The limit is the first whole second after the previous answer: with that answer at 1234,
      // 12 + 1 gives 13 s. All earlier answers thus stay in time, and the late one is put no
      // earlier than 1337.
      run.header.timeLimitS = static_cast<int>(before / 100) + 1;
      run.answers[k - 1].elapsedCs = std::max<std::int64_t>(run.answers[k - 1].elapsedCs, run.header.timeLimitS * 100LL + 37);
      run.answers[k - 1].scored = false;
      library::ScaleTotals totals{};
      // Stops short of the late answer: with k = 3 only the first two count, and with k = 1 all
      // totals stay zero.
      for (std::size_t j = 0; j + 1 < k; ++j) {
        const auto& question = test->question(static_cast<std::size_t>(run.answers[j].question));
        const auto a = static_cast<std::size_t>(run.answers[j].answer - 1);
        const int scale = question.scaleOf[a];
        // An answer whose scale number is outside 1 to 5 adds to no total, and the check keeps the
        // array index valid.
        if (scale >= 1 && scale <= 5) totals[static_cast<std::size_t>(scale - 1)] += question.points[a];
      }
      end.ending = results::Ending::TimeLimit;
      end.totals = totalsOf(*test, totals);
      end.ranges = rangesOf(*test, totals);
    } else {
      // Keeps fewer answers than the full path, possibly none, so an interrupted run never
      // contains its final answer.
      run.answers.resize(rng() % path.size());
      end.ending = results::Ending::Interrupted;
    }
    // Read after the answers have been cut, so the run ends 0.5 to 4.99 s after the last one kept,
    // or after the start if none is left.
    const std::int64_t last = run.answers.empty() ? 0 : run.answers.back().elapsedCs;
    end.endedAt = {run.header.startedAt.unixCs + last + 50 + static_cast<std::int64_t>(rng() % 450), 180};
    // The end is built for every run, but for kinds 92 to 99 it is left off, so the record looks
    // like a run that never reported its end.
    if (kind < 92) run.end = end;
    runs.push_back(std::move(run));
  }
  return runs;
}

}  // namespace knownruns
