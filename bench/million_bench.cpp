// tstres over a store of a million runs, on both engines: list, each
// filter, export in each format, report and merge, each timed beside the
// engine's own dump of the same rows in the same run (`sqlite3 -csv`,
// `psql \copy`), with the peak memory of each command.
//
//   million_bench TSTRES DIR [RUNS] [PG_TARGET]
//
// DIR keeps the SQLite store between runs (made once, in one transaction,
// by SQL: about a minute); PG_TARGET (a libpq keyword string) names a
// database where the server's store is made the same way. RUNS defaults to
// 1,000,000. bench/million runs it under scripts/with-postgres.
//
// Memory is the peak of the command's anonymous resident memory (RssAnon,
// sampled every 5 ms): the reader maps the store file, and its mapped pages
// are the page cache's, not the command's.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "results/store.h"

namespace {

using Clock = std::chrono::steady_clock;

// One command's figures. run() fills in all three fields. peakAnonKb is in the kilobytes /proc
// reports and stays 0 for a command that ends before a sample catches it.
struct Measure {
  double seconds = 0;
  long peakAnonKb = 0;
  int status = -1;
};

// Gives 0 when the status file can't be read or has no RssAnon line, as for a process that has
// ended but is not yet reaped. run() keeps a maximum, so such a sample changes nothing.
long rssAnonKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("RssAnon:")) return std::atol(line.c_str() + 8);
  return 0;
}

// Runs argv with stdout to /dev/null (or to `out`), times it and samples its memory.
Measure run(const std::vector<std::string>& argv, const std::string& out = "/dev/null") {
  // Taken before the fork, so the time includes starting the process, for the baselines as for
  // tstres.
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  // The child leaves through _exit, not exit: it holds a copy of the parent's stdio buffer, and
  // flushing that would print pending table rows twice.
  if (pid == 0) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd, 1);
    // execvp wants a null-terminated array of char*. The pointers lead into argv's own strings,
    // which must stay unchanged until the exec.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  Measure m;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child runs, so one loop both waits and samples. The
  // end is noticed at the next wake, so a time can come out about 5 ms long, and a peak that falls
  // between two samples is not seen.
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    m.peakAnonKb = std::max(m.peakAnonKb, rssAnonKb(pid));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  m.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // A death by signal is told as a shell tells it: signal 9 gives 137. A program that could not be
  // executed gives the child's 127.
  m.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return m;
}

// True just for exit status 0; a failed command and a shell that could not be started both give
// false.
bool shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// Makes one shell word of any text. A quote inside closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'. The fills depend on this, as their SQL is full of single
// quotes.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (const char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The start of run i: one run every 37 s from 2026-12-25 09:05:03 +03:00.
constexpr long long baseEpoch = 1798178703;
std::string isoOfRun(long long i) {
  // The three hours are added before gmtime_r, so the UTC fields read as +03:00 local time
  // whatever the machine's zone. Run 0 gives 09:05:03, run 1 gives 09:05:40.
  const std::time_t t = static_cast<std::time_t>(baseEpoch + i * 37 + 3 * 3600);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char text[40];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S+03:00", &tm);
  return text;
}

// The same runs on both engines: ten answers each; every 50th run never
// ended, every 20th interrupted (no totals); the others five totals, a
// range and three result lines.
// The store's triggers (the change count) are set aside for the fill, and
// each run given its count at once.
std::string sqliteFill(long long runs, const std::string& triggers) {
  const std::string n = std::to_string(runs);
  return "PRAGMA journal_mode = WAL; PRAGMA synchronous = OFF; BEGIN;"
         "DROP TRIGGER IF EXISTS runs_changed_at_start; DROP TRIGGER IF EXISTS runs_changed_at_answer;"
         "DROP TRIGGER IF EXISTS runs_changed_at_end;"
         "CREATE TEMP TABLE ids AS WITH RECURSIVE k(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM k WHERE i + 1 < " + n +
         ") SELECT i, printf('%08x-0000-4000-8000-%012x', i, i) AS id, " +
         std::to_string(baseEpoch) + " + i * 37 AS t FROM k;"
         "INSERT INTO runs (run_id, started_at, ended_at, ending, respondent, login, host, terminal, program_version,"
         " library_path, library_sha256, test_number, test_title, randomised, random_count, time_limit_s, changed)"
         " SELECT id, strftime('%Y-%m-%dT%H:%M:%S', t + 10800, 'unixepoch') || '.00+03:00',"
         " CASE WHEN i % 50 = 49 THEN NULL ELSE strftime('%Y-%m-%dT%H:%M:%S', t + 10920, 'unixepoch') || '.00+03:00' END,"
         " CASE WHEN i % 50 = 49 THEN NULL WHEN i % 20 = 19 THEN 'interrupted' ELSE 'end' END,"
         " 'Студент ' || (i % 5000), 'student' || (i % 250), 'class1', '/dev/pts/' || (i % 25), '1.0',"
         " '/srv/tst/tst.bib', '" + std::string(64, 'c') + "', 1 + i % 12, 'Тест ' || (1 + i % 12), 0, 0, 900, i + 1 FROM ids;"
         "INSERT INTO answers SELECT id, s, s, 1 + (s + i) % 4, 'Ответ', s * 1234, 1 FROM ids,"
         " (WITH RECURSIVE q(s) AS (SELECT 1 UNION ALL SELECT s + 1 FROM q WHERE s < 10) SELECT s FROM q);"
         "INSERT INTO totals SELECT id, s, 'Шкала ' || s, (i + s) % 60 FROM ids,"
         " (WITH RECURSIVE q(s) AS (SELECT 1 UNION ALL SELECT s + 1 FROM q WHERE s < 5) SELECT s FROM q)"
         " WHERE i % 50 != 49 AND i % 20 != 19;"
         "INSERT INTO ranges SELECT id, 1, 2, 10, 40, 'Средний уровень' FROM ids WHERE i % 50 != 49 AND i % 20 != 19;"
         "INSERT INTO result_lines SELECT id, s, '  Строка результата ' || s FROM ids,"
         " (SELECT 1 AS s UNION ALL SELECT 2 UNION ALL SELECT 3) WHERE i % 50 != 49 AND i % 20 != 19;"
         + triggers + "COMMIT;";
}

