/*
 * Ties each stored field's name to its RunHeader member in one constant table and hands it out as
 * a view without copying. Callers walk it in order and reach the values through visitField, so
 * moving a line also moves its key in the JSON.
 */
#include "results/run_fields.h"

#include <array>

namespace results {
namespace {

using P = ExportPlace;
using H = RunHeader;

// A new field is one more line at the end, with its steps and Tail.
const std::array<RunField, 15> fields{{
    {"run_id", &H::runId, false, 1, 1, false, P::Lead},
    {"started_at", &H::startedAt, false, 1, 1, false, P::Lead},
    {"respondent", &H::respondent, true, 1, 1, false, P::Head},
    {"login", &H::login, false, 1, 1, false, P::Head},
    {"host", &H::host, false, 1, 1, false, P::Head},
    {"terminal", &H::terminal, true, 1, 1, false, P::Head},
    {"program_version", &H::programVersion, false, 1, 1, false, P::Head},
    {"library_path", &H::libraryPath, false, 1, 1, false, P::Head},
    {"library_sha256", &H::librarySha256, false, 1, 1, false, P::Head},
    {"test_number", &H::testNumber, false, 1, 1, false, P::Head},
    {"test_title", &H::testTitle, false, 1, 1, false, P::Head},
    {"randomised", &H::randomised, false, 1, 1, false, P::Head},
    {"random_count", &H::randomCount, false, 1, 1, false, P::Head},
    {"time_limit_s", &H::timeLimitS, false, 1, 1, false, P::Head},
    {"recorded_by", &H::recordedBy, true, 4, 5, true, P::Tail},
}};

}  // namespace

std::span<const RunField> runFields() { return fields; }

// Takes the run by value, so the caller's record keeps its stamp. Of the present fields this
// empties recorded_by alone, and two copies differing only there then compare equal.
RunRecord unstamped(RunRecord run) {
  for (const RunField& f : fields)
    if (f.stampedByServer) visitField(run.header, f, [](auto& v) { v = {}; });
  return run;
}

}  // namespace results
