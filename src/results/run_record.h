// The record of one testing run as data: who took which test when, each
// answer as it was given, and how the run ended. Values only: text is UTF-8,
// times are one type. Every engine stores and returns exactly these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace results {

// A moment in local time with its offset from UTC, to the hundredth of a second.
struct Timestamp {
  std::int64_t unixCs = 0;    // hundredths of a second since 1970-01-01T00:00:00Z
  int utcOffsetMinutes = 0;   // the local offset in force at that moment
  friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// "2026-12-25T09:05:03.27+03:00"
std::string toIso(const Timestamp& t);
// The form above (or "Z" for the offset); nothing when the text is not one.
std::optional<Timestamp> parseIso(const std::string& text);

enum class Ending { End, TimeLimit, Interrupted };
// "end", "time_limit", "interrupted": the stored words.
const char* endingName(Ending e);
std::optional<Ending> parseEnding(const std::string& word);

// Written once, when the run starts.
struct RunHeader {
  std::string runId;          // a random UUID, lower-case hex with hyphens
  Timestamp startedAt;
  std::string respondent;     // may be empty
  std::string login;          // the account's login name
  std::string host;
  std::string terminal;       // the tty's path, or empty
  std::string programVersion;
  std::string libraryPath;    // absolute
  std::string librarySha256;  // 64 lower-case hex digits
  int testNumber = 0;         // as the pick list numbers it (1-based)
  std::string testTitle;
  bool randomised = false;
  int randomCount = 0;        // questions asked in a randomised run
  int timeLimitS = 0;         // 0: no limit
  // The role a server says recorded the run (its session_user), read back
  // from a PostgreSQL store; empty where no server vouched (docs/server.md).
  // Its own initialiser: a header listed without it stays warning-free.
  std::string recordedBy = {};
  friend bool operator==(const RunHeader&, const RunHeader&) = default;
};

// Written as each answer is given.
struct AnswerRecord {
  int seq = 0;                // 1, 2, ... in the order given
  int question = 0;
  int answer = 0;             // 1..10
  std::string label;
  std::int64_t elapsedCs = 0; // since the start of the run
  bool scored = true;         // false for an answer given past the time limit
  friend bool operator==(const AnswerRecord&, const AnswerRecord&) = default;
};

struct ScaleTotal {
  int scale = 0;              // 1..5
  std::string name;
  int total = 0;
  friend bool operator==(const ScaleTotal&, const ScaleTotal&) = default;
};

struct MatchedRange {
  int scale = 0;              // 1..5
  int range = 0;              // 1-based, in the scale's order
  int low = 0, high = 0;
  std::string text;
  friend bool operator==(const MatchedRange&, const MatchedRange&) = default;
};

// Written in one transaction when the run ends. An interrupted run has no
// totals, ranges or result lines.
struct RunEnd {
  Timestamp endedAt;
  Ending ending = Ending::End;
  std::vector<ScaleTotal> totals;        // all five scales, in order
  std::vector<MatchedRange> ranges;
  std::vector<std::string> resultLines;  // as shown, blanks kept
  friend bool operator==(const RunEnd&, const RunEnd&) = default;
};

// A whole run as read back; `end` is empty for a run that never ended.
struct RunRecord {
  RunHeader header;
  std::vector<AnswerRecord> answers;
  std::optional<RunEnd> end;
  friend bool operator==(const RunRecord&, const RunRecord&) = default;
};

}  // namespace results
