// A results store in a fresh directory, and a whole run to put in it.
#pragma once

#include <sqlite3.h>

#include <string>

#include "results/store.h"
#include "support/temp_directory.h"

namespace results_test {

// Supplies the data that the store tests share: a complete run, the same run only begun, a fresh
// directory with a database path, and a direct SQL read. Tests compare loaded runs with new calls
// of these builders, so the same id and start must give equal records. The values include quotes,
// semicolons, a line break, empty texts and a negative total, which a store has to bring back
// unchanged.
inline results::RunRecord sampleRun(const std::string& id, std::int64_t startCs = 179817870327) {
  results::RunRecord run;
  run.header = {id, {startCs, 180}, "Иванова Анна", "ivanova", "class-1", "/dev/pts/3", "1.0",
                "/srv/tests/tst.bib", std::string(64, 'a'), 2, "Тест \"Характер\", часть 1", true, 12, 600};
  run.answers = {{1, 4, 2, "Скорее да", 512, true}, {2, 1, 10, "", 1033, true}, {3, 7, 1, "Нет", 70100, false}};
  // 70200 hundredths are 702 s, or 11 min 42 s, so the default run that starts at 09:05:03.27 ends
  // at 09:16:45.27 local time.
  run.end = results::RunEnd{{startCs + 70200, 180},
                            results::Ending::TimeLimit,
                            {{1, "Экстраверсия", 12}, {2, "Нейротизм", -3}, {3, "", 0}, {4, "", 0}, {5, "Ложь", 2}},
                            {{1, 2, 10, 15, "Выраженная экстраверсия;\nобщителен"}, {5, 1, 0, 3, ""}},
                            {"  Экстраверсия:  12  ", "", "Строка, с \"кавычками\"; и ;"}};
  return run;
}

// The run as a server reads it back: stamped with the role that recorded it.
inline results::RunRecord recordedBy(results::RunRecord run, const std::string& role) {
  run.header.recordedBy = role;
  return run;
}

// The header alone of sampleRun, as a run that has just begun.
inline results::RunRecord begunRun(const std::string& id, std::int64_t startCs = 179817870327) {
  results::RunRecord run;
  run.header = sampleRun(id, startCs).header;
  return run;
}

struct StoreDir {
  // Declared before db, because members are initialised in this order and db asks it for a path.
  test_support::TempDirectory dir{"tstres"};
  std::string db = dir.path("r.db");
};

// One value read straight through SQLite, not through the store.
inline std::string sqlValue(const std::string& db, const std::string& sql) {
  sqlite3* handle = nullptr;
  // Stays in place if opening, preparing or stepping fails. A NULL value and an empty result have
  // marks of their own, so the three are not confused.
  std::string out = "<error>";
  if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(handle, sql.c_str(), -1, &st, nullptr) == SQLITE_OK) {
      const int rc = sqlite3_step(st);
      if (rc == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        // Copied into the string here, since SQLite's pointer is no longer valid once the
        // statement is finalized.
        out = text ? text : "<null>";
      } else if (rc == SQLITE_DONE) {
        out = "<none>";
      }
    }
    sqlite3_finalize(st);
  }
  sqlite3_close_v2(handle);
  return out;
}

}  // namespace results_test