std::string pgFill(long long runs) {
  // generate_series includes its upper bound, so runs - 1 gives the same numbers 0 to runs - 1 as
  // the SQLite fill.
  const std::string n = std::to_string(runs - 1);
  // A subquery with the columns i, id and t that each INSERT below reads from; the id is spelled
  // as SQLite's printf spells it.
  const std::string ids = "(SELECT i, lpad(to_hex(i), 8, '0') || '-0000-4000-8000-' || lpad(to_hex(i), 12, '0') AS id, " +
                          std::to_string(baseEpoch) + "::bigint + i * 37 AS t FROM generate_series(0, " + n + ") i) r";
  const std::string ended = " WHERE i % 50 != 49 AND i % 20 != 19";
  // AT TIME ZONE 'UTC' keeps the server's session zone out of the text. The callers add 10800 s to
  // match the +03:00 suffix, as in the SQLite fill.
  const std::string iso = "to_char(to_timestamp(%s) AT TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS') || '.00+03:00'";
  const auto at = [&](const std::string& seconds) {
    std::string s = iso;
    s.replace(s.find("%s"), 2, seconds);
    return s;
  };
  // The replica role keeps ordinary triggers from firing during the fill. t * 100 is the start in
  // hundredths of a second, the unit filters() compares with. A run without an end gets no
  // run_ends row at all, where SQLite has NULLs. ANALYZE gives the planner statistics of the new
  // rows before anything is timed.
  return "SET session_replication_role = replica; BEGIN;"
         "INSERT INTO tst.run_starts SELECT id, " + at("t + 10800") + ", t * 100, 'Студент ' || (i % 5000),"
         " 'student' || (i % 250), 'class1', '/dev/pts/' || (i % 25), '1.0', '/srv/tst/tst.bib', '" +
         std::string(64, 'c') + "', 1 + i % 12, 'Тест ' || (1 + i % 12), 0, 0, 900 FROM " + ids + ";"
         "INSERT INTO tst.run_ends SELECT id, " + at("t + 10920") +
         ", CASE WHEN i % 20 = 19 THEN 'interrupted' ELSE 'end' END FROM " + ids + " WHERE i % 50 != 49;"
         "INSERT INTO tst.answers SELECT id, s, s, 1 + (s + i) % 4, 'Ответ', s * 1234, 1 FROM " + ids +
         ", generate_series(1, 10) s;"
         "INSERT INTO tst.totals SELECT id, s, 'Шкала ' || s, (i + s) % 60 FROM " + ids + ", generate_series(1, 5) s" +
         ended + ";"
         "INSERT INTO tst.ranges SELECT id, 1, 2, 10, 40, 'Средний уровень' FROM " + ids + ended + ";"
         "INSERT INTO tst.result_lines SELECT id, s, '  Строка результата ' || s FROM " + ids +
         ", generate_series(1, 3) s" + ended + ";"
         "COMMIT; ANALYZE;";
}

// A filter as tstres takes it and as each engine's SQL says it.
struct Filter {
  // Also the row's label and the key of its peak memory: benchEngine looks up "all" and "--until"
  // by these names.
  std::string name;
  std::vector<std::string> args;
  // Conditions set into the queries of baseline(); the server's use its aliases s (run_starts) and
  // e (run_ends).
  std::string sqliteWhere, pgWhere;
};

