// What the store does not keep of a test: the points each answer gives on
// which scale, and the words of the questions and answers. Read from the
// library file only when its SHA-256 is the one the runs recorded, so that
// a library changed in place never lends its texts or points to old runs.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tstres::stats {

struct KeyAnswer {
  std::string label;  // UTF-8
  int scale = 0;      // 0: it counts on no scale
  int points = 0;
};

struct KeyQuestion {
  std::string text;  // UTF-8, lines joined by LF
  std::vector<KeyAnswer> answers;  // answer k is answers[k - 1]
};

struct TestKey {
  std::map<int, KeyQuestion> questions;  // by number

  // The points answer `answer` of question `question` gives on `scale`.
  int points(int question, int answer, int scale) const;
};

struct KeyLookup {
  std::optional<TestKey> key;
  std::string whyNot;  // in Russian, for the page, when there is no key
};

// Test `number` of the library at `path`, when the file's SHA-256 is `sha256`.
KeyLookup loadTestKey(const std::string& path, const std::string& sha256, int number);

// One lookup per library and test, whichever of the runs' path and the
// --library file holds it.
class KeySource {
 public:
  explicit KeySource(std::optional<std::string> libraryFile) : libraryFile_(std::move(libraryFile)) {}
  const KeyLookup& find(const std::string& recordedPath, const std::string& sha256, int number);

 private:
  std::optional<std::string> libraryFile_;
  std::map<std::pair<std::string, int>, KeyLookup> found_;
};

}  // namespace tstres::stats
