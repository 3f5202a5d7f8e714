// The SQLite store's schema: every version's migration step in one place,
// applied in order on open. The version lives in PRAGMA user_version and
// the store is marked as this program's by PRAGMA application_id.
#pragma once

#include <vector>

#include "results/engines/sqlite_handle.h"
#include "results/store.h"

namespace results::sqlite {

// The version this program writes and reads.
int latestSchemaVersion();
// 'TSTR': marks a file as a results store of this program.
constexpr int ApplicationId = 0x54535452;

// The indexes a load of many runs into an empty store sets aside and makes
// again at its end: every index but the change count's, which a live reader
// follows. Each as the schema's steps make it.
struct IndexDefinition {
  const char* name;
  const char* create;
};
const std::vector<IndexDefinition>& secondaryIndexes();

// Checks the store at db (refusing one that is not a results store, or of a
// newer version, before anything is written) and, when writing, sets the
// journal mode and brings the schema up to date. Throws StoreError. False
// for a store read before its first writer made its tables: no runs yet.
bool prepareSchema(Connection& db, OpenMode mode);

}  // namespace results::sqlite