std::vector<Filter> filters(long long runs) {
  // With 1,000,000 runs a tenth is 100,000: --until stops before run 100,000 and --since begins at
  // run 900,000, so each picks 100,000 runs.
  const long long tenth = runs / 10;
  const std::string until = isoOfRun(tenth), since = isoOfRun(runs - tenth);
  // The same two moments in hundredths of a second, for the server's started_cs column.
  const std::string untilCs = std::to_string((baseEpoch + tenth * 37) * 100);
  const std::string sinceCs = std::to_string((baseEpoch + (runs - tenth) * 37) * 100);
  // "all" must stay first, as benchEngine takes fs[0] for the full dump. In a million runs,
  // Студент 7 has 200 and student7 has 4,000; Тест 3 is every twelfth run.
  return {
      {"all", {}, "1", "true"},
      {"--test", {"--test", "Тест 3"}, "test_title = 'Тест 3'", "s.test_title = 'Тест 3'"},
      {"--respondent", {"--respondent", "Студент 7"}, "respondent = 'Студент 7'", "s.respondent = 'Студент 7'"},
      {"--login", {"--login", "student7"}, "login = 'student7'", "s.login = 'student7'"},
      {"--since", {"--since", since}, "julianday(started_at) >= julianday('" + since + "')", "s.started_cs >= " + sinceCs},
      {"--until", {"--until", until}, "julianday(started_at) < julianday('" + until + "')", "s.started_cs < " + untilCs},
      {"--incomplete", {"--incomplete"}, "ending IS NULL", "e.run_id IS NULL"},
  };
}

// The engine's own dump of the same rows: each run with its answers and totals.
std::vector<std::string> baseline(bool server, const std::string& store, const Filter& f) {
  if (!server) {
    // These words go to execvp without a shell, so the SQL needs no shell quoting.
    return {"sqlite3", "-csv", store,
            "SELECT r.*, (SELECT group_concat(a.question || ':' || a.answer, ' ') FROM answers a WHERE a.run_id = "
            "r.run_id), (SELECT group_concat(t.total) FROM totals t WHERE t.run_id = r.run_id) FROM runs r WHERE " +
                f.sqliteWhere + " ORDER BY julianday(r.started_at), r.run_id"};
  }
  // The LEFT JOIN keeps runs that have no run_ends row; the --incomplete condition finds them by
  // its NULLs.
  return {"psql", "-qX", "-d", store, "-c",
          "\\copy (SELECT s.*, e.ended_at, e.ending, (SELECT string_agg(a.question || ':' || a.answer, ' ' ORDER BY "
          "a.seq) FROM tst.answers a WHERE a.run_id = s.run_id), (SELECT string_agg(t.total::text, ',' ORDER BY "
          "t.scale) FROM tst.totals t WHERE t.run_id = s.run_id) FROM tst.run_starts s LEFT JOIN tst.run_ends e ON "
          "e.run_id = s.run_id WHERE " +
              f.pgWhere + " ORDER BY s.started_cs, s.run_id) TO STDOUT WITH CSV"};
}

// Set by mark() and never cleared, so one miss on either engine decides main's exit status.
bool anyMissed = false;

// The comparison uses the unrounded figure: 4.004 against a mark of 4 prints as 4.00 and is still
// MISSED.
std::string mark(double figure, double most) {
  char text[64];
  const bool held = figure <= most;
  anyMissed = anyMissed || !held;
  std::snprintf(text, sizeof text, "%.2f (mark %.2f: %s)", figure, most, held ? "held" : "MISSED");
  return text;
}

void row(const std::string& what, const Measure& m, const Measure& base, double most) {
  // A status above 1 is added after the last column, such as 127 for a program not found. The
  // temporary string behind c_str() lives until the printf call is done.
  std::printf("| %s | %.2f s | %.0f MB | %.2f s | %s |%s\n", what.c_str(), m.seconds, m.peakAnonKb / 1024.0,
              base.seconds, mark(m.seconds / base.seconds, most).c_str(),
              m.status > 1 ? (" status " + std::to_string(m.status)).c_str() : "");
}

