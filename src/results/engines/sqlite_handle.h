// Owners of an SQLite connection and its prepared statements, and the one
// place SQLite's result codes become a StoreError with a reason in words.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace results::sqlite {

// Throws StoreError for any result code other than SQLITE_OK, SQLITE_ROW
// and SQLITE_DONE.
void check(int rc, sqlite3* db);
// The reason in a few words (Russian, UTF-8) for a result code.
std::string reason(int rc);

class Connection {
 public:
  // flags: SQLITE_OPEN_READONLY or SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE.
  Connection(const std::string& path, int flags);
  ~Connection();
  Connection(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  sqlite3* get() const { return db_; }
  // Runs statements without parameters (schema steps, pragmas, BEGIN/COMMIT).
  void exec(const char* sql);

 private:
  sqlite3* db_ = nullptr;
};

class Statement {
 public:
  Statement(Connection& db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Parameters are 1-based, as SQLite numbers them.
  Statement& bind(int index, std::string_view text);
  // Not copied: the text must stay as it is until the statement is reset
  // (run() resets it), as that of a record being written does.
  Statement& bindKept(int index, std::string_view text);
  Statement& bind(int index, std::int64_t value);
  Statement& bindNull(int index);
  Statement& bindNamed(const char* name, std::string_view text);
  Statement& bindNamed(const char* name, std::int64_t value);
  Statement& bindNamedNull(const char* name);
  // True while there is a row to read.
  bool step();
  // Runs a statement that returns no rows, then makes it ready to run again.
  void run();
  void reset();

  std::string text(int column) const;
  std::int64_t integer(int column) const;
  bool isNull(int column) const;
  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
  int type(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE on construction, ROLLBACK unless commit() was called, so
// a write either lands whole or not at all.
class WriteTransaction {
 public:
  explicit WriteTransaction(Connection& db);
  ~WriteTransaction();
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  void commit();

 private:
  Connection& db_;
  bool done_ = false;
};

// One consistent view over several statements (BEGIN, COMMIT at the end):
// a run being ended meanwhile is seen whole or not at all, and the schema's
// marks are read from one state of the file. Inside a transaction already
// open (a loadRun from a forEachRun visit, the migration's) that one serves.
class ReadTransaction {
 public:
  explicit ReadTransaction(Connection& db);
  ~ReadTransaction();
  ReadTransaction(const ReadTransaction&) = delete;
  ReadTransaction& operator=(const ReadTransaction&) = delete;

 private:
  Connection& db_;
  bool own_;
};

}  // namespace results::sqlite
