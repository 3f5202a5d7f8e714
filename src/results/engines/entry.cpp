// The engine module's entry point: the table the loader asks for.
#include "results/engine_table.h"
#include "results/engines/identity.h"
#include "results/engines/pg_store.h"
#include "results/engines/sqlite_store.h"
#include "version/version.h"

extern "C" __attribute__((visibility("default"))) const results::EngineTable* TST_RESULTS_ENGINE_ENTRY() {
  static const results::EngineTable Table{
      results::EngineTableVersion, version::buildIdentity().data(), &results::openSqliteStore,
      &results::openPostgresStore, &results::initialisePostgresEngine, &results::pg::shownConnection,
      &results::engines::newRunId,
      &results::engines::fileSha256};
  return &Table;
}