void benchEngine(const std::string& tstres, const std::string& store, const std::string& scratch, bool server,
                 long long runs) {
  std::printf("\n%s, %lld runs\n\n| command | time | peak memory | baseline | ratio to it |\n|---|---|---|---|---|\n",
              server ? "PostgreSQL" : "SQLite", runs);
  const auto fs = filters(runs);
  // Kept for the comparison of memory at the end, which needs two of the list rows together.
  std::map<std::string, Measure> peaks;
  for (const Filter& f : fs) {
    std::vector<std::string> argv{tstres, "list", store};
    argv.insert(argv.end(), f.args.begin(), f.args.end());
    // The baseline runs right before the command it is compared with, so both meet the machine in
    // much the same state.
    const Measure base = run(baseline(server, store, f));
    const Measure m = run(argv);
    peaks["list " + f.name] = m;
    row("list " + f.name, m, base, f.name == "all" ? 4.0 : 6.0);
  }
  // A fresh full dump, shared as the baseline of the exports, the report and the merge.
  const Measure all = run(baseline(server, store, fs[0]));
  const Measure csv = run({tstres, "export", store, "--format", "csv"});
  row("export csv", csv, all, 4.0);
  row("export csv --excel", run({tstres, "export", store, "--format", "csv", "--excel"}), all, 4.0);
  const Measure jsonl = run({tstres, "export", store, "--format", "jsonl"});
  row("export jsonl", jsonl, all, 6.0);
  row("report", run({tstres, "report", store}), all, 8.0);
  const std::string dest = scratch + "/merged.db";
  // A file left by a stopped run would make this a merge into an existing store; remove() does not
  // mind a missing file.
  std::filesystem::remove(dest);
  const Measure merge = run({tstres, "merge", store, "-o", dest});
  std::filesystem::remove(dest);
  // SQLite's companion files in WAL mode, which can outlive a command that did not close the store
  // normally.
  std::filesystem::remove(dest + "-wal");
  std::filesystem::remove(dest + "-shm");
  row("merge into a new SQLite store", merge, all, 12.0);
  std::printf("\nmerge / export csv: %s\n", mark(merge.seconds / csv.seconds, 3.0).c_str());
  // The floor of 1 KB avoids a division by zero when no sample caught the CSV export.
  std::printf("peak memory, export jsonl / export csv: %s\n",
              mark(double(jsonl.peakAnonKb) / double(std::max(csv.peakAnonKb, 1L)), 1.5).c_str());
  // The full list has ten times the rows of --until, so a ratio near 1 means memory does not grow
  // with the number of rows.
  std::printf("peak memory, list of every run / list of a tenth (--until): %s\n",
              mark(double(peaks["list all"].peakAnonKb) / double(std::max(peaks["list --until"].peakAnonKb, 1L)),
                   1.25).c_str());
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: million_bench TSTRES DIR [RUNS] [PG_TARGET]\n");
    return 2;
  }
  const std::string tstres = argv[1], dir = argv[2];
  const long long runs = argc > 3 ? std::atoll(argv[3]) : 1000000;
  std::filesystem::create_directories(dir);
  // The number of runs is part of the name, so stores of different sizes stand side by side and
  // each is reused.
  const std::string db = dir + "/runs-" + std::to_string(runs) + ".db";
  if (!std::filesystem::exists(db)) {
    std::fprintf(stderr, "making %s\n", db.c_str());
    // Filled under another name and renamed at the end: a fill cut short leaves a .part file,
    // which the next start removes, and never a store that looks complete.
    const std::string part = db + ".part";
    std::filesystem::remove(part);
    // The schema as the program makes it, then the rows by SQL in one transaction.
    results::openStore(part, results::OpenMode::ReadWrite);
    const std::string triggers = part + ".triggers";
    // sqlite_master keeps each trigger's text without a closing semicolon, so one is added to let
    // the fill run them as a script. They must be read before the fill drops them.
    if (!shell("sqlite3 " + quoted(part) + " \"SELECT sql || ';' FROM sqlite_master WHERE type = 'trigger'\" > " +
               quoted(triggers)))
      return 2;
    std::ifstream saved(triggers);
    const std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    std::filesystem::remove(triggers);
    if (!shell("sqlite3 " + quoted(part) + " " + quoted(sqliteFill(runs, text)) + " >/dev/null")) return 2;
    std::filesystem::rename(part, db);
  }
  benchEngine(tstres, db, dir, false, runs);
  // PG_TARGET is the fourth argument, so RUNS must be given with it.
  if (argc > 4) {
    const std::string target = argv[4];
    std::fprintf(stderr, "making the server's store\n");
    // init comes first because the fill inserts into the tst tables. Unlike the SQLite file, the
    // server's store is filled at each start, with no check for an earlier one.
    if (!shell(quoted(tstres) + " init " + quoted(target) + " >/dev/null") ||
        !shell("psql -qX -v ON_ERROR_STOP=1 -d " + quoted(target) + " -c " + quoted(pgFill(runs)) + " >/dev/null"))
      return 2;
    benchEngine(tstres, target, dir, true, runs);
  }
  // 0 when the marks held, 1 when one was missed; 2 is kept for wrong usage and a store that could
  // not be made.
  return anyMissed ? 1 : 0;
}
