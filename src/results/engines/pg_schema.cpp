#include "results/engines/pg_schema.h"

#include <vector>

namespace results::pg {
namespace {

// Step N takes a store from version N-1 to N; never edited once released.
// Insert-only: a run's start and its end are rows of their own tables, so
// recording a run never updates a row, and the writer needs no SELECT or
// UPDATE. The view runs joins them into the columns every engine shows.
// Keys are the run's UUID (made by the program), never a sequence.
const std::vector<const char*>& migrationSteps() {
  static const std::vector<const char*> steps = {
      R"sql(
CREATE SCHEMA IF NOT EXISTS tst;
CREATE TABLE tst.run_starts (
  run_id text PRIMARY KEY CHECK (length(run_id) = 36),
  started_at text NOT NULL,
  started_cs bigint NOT NULL,
  respondent text,
  login text NOT NULL,
  host text NOT NULL,
  terminal text,
  program_version text NOT NULL,
  library_path text NOT NULL,
  library_sha256 text NOT NULL,
  test_number integer NOT NULL,
  test_title text NOT NULL,
  randomised integer NOT NULL CHECK (randomised IN (0, 1)),
  random_count integer NOT NULL,
  time_limit_s integer NOT NULL
);
CREATE TABLE tst.run_ends (
  run_id text PRIMARY KEY REFERENCES tst.run_starts (run_id),
  ended_at text NOT NULL,
  ending text NOT NULL CHECK (ending IN ('end', 'time_limit', 'interrupted'))
);
CREATE TABLE tst.answers (
  run_id text NOT NULL REFERENCES tst.run_starts (run_id),
  seq integer NOT NULL,
  question integer NOT NULL,
  answer integer NOT NULL,
  label text NOT NULL,
  elapsed_cs bigint NOT NULL,
  scored integer NOT NULL CHECK (scored IN (0, 1)),
  PRIMARY KEY (run_id, seq)
);
CREATE TABLE tst.totals (
  run_id text NOT NULL REFERENCES tst.run_ends (run_id),
  scale integer NOT NULL CHECK (scale BETWEEN 1 AND 5),
  name text NOT NULL,
  total integer NOT NULL,
  PRIMARY KEY (run_id, scale)
);
CREATE TABLE tst.ranges (
  run_id text NOT NULL REFERENCES tst.run_ends (run_id),
  scale integer NOT NULL CHECK (scale BETWEEN 1 AND 5),
  "range" integer NOT NULL,
  low integer NOT NULL,
  high integer NOT NULL,
  text text NOT NULL,
  PRIMARY KEY (run_id, scale, "range")
);
CREATE TABLE tst.result_lines (
  run_id text NOT NULL REFERENCES tst.run_ends (run_id),
  line integer NOT NULL,
  text text NOT NULL,
  PRIMARY KEY (run_id, line)
);
CREATE INDEX runs_by_start ON tst.run_starts (started_cs);
CREATE INDEX runs_by_test ON tst.run_starts (test_title);
CREATE INDEX runs_by_respondent ON tst.run_starts (respondent);
CREATE INDEX runs_by_login ON tst.run_starts (login);
CREATE VIEW tst.runs AS
SELECT s.run_id, s.started_at, e.ended_at, e.ending, s.respondent, s.login, s.host, s.terminal,
  s.program_version, s.library_path, s.library_sha256, s.test_number, s.test_title, s.randomised,
  s.random_count, s.time_limit_s
FROM tst.run_starts s LEFT JOIN tst.run_ends e ON e.run_id = s.run_id;
CREATE VIEW tst.run_summary AS
SELECT r.*,
  (SELECT total FROM tst.totals t WHERE t.run_id = r.run_id AND t.scale = 1) AS total_1,
  (SELECT total FROM tst.totals t WHERE t.run_id = r.run_id AND t.scale = 2) AS total_2,
  (SELECT total FROM tst.totals t WHERE t.run_id = r.run_id AND t.scale = 3) AS total_3,
  (SELECT total FROM tst.totals t WHERE t.run_id = r.run_id AND t.scale = 4) AS total_4,
  (SELECT total FROM tst.totals t WHERE t.run_id = r.run_id AND t.scale = 5) AS total_5
FROM tst.runs r;
)sql",
      // 2: --once for a writer that may not read: whether a login completed
      // a test, and nothing more, through a function that runs with its
      // owner's rights. Only the roles init names may call it.
      R"sql(
CREATE FUNCTION tst.has_completed_run(sha256 text, number integer, who text, respondent_given boolean,
                                      respondent_name text)
RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT EXISTS (
    SELECT 1 FROM tst.run_starts s JOIN tst.run_ends e ON e.run_id = s.run_id
    WHERE s.library_sha256 = sha256 AND s.test_number = number AND s.login = who
      AND e.ending IN ('end', 'time_limit')
      AND (NOT respondent_given OR s.respondent IS NOT DISTINCT FROM respondent_name))
$$;
REVOKE ALL ON FUNCTION tst.has_completed_run(text, integer, text, boolean, text) FROM PUBLIC;
)sql",
      // 3: --once as one step, for a writer that may only insert: the check
      // and the start row in one call, under a lock on the attempt (test and
      // login), so a second session waits for the first one's row and sees
      // it. And the teacher's retakes, which name a run and never delete one.
      R"sql(
CREATE TABLE tst.retakes (
  run_id text NOT NULL REFERENCES tst.run_starts (run_id),
  granted_at text NOT NULL,
  granted_cs bigint NOT NULL,
  granted_by text NOT NULL,
  PRIMARY KEY (run_id, granted_at)
);
CREATE INDEX runs_by_attempt ON tst.run_starts (login, library_sha256, test_number);
CREATE FUNCTION tst.begin_run_once(a_run_id text, a_started_at text, a_started_cs bigint, a_respondent text,
                                   a_login text, a_host text, a_terminal text, a_program_version text,
                                   a_library_path text, a_library_sha256 text, a_test_number integer,
                                   a_test_title text, a_randomised integer, a_random_count integer,
                                   a_time_limit_s integer, a_respondent_given boolean, a_unfinished_cs bigint)
RETURNS boolean LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  PERFORM pg_advisory_xact_lock(hashtextextended(a_library_sha256 || '/' || a_test_number || '/' || a_login, 0));
  IF EXISTS (
    SELECT 1 FROM tst.run_starts s LEFT JOIN tst.run_ends e ON e.run_id = s.run_id
    WHERE s.login = a_login AND s.library_sha256 = a_library_sha256 AND s.test_number = a_test_number
      AND (NOT a_respondent_given OR s.respondent IS NOT DISTINCT FROM a_respondent)
      AND (e.ending IN ('end', 'time_limit')
           OR (e.run_id IS NULL AND s.started_cs + coalesce(
                 (SELECT max(a.elapsed_cs) FROM tst.answers a WHERE a.run_id = s.run_id), 0)
               > a_started_cs - a_unfinished_cs))
      AND NOT EXISTS (
        SELECT 1 FROM tst.retakes k JOIN tst.run_starts g ON g.run_id = k.run_id
        WHERE g.login = s.login AND g.library_sha256 = s.library_sha256 AND g.test_number = s.test_number
          AND g.respondent IS NOT DISTINCT FROM s.respondent AND k.granted_cs > s.started_cs)) THEN
    RETURN false;
  END IF;
  INSERT INTO tst.run_starts (run_id, started_at, started_cs, respondent, login, host, terminal, program_version,
                              library_path, library_sha256, test_number, test_title, randomised, random_count,
                              time_limit_s)
  VALUES (a_run_id, a_started_at, a_started_cs, a_respondent, a_login, a_host, a_terminal, a_program_version,
          a_library_path, a_library_sha256, a_test_number, a_test_title, a_randomised, a_random_count,
          a_time_limit_s);
  RETURN true;
END
$$;
REVOKE ALL ON FUNCTION tst.begin_run_once(text, text, bigint, text, text, text, text, text, text, text, integer,
                                          text, integer, integer, integer, boolean, bigint) FROM PUBLIC;
)sql",
      // 4: for readers that follow a store live (tstres watch): each row
      // keeps the id of the transaction that wrote it, so the rows written
      // since a reader's last snapshot are index ranges. The writer sets
      // nothing (a default); rows from before the step have none.
      R"sql(
ALTER TABLE tst.run_starts ADD COLUMN changed_xid xid8;
ALTER TABLE tst.run_starts ALTER COLUMN changed_xid SET DEFAULT pg_current_xact_id();
ALTER TABLE tst.answers ADD COLUMN changed_xid xid8;
ALTER TABLE tst.answers ALTER COLUMN changed_xid SET DEFAULT pg_current_xact_id();
ALTER TABLE tst.run_ends ADD COLUMN changed_xid xid8;
ALTER TABLE tst.run_ends ALTER COLUMN changed_xid SET DEFAULT pg_current_xact_id();
CREATE INDEX run_starts_by_change ON tst.run_starts (changed_xid);
CREATE INDEX answers_by_change ON tst.answers (changed_xid);
CREATE INDEX run_ends_by_change ON tst.run_ends (changed_xid);
)sql",
      // 5: who recorded each row is the server's word: the session's own
      // role (session_user), stamped by a trigger the writer cannot pass by
      // (whatever it sends in the column is replaced). A run's later rows are
      // taken only from the role that recorded its start, and --once counts
      // only the caller's own runs. Rows from before the step name no role.
      R"sql(
