/*
 * Wraps SQLite's C handles in owners that release them on destruction and turns failing result
 * codes into a StoreError with a Russian reason. A Connection opens the file, Statements are
 * prepared on it, bound, stepped and reset, and the transaction guards bracket groups of them.
 * Calls whose failure matters pass through check(), which prefers the system's errno to SQLite's
 * own code where that says more. Clean-up calls in destructors ignore their result, since throwing
 * there would end the program.
 */
#include "results/engines/sqlite_handle.h"

#include <sys/resource.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "results/store.h"

namespace results::sqlite {

// The low byte of an extended code is its primary code: SQLITE_IOERR_WRITE is 778, and 778 & 0xff
// gives 10, SQLITE_IOERR.
std::string reason(int rc) {
  switch (rc & 0xff) {
    case SQLITE_CANTOPEN: return "не удаётся открыть или создать файл";
    case SQLITE_NOTADB: return "файл не является базой данных";
    case SQLITE_READONLY: return "база доступна только для чтения";
    case SQLITE_PERM:
    case SQLITE_AUTH: return "нет доступа к базе";
    case SQLITE_FULL: return "нет места на диске";
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return "база занята другой программой";
    case SQLITE_CORRUPT: return "база повреждена";
    case SQLITE_IOERR: return "ошибка чтения или записи файла базы";
    case SQLITE_NOMEM: return "не хватает памяти";
    case SQLITE_CONSTRAINT: return "запись противоречит базе";
    default: return std::string("ошибка SQLite: ") + sqlite3_errstr(rc);
  }
}

namespace {

// What the system said of a failed file operation, where it says more than
// SQLite's code: a file-size limit and a full disk look alike to the user.
std::optional<std::string> systemReason(int rc, sqlite3* db) {
  const int primary = rc & 0xff;
  if (db == nullptr || (primary != SQLITE_IOERR && primary != SQLITE_FULL && primary != SQLITE_CANTOPEN))
    return std::nullopt;
  switch (sqlite3_system_errno(db)) {
    case ENOSPC:
    case EFBIG:
    case EDQUOT: return "нет места на диске";
    case EACCES:
    case EPERM: return "нет доступа к файлу базы";
    case EROFS: return "файловая система только для чтения";
    default: break;
  }
  // A write cut short by a file-size limit fails with EFBIG, but SQLite asks
  // errno again only later, when other calls have reset it: a failed write
  // under a limit is the limit.
  rlimit limit{};
  // Compares the whole extended code, so it depends on the constructor having switched extended
  // codes on.
  if (rc == SQLITE_IOERR_WRITE && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
    return "нет места на диске";
  return std::nullopt;
}

}  // namespace

void check(int rc, sqlite3* db) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  throw StoreError(systemReason(rc, db).value_or(reason(rc)));
}

Connection::Connection(const std::string& path, int flags) {
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // A failed open usually still leaves a handle to close, and the destructor does not run when a
  // constructor throws. The error is built before the close because it reads errno from that
  // handle.
  if (rc != SQLITE_OK) {
    // Opened to read, a store is never made: a missing one is simply not there.
    const bool missing = (flags & SQLITE_OPEN_READONLY) && (rc & 0xff) == SQLITE_CANTOPEN && db_ != nullptr &&
                         sqlite3_system_errno(db_) == ENOENT;
    const StoreError error(missing ? "файла базы нет" : systemReason(rc, db_).value_or(reason(rc)));
    sqlite3_close_v2(db_);
    db_ = nullptr;
    throw error;
  }
  sqlite3_extended_result_codes(db_, 1);
}

// The source is left with null, which sqlite3_close_v2 accepts as a no-op, so the handle is closed
// once.
Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection::~Connection() { sqlite3_close_v2(db_); }

void Connection::exec(const char* sql) { check(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), db_); }

// Only the first statement in sql is compiled; text after it is ignored.
Statement::Statement(Connection& db, std::string_view sql) : db_(db.get()) {
  check(sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr), db_);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bind(int index, std::string_view text) {
  check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT), db_);
  return *this;
}

Statement& Statement::bindKept(int index, std::string_view text) {
  check(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC), db_);
  return *this;
}

Statement& Statement::bind(int index, std::int64_t value) {
  check(sqlite3_bind_int64(stmt_, index, value), db_);
  return *this;
}

// An unknown name gives index 0, which SQLite refuses as out of range, so a misspelt parameter
// throws.
Statement& Statement::bindNamed(const char* name, std::string_view text) {
  return bind(sqlite3_bind_parameter_index(stmt_, name), text);
}

Statement& Statement::bindNamed(const char* name, std::int64_t value) {
  return bind(sqlite3_bind_parameter_index(stmt_, name), value);
}

Statement& Statement::bindNamedNull(const char* name) { return bindNull(sqlite3_bind_parameter_index(stmt_, name)); }

Statement& Statement::bindNull(int index) {
  check(sqlite3_bind_null(stmt_, index), db_);
  return *this;
}

bool Statement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    // Reset first, so the statement can be bound and run again after the throw; rc already holds
    // the failure.
    sqlite3_reset(stmt_);
    check(rc, db_);
  }
  return rc == SQLITE_ROW;
}

void Statement::run() {
  step();
  reset();
}

// A reset alone keeps the old bindings. Clearing them makes a parameter left unbound next time
// NULL and drops pointers kept by bindKept().
void Statement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string Statement::text(int column) const {
  // The text is fetched before its byte count, as the fetch may convert the value and change its
  // length. NULL comes back as an empty string; isNull() tells them apart.
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

bool Statement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

int Statement::type(int column) const { return sqlite3_column_type(stmt_, column); }

// Takes the write lock at once, so a busy database fails here and not halfway through the writes.
WriteTransaction::WriteTransaction(Connection& db) : db_(db) { db_.exec("BEGIN IMMEDIATE"); }

WriteTransaction::~WriteTransaction() {
  if (!done_) sqlite3_exec(db_.get(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void WriteTransaction::commit() {
  db_.exec("COMMIT");
  // Reached only if COMMIT succeeded; otherwise the destructor rolls back.
  done_ = true;
}

// Autocommit is off inside an open transaction; own_ is then false, and neither BEGIN nor COMMIT
// is sent, leaving the outer one open.
ReadTransaction::ReadTransaction(Connection& db) : db_(db), own_(sqlite3_get_autocommit(db.get()) != 0) {
  if (own_) db_.exec("BEGIN");
}

ReadTransaction::~ReadTransaction() {
  if (own_) sqlite3_exec(db_.get(), "COMMIT", nullptr, nullptr, nullptr);
}

}  // namespace results::sqlite
