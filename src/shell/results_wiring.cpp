/*
 * Gathers who is at the terminal and which test is loaded, then turns a run's events into records
 * for the results store. StoreRecorder takes the events in order: began makes the writer, answered
 * and ended pass records to it, and finish gives the reason when something did not land. Without a
 * writer the two middle calls do nothing, so the run itself goes on even when its recording could
 * not start.
 */
#include "shell/results_wiring.h"

#include <pwd.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <system_error>

#include "kit/cp866.h"
#include "results/run_identity.h"
#include "version/version.h"

namespace shell {
namespace {

std::string loginName() {
  // An account without an entry is recorded by its numeric user id, so the login is still filled
  // in.
  if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_name != nullptr) return pw->pw_name;
  return std::to_string(::getuid());
}

std::string hostName() {
  std::array<char, 256> name{};
  // One byte less than the zeroed array is offered, so the name stays terminated even when it is
  // cut.
  if (::gethostname(name.data(), name.size() - 1) != 0) return {};
  return name.data();
}

std::string terminalName() {
  const char* tty = ::ttyname(STDIN_FILENO);
  return tty != nullptr ? tty : "";
}

// A stored text: line breaks (CR) become "\n".
std::string textOf(const kit::Text& text) {
  std::string utf8 = kit::cp866::toUtf8(text);
  for (char& c : utf8)
    if (c == '\r') c = '\n';
  return utf8;
}

results::Ending endingOf(testrun::RunEnding e) {
  switch (e) {
    case testrun::RunEnding::End: return results::Ending::End;
    case testrun::RunEnding::TimeLimit: return results::Ending::TimeLimit;
    case testrun::RunEnding::Interrupted: return results::Ending::Interrupted;
  }
  return results::Ending::End;
}

}  // namespace

ResultsSetup resultsSetup(const CommandLine& line, const char* environmentTarget) {
  ResultsSetup setup;
  if (line.resultsDb)
    setup.target = line.resultsDb;
  else if (environmentTarget != nullptr && *environmentTarget != '\0')
    setup.target = environmentTarget;
  setup.respondent = line.respondent;
  setup.login = loginName();
  setup.host = hostName();
  setup.terminal = terminalName();
  setup.programVersion = std::string(version::programVersion());
  return setup;
}

LoadedTest identifyLoadedTest(const std::string& libraryPath, int number) {
  std::error_code ec;
  std::filesystem::path path = std::filesystem::absolute(libraryPath, ec);
  if (ec) path = libraryPath;
  std::string digest;
  try {
    // The file is read by the path before normalising: dropping ".." textually could name another
    // file where a symbolic link is involved.
    digest = results::fileSha256(path).value_or("");
  } catch (const results::StoreError&) {
  }
  return {path.lexically_normal().string(), digest, number};
}

results::RunHeader runHeader(const ResultsSetup& setup, const LoadedTest& test, const testrun::RunBegun& run,
                             const std::string& runId, results::Timestamp startedAt) {
  return {runId,
          startedAt,
          setup.respondent,
          setup.login,
          setup.host,
          setup.terminal,
          setup.programVersion,
          test.libraryPath,
          test.librarySha256,
          test.number,
          kit::cp866::toUtf8(run.testTitle),
          run.randomised,
          run.randomCount,
          run.timeLimitS};
}

results::AnswerRecord answerRecord(int seq, const testrun::AnswerGiven& a) {
  return {seq, a.question, a.answer, kit::cp866::toUtf8(a.label), a.elapsedCs, a.scored};
}

results::RunEnd runEnd(const testrun::RunFinished& end, results::Timestamp endedAt) {
  results::RunEnd out{endedAt, endingOf(end.ending), {}, {}, {}};
  // An interrupted run keeps only its end time and ending; totals, ranges and result lines stay
  // empty.
  if (end.ending == testrun::RunEnding::Interrupted) return out;
  // Scales are numbered from 1, so totals[0] is stored as scale 1; scaleNames must be at least as
  // long as totals.
  for (std::size_t s = 0; s < end.totals.size(); ++s)
    out.totals.push_back({static_cast<int>(s + 1), kit::cp866::toUtf8(end.scaleNames[s]), end.totals[s]});
  for (const testrun::RangeMatched& r : end.ranges)
    out.ranges.push_back({r.scale, r.range, r.low, r.high, textOf(r.text)});
  for (const kit::Text& line : end.resultLines) out.resultLines.push_back(kit::cp866::toUtf8(line));
  return out;
}

// The setup and the test are held by reference and must outlive the recorder.
StoreRecorder::StoreRecorder(const ResultsSetup& setup, const LoadedTest& test, Clock now,
                             std::optional<BegunRun> begun)
    : setup_(setup), test_(test), now_(std::move(now)), begun_(std::move(begun)) {}

void StoreRecorder::began(const testrun::RunBegun& run) {
  seq_ = 0;
  failure_.reset();
  if (begun_) {
    // setup_.target must be set before a run begins, as it is dereferenced unchecked on both
    // paths.
    writer_ = std::make_unique<results::StoreWriter>(*setup_.target, std::move(begun_->header),
                                                     std::move(begun_->store), begun_->stop, setup_.spoolDir);
    // The header and the store have been moved out, so the start is dropped and cannot be used for
    // a second run.
    begun_.reset();
    return;
  }
  std::string runId;
  try {
    runId = results::newRunId();
  } catch (const results::StoreError& e) {
    // With no run id there is no header to write; the reason is kept for finish to return.
    failure_ = e.what();
    return;
  }
  writer_ = std::make_unique<results::StoreWriter>(*setup_.target, runHeader(setup_, test_, run, runId, now_()),
                                                   setup_.spoolDir);
}

void StoreRecorder::answered(const testrun::AnswerGiven& answer) {
  // The number is raised before use, so the first answer of a run is stored as 1.
  if (writer_) writer_->addAnswer(answerRecord(++seq_, answer));
}

void StoreRecorder::ended(const testrun::RunFinished& end) {
  if (writer_) writer_->endRun(runEnd(end, now_()));
}

std::optional<std::string> StoreRecorder::finish(const results::StoreWriter::Pause& pause) {
  if (!writer_) return failure_;
  return writer_->finish(pause);
}

}  // namespace shell