ALTER TABLE tst.run_starts ADD COLUMN recorded_by text;
ALTER TABLE tst.answers ADD COLUMN recorded_by text;
ALTER TABLE tst.run_ends ADD COLUMN recorded_by text;
ALTER TABLE tst.totals ADD COLUMN recorded_by text;
ALTER TABLE tst.ranges ADD COLUMN recorded_by text;
ALTER TABLE tst.result_lines ADD COLUMN recorded_by text;
CREATE FUNCTION tst.stamp_start() RETURNS trigger LANGUAGE plpgsql
SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  NEW.recorded_by := session_user::text;
  RETURN NEW;
END
$$;
CREATE FUNCTION tst.stamp_part() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER
SET search_path = pg_catalog, pg_temp AS $$
DECLARE
  starter text;
BEGIN
  NEW.recorded_by := session_user::text;
  SELECT s.recorded_by INTO starter FROM tst.run_starts s WHERE s.run_id = NEW.run_id;
  IF starter IS NOT NULL AND starter <> session_user::text THEN
    RAISE EXCEPTION 'run % was recorded by another role', NEW.run_id USING ERRCODE = '23T01';
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION tst.stamp_start() FROM PUBLIC;
REVOKE ALL ON FUNCTION tst.stamp_part() FROM PUBLIC;
CREATE TRIGGER stamp BEFORE INSERT ON tst.run_starts FOR EACH ROW EXECUTE FUNCTION tst.stamp_start();
CREATE TRIGGER stamp BEFORE INSERT ON tst.answers FOR EACH ROW EXECUTE FUNCTION tst.stamp_part();
CREATE TRIGGER stamp BEFORE INSERT ON tst.run_ends FOR EACH ROW EXECUTE FUNCTION tst.stamp_part();
CREATE TRIGGER stamp BEFORE INSERT ON tst.totals FOR EACH ROW EXECUTE FUNCTION tst.stamp_part();
CREATE TRIGGER stamp BEFORE INSERT ON tst.ranges FOR EACH ROW EXECUTE FUNCTION tst.stamp_part();
CREATE TRIGGER stamp BEFORE INSERT ON tst.result_lines FOR EACH ROW EXECUTE FUNCTION tst.stamp_part();
CREATE OR REPLACE VIEW tst.runs AS
SELECT s.run_id, s.started_at, e.ended_at, e.ending, s.respondent, s.login, s.host, s.terminal,
  s.program_version, s.library_path, s.library_sha256, s.test_number, s.test_title, s.randomised,
  s.random_count, s.time_limit_s, s.recorded_by
