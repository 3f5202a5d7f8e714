/*
 * Decides from the target's text alone which engine it names, then opens the store through that
 * engine. What is not recognised as a server falls through to SQLite as a file path, so a mistyped
 * scheme ends up as a file name.
 */
#include "results/store_target.h"

#include <cctype>

#include "results/pg_store.h"
#include "results/sqlite_store.h"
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
  // No keyword before the "=": "=x" and "./host=x" stop here and are paths.
  if (i == start) return false;
  while (i < target.size() && (target[i] == ' ' || target[i] == '\t')) ++i;
  // Blanks may stand around the keyword, so "host = db" is a connection string, while "results.db"
  // stops at "." and is a path.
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

std::unique_ptr<Store> openStore(const std::string& target, OpenMode mode) {
  const StoreTarget t = parseTarget(target);
  switch (t.engine) {
    case EngineKind::Sqlite: return openSqliteStore(t.location, mode);
    case EngineKind::Postgres: return openPostgresStore(t.location, mode);
  }
  throw StoreError("неизвестный вид базы");
}

}  // namespace results
