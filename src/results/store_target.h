// What a store target names: an engine and where its store is. Parsed in
// one place so that a server engine is one more kind here.
#pragma once

#include <string>

namespace results {

enum class EngineKind { Sqlite, Postgres };

struct StoreTarget {
  EngineKind engine = EngineKind::Sqlite;
  std::string location;  // the file path, or the connection string
};

// "postgresql://...", "postgres://..." and a libpq keyword string
// ("host=... dbname=...": a lower-case keyword and "=" first) are a server;
// anything else is a file path. Throws StoreError for an empty target.
StoreTarget parseTarget(const std::string& target);

// The target as a message may show it: a server's password masked (a
// server target is not shown at all when the engine module cannot be
// loaded to read it).
std::string shownTarget(const std::string& target);

}  // namespace results