FROM tst.run_starts s LEFT JOIN tst.run_ends e ON e.run_id = s.run_id;
CREATE OR REPLACE FUNCTION tst.has_completed_run(sha256 text, number integer, who text, respondent_given boolean,
                                                 respondent_name text)
RETURNS boolean LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
  SELECT EXISTS (
    SELECT 1 FROM tst.run_starts s JOIN tst.run_ends e ON e.run_id = s.run_id
    WHERE s.library_sha256 = sha256 AND s.test_number = number AND s.login = who
      AND (s.recorded_by IS NULL OR s.recorded_by = session_user::text)
      AND e.ending IN ('end', 'time_limit')
      AND (NOT respondent_given OR s.respondent IS NOT DISTINCT FROM respondent_name))
$$;
CREATE OR REPLACE FUNCTION tst.begin_run_once(a_run_id text, a_started_at text, a_started_cs bigint, a_respondent text,
                                   a_login text, a_host text, a_terminal text, a_program_version text,
                                   a_library_path text, a_library_sha256 text, a_test_number integer,
                                   a_test_title text, a_randomised integer, a_random_count integer,
                                   a_time_limit_s integer, a_respondent_given boolean, a_unfinished_cs bigint)
RETURNS boolean LANGUAGE plpgsql VOLATILE SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
  PERFORM pg_advisory_xact_lock(hashtextextended(a_library_sha256 || '/' || a_test_number || '/' || a_login, 0));
  IF EXISTS (
    SELECT 1 FROM tst.run_starts s LEFT JOIN tst.run_ends e ON e.run_id = s.run_id
    WHERE s.login = a_login AND s.library_sha256 = a_library_sha256 AND s.test_number = a_test_number
      AND (s.recorded_by IS NULL OR s.recorded_by = session_user::text)
      AND (NOT a_respondent_given OR s.respondent IS NOT DISTINCT FROM a_respondent)
      AND (e.ending IN ('end', 'time_limit')
           OR (e.run_id IS NULL AND s.started_cs + coalesce(
                 (SELECT max(a.elapsed_cs) FROM tst.answers a WHERE a.run_id = s.run_id), 0)
               > a_started_cs - a_unfinished_cs))
      AND NOT EXISTS (
        SELECT 1 FROM tst.retakes k JOIN tst.run_starts g ON g.run_id = k.run_id
        WHERE g.login = s.login AND g.library_sha256 = s.library_sha256 AND g.test_number = s.test_number
          AND g.respondent IS NOT DISTINCT FROM s.respondent AND k.granted_cs > s.started_cs)) THEN
    RETURN false;
  END IF;
  INSERT INTO tst.run_starts (run_id, started_at, started_cs, respondent, login, host, terminal, program_version,
                              library_path, library_sha256, test_number, test_title, randomised, random_count,
                              time_limit_s)
  VALUES (a_run_id, a_started_at, a_started_cs, a_respondent, a_login, a_host, a_terminal, a_program_version,
          a_library_path, a_library_sha256, a_test_number, a_test_title, a_randomised, a_random_count,
          a_time_limit_s);
  RETURN true;
