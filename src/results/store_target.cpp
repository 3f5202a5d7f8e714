#include "results/store_target.h"

#include "results/engine_module.h"
#include "results/store.h"

namespace results {

StoreTarget parseTarget(const std::string& target) {
  if (target.empty()) throw StoreError("не указан файл базы");
  for (const char* scheme : {"postgresql://", "postgres://"})
    if (target.starts_with(scheme)) return {EngineKind::Postgres, target};
  return {EngineKind::Sqlite, target};
}

std::unique_ptr<Store> openStore(const std::string& target, OpenMode mode) {
  const StoreTarget t = parseTarget(target);
  const EngineTable& table = engines();
  const auto open = t.engine == EngineKind::Sqlite ? table.openSqlite : table.openPostgres;
  if (open) return open(t.location, mode);
  throw StoreError("сервер PostgreSQL пока не поддерживается");
}

}  // namespace results
