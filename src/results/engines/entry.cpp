// The engine module's entry point: the table the loader asks for.
#include <sqlite3.h>

#include "results/engine_table.h"
#include "results/engines/identity.h"
#include "results/engines/pg_store.h"
#include "results/engines/sqlite_store.h"
#include "version/version.h"

extern "C" __attribute__((visibility("default"))) const results::EngineTable* TST_RESULTS_ENGINE_ENTRY() {
  // SQLite counts every allocation under one lock for its memory figures,
  // which nothing here reads: a merge's reading and writing threads queued
  // on it (a seventh of a merge). Set before the module's first connection.
  static const int counted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  static_cast<void>(counted);
  static const results::EngineTable Table{
      results::EngineTableVersion, version::buildIdentity().data(), &results::openSqliteStore,
      &results::openPostgresStore, &results::initialisePostgresEngine, &results::pg::shownConnection,
      &results::engines::newRunId,
      &results::engines::fileSha256};
  return &Table;
}
