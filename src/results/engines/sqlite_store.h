// The SQLite engine of the results store: one database file, WAL journal,
// every write its own BEGIN IMMEDIATE transaction.
#pragma once

#include <memory>
#include <string>

#include "results/store.h"

namespace results {

// How long a write waits for another copy's transaction before it gives up.
constexpr int SqliteBusyTimeoutMs = 5000;

std::unique_ptr<Store> openSqliteStore(const std::string& path, OpenMode mode);

}  // namespace results