END
$$;
)sql",
  };
  return steps;
}

// The version is what tst.schema_version() returns: any role may call it,
// so the writer learns the version without reading a table.
void setVersion(Connection& db, int version) {
  db.exec("CREATE OR REPLACE FUNCTION tst.schema_version() RETURNS integer LANGUAGE sql IMMUTABLE AS 'SELECT " +
          std::to_string(version) + "'");
  db.exec("COMMENT ON SCHEMA tst IS 'tst results store'");
}

// 0 when there is no store in the database.
int readVersion(Connection& db) {
  const Result r = db.exec(
      "SELECT pg_catalog.count(*) FROM pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace "
      "WHERE n.nspname = 'tst' AND p.proname = 'schema_version'");
  if (r.integer(0, 0) == 0) {
    const Result s = db.exec("SELECT pg_catalog.count(*) FROM pg_catalog.pg_namespace WHERE nspname = 'tst'");
    if (s.integer(0, 0) != 0) throw StoreError("схема tst не является базой результатов");
    return 0;
  }
  return static_cast<int>(db.exec("SELECT tst.schema_version()").integer(0, 0));
}

void refuseNewer(int version) {
  if (version > latestSchemaVersion())
    throw StoreError("база более новой версии (схема " + std::to_string(version) + ")");
}

// An owner's session resolves names in the system catalog alone: an object
// a writer planted in a schema it may create in (public, before PostgreSQL
// 15) is never what the owner's statements call.
void pinSearchPath(Connection& db) {
  db.exec("SELECT pg_catalog.set_config('search_path', 'pg_catalog, pg_temp', true)");
}

