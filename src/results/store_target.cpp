/*
 * Decides which engine a target string names and passes the call on to that engine through the
 * table engines() returns. The choice rests on the text alone: parseTarget opens nothing and does
 * not look whether a file exists. openStore and shownTarget both go through it, so a target is
 * shown by the same reading by which it is opened.
 */
#include "results/store_target.h"

#include <cctype>

#include "results/engine_module.h"
#include "results/pg_store.h"
#include "results/store.h"

namespace results {
namespace {

// "host=... dbname=...": a libpq keyword (letters and "_") then "=", after
// any blanks. A file whose name looks so is named "./host=x".
bool keywordString(const std::string& target) {
  std::size_t i = 0;
  while (i < target.size() && (target[i] == ' ' || target[i] == '\t')) ++i;
  const std::size_t start = i;
  while (i < target.size() && (std::islower(static_cast<unsigned char>(target[i])) || target[i] == '_')) ++i;
  // No keyword before the "=": "./host=x" stops at its first character and "=x" has no letters, so
  // both are file paths.
  if (i == start) return false;
  while (i < target.size() && (target[i] == ' ' || target[i] == '\t')) ++i;
  return i < target.size() && target[i] == '=';
}

}  // namespace

StoreTarget parseTarget(const std::string& target) {
  if (target.empty()) throw StoreError("не указан файл базы");
  for (const char* scheme : {"postgresql://", "postgres://"})
    if (target.starts_with(scheme)) return {EngineKind::Postgres, target};
  if (keywordString(target)) return {EngineKind::Postgres, target};
  return {EngineKind::Sqlite, target};
}

std::unique_ptr<Store> openStore(const std::string& target, OpenMode mode, std::stop_token stop) {
  const StoreTarget t = parseTarget(target);
  const EngineTable& table = engines();
  if (t.engine == EngineKind::Sqlite) {
    if (!table.openSqlite) throw StoreError("неизвестный вид базы");
    return table.openSqlite(t.location, mode);
  }
  if (!table.openPostgres) throw StoreError("неизвестный вид базы");
  return table.openPostgres(t.location, mode, std::move(stop));
}

std::string shownTarget(const std::string& target) {
  try {
    if (parseTarget(target).engine == EngineKind::Sqlite) return target;
    const EngineTable& table = engines();
    if (table.shownPostgres) return table.shownPostgres(target);
  } catch (const StoreError&) {
    // parseTarget throws only for an empty target, which hides nothing; any other StoreError came
    // from the engine's side and falls through to the fixed text, so the connection string is not
    // shown.
    if (target.empty()) return target;
  }
  return "(строка подключения скрыта)";
}

void initialisePostgresStore(const std::string& target, const pg::Roles& roles) {
  engines().initialisePostgres(target, roles);
}

}  // namespace results
