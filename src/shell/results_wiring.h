// The results store in the program: which store (the command line, else
// TST_RESULTS_DB), who is at the terminal, which test is loaded, and the
// recorder that turns a run's events into records for the store.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "results/run_record.h"
#include "results/store_writer.h"
#include "shell/command_line.h"
#include "testing/run_recorder.h"

namespace shell {

// Taken once at start-up.
struct ResultsSetup {
  std::optional<std::string> target;  // no store when empty
  std::string respondent;             // UTF-8, may be empty
  std::string login, host, terminal;
  std::string programVersion;
  std::optional<std::filesystem::path> spoolDir;  // where a run that cannot be stored is kept
};

// The option wins over the variable; an empty variable names no store.
// login, host and terminal from the account, the system and standard input.
ResultsSetup resultsSetup(const CommandLine& line, const char* environmentTarget);

// Where the loaded test came from, taken when it loads.
struct LoadedTest {
  std::string libraryPath;    // absolute, the file system's own form
  std::string librarySha256;  // of the library file as it was at the load
  int number = 0;             // in the pick list
};

// The digest is empty when the file cannot be read or the engine module
// cannot be loaded (then the store refuses the run with the reason anyway).
LoadedTest identifyLoadedTest(const std::string& libraryPath, int number);

// The "who and which test" of a run, the rest of its header from the run.
results::RunHeader runHeader(const ResultsSetup& setup, const LoadedTest& test, const testrun::RunBegun& run,
                             const std::string& runId, results::Timestamp startedAt);
results::AnswerRecord answerRecord(int seq, const testrun::AnswerGiven& answer);
results::RunEnd runEnd(const testrun::RunFinished& end, results::Timestamp endedAt);

// A run whose start is recorded already (--once's check and start, made
// before the run): its header and the store that holds it.
struct BegunRun {
  results::RunHeader header;
  std::unique_ptr<results::Store> store;
  std::stop_source stop;  // the store was opened with its token: the writer gives up through it
};

// Records one run into the store of `setup`. Code page 866 becomes UTF-8
// here, the one place a record is made.
class StoreRecorder final : public testrun::RunRecorder {
 public:
  using Clock = std::function<results::Timestamp()>;
  // With `begun`, the run's start is that one, not written again.
  StoreRecorder(const ResultsSetup& setup, const LoadedTest& test, Clock now,
                std::optional<BegunRun> begun = std::nullopt);

  void began(const testrun::RunBegun& run) override;
  void answered(const testrun::AnswerGiven& answer) override;
  void ended(const testrun::RunFinished& end) override;

  // Waits for the writes (a bounded time, passed through `pause`); the
  // reason none or not all of them landed.
  std::optional<std::string> finish(const results::StoreWriter::Pause& pause = {});
  // After a failure: whether the run waits in the local spool.
  bool keptLocally() const { return writer_ && writer_->keptLocally(); }

 private:
  const ResultsSetup& setup_;
  const LoadedTest& test_;
  Clock now_;
  std::optional<BegunRun> begun_;
  int seq_ = 0;
  std::unique_ptr<results::StoreWriter> writer_;
  std::optional<std::string> failure_;  // why no writer began (no engine module)
};

}  // namespace shell