void migrate(Connection& db) {
  Transaction tx(db);
  pinSearchPath(db);
  // One migration at a time, whoever else opens the store meanwhile.
  db.exec("SELECT pg_catalog.pg_advisory_xact_lock(7372811::pg_catalog.int8)");
  const int version = readVersion(db);
  refuseNewer(version);
  const auto& steps = migrationSteps();
  for (int v = version; v < latestSchemaVersion(); ++v) db.script(steps[static_cast<std::size_t>(v)]);
  if (version != latestSchemaVersion()) setVersion(db, latestSchemaVersion());
  tx.commit();
}

// Names of every kind in any language: the store's text is UTF-8, and a
// database in another encoding refuses what it cannot represent, run by run.
void requireUtf8(Connection& db) {
  const Result r = db.exec(
      "SELECT pg_catalog.pg_encoding_to_char(encoding) FROM pg_catalog.pg_database "
      "WHERE datname = pg_catalog.current_database()");
  const std::string encoding = r.rows() == 1 ? r.text(0, 0) : "";
  if (encoding != "UTF8")
    throw StoreError("база в кодировке " + encoding +
                     ", а не UTF8: в ней не сохранить любые имена (создайте базу с ENCODING 'UTF8')");
}

void createRole(Connection& db, const std::string& role) {
  // Roles belong to the whole cluster: an existing one is reused.
  if (db.exec("SELECT pg_catalog.count(*) FROM pg_catalog.pg_roles WHERE rolname = $1", {role}).integer(0, 0) != 0)
    return;
  try {
    db.exec("CREATE ROLE " + quoteIdentifier(db, role) + " NOLOGIN");
  } catch (const PgError& e) {
    if (e.sqlstate() == "42501") throw StoreError("нет права создавать роли (CREATEROLE); ничего не изменено");
    throw;
  }
}

}  // namespace

int latestSchemaVersion() { return static_cast<int>(migrationSteps().size()); }

int prepareSchema(Connection& db, OpenMode mode) {
  int version = 0;
  try {
    version = readVersion(db);
  } catch (const PgError& e) {
    if (e.sqlstate() == "42501") throw StoreError("нет прав на схему tst");
    throw;
  }
  refuseNewer(version);
  if (version == latestSchemaVersion()) return version;
  if (mode == OpenMode::ReadOnly) {
    if (version == 0) throw StoreError("на сервере нет базы результатов");
    // An older store is read as it is: a reader may not bring it up to
    // date, and what it lacks the reading does without.
    return version;
  }
  try {
    migrate(db);
  } catch (const PgError& e) {
    if (e.sqlstate() == "42501") throw StoreError("нет базы результатов (её создаёт tstres init)");
    throw;
  }
  return latestSchemaVersion();
}

void initialise(Connection& db, const Roles& roles) {
  // One transaction: the schema, the roles and the grants, or nothing.
  Transaction tx(db);
  pinSearchPath(db);
  requireUtf8(db);
  migrate(db);
  for (const std::string* role : {&roles.writer, &roles.reader}) createRole(db, *role);
  const std::string writer = quoteIdentifier(db, roles.writer);
  const std::string reader = quoteIdentifier(db, roles.reader);
  db.exec("GRANT USAGE ON SCHEMA tst TO " + writer + ", " + reader);
  // Whatever either had before: the writer inserts, the reader reads.
  db.exec("REVOKE ALL ON ALL TABLES IN SCHEMA tst FROM " + writer + ", " + reader);
  db.exec("GRANT INSERT ON tst.run_starts, tst.run_ends, tst.answers, tst.totals, tst.ranges, tst.result_lines TO " +
          writer);
  db.exec("GRANT SELECT ON ALL TABLES IN SCHEMA tst TO " + reader);
  db.exec("GRANT EXECUTE ON FUNCTION tst.has_completed_run(text, integer, text, boolean, text) TO " + writer + ", " +
          reader);
  db.exec("GRANT EXECUTE ON FUNCTION tst.begin_run_once(text, text, bigint, text, text, text, text, text, text, text, "
          "integer, text, integer, integer, integer, boolean, bigint) TO " + writer);
  tx.commit();
}

}  // namespace results::pg
