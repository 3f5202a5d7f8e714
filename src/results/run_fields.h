// The fields of a run's start as one table, read by both engines (columns,
// binds, reads), the spool and the exports: a field is added with one line
// here and one migration step per engine (docs/results.md, "Adding a field").
#pragma once

#include <span>
#include <string>
#include <variant>

#include "results/run_record.h"

namespace results {

// Where an export puts a field. Lead: before the run's ending (ended_at,
// ending, duration_s); Head: after it, before the parts; Tail: after the
// parts, so that a field added later never moves an existing column.
enum class ExportPlace { Lead, Head, Tail };

using FieldMember =
    std::variant<std::string RunHeader::*, int RunHeader::*, bool RunHeader::*, Timestamp RunHeader::*>;

struct RunField {
  const char* name;          // the column, the JSON key and the CSV heading
  FieldMember member;
  bool nullWhenEmpty;        // an empty text is stored as NULL
  int sqliteStep;            // the SQLite schema step that made the column
  int postgresStep;          // the PostgreSQL one
  bool stampedByServer;      // set by the PostgreSQL server itself; a writer never sends it
  ExportPlace place;
};

// In the order of the stores' columns.
std::span<const RunField> runFields();

// The run without what a server stamps on it (who recorded it): two copies
// of one run, one read from a server and one from a file, are the same run.
RunRecord unstamped(RunRecord run);

// Calls f(h.*member) with the field's value of its own type.
template <typename Header, typename F>
decltype(auto) visitField(Header& h, const RunField& field, F&& f) {
  return std::visit([&](auto member) -> decltype(auto) { return f(h.*member); }, field.member);
}

}  // namespace results
