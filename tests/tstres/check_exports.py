#!/usr/bin/env python3
"""Reads the three exports of one store as a spreadsheet user's or a script's
tools would (Python's csv and json modules) and compares every run with what
the store was given. Prints each difference; exits 1 when there is one."""
import csv
import json
import sys

COLUMNS = ["run_id", "started_at", "ended_at", "ending", "duration_s", "respondent", "login", "host",
           "test_number", "test_title", "library_sha256", "total_1", "total_2", "total_3", "total_4",
           "total_5", "ranges", "answers", "recorded_by"]
JSON_FIELDS = ["run_id", "started_at", "ended_at", "ending", "duration_s", "respondent", "login", "host",
               "terminal", "program_version", "library_path", "library_sha256", "test_number", "test_title",
               "randomised", "random_count", "time_limit_s", "answers", "totals", "scale_names", "ranges",
               "result_lines", "recorded_by"]
TEXT_COLUMNS = ["respondent", "login", "host", "test_title"]

faults = []


def check(condition, what):
    if not condition:
        faults.append(what)


def csv_expectation(run):
    """The CSV row the documented columns give for one expected run."""
    row = {c: "" for c in COLUMNS}
    for c in ["run_id", "started_at", "respondent", "login", "host", "test_title", "library_sha256"]:
        row[c] = run[c]
    row["test_number"] = str(run["test_number"])
    if run["ended_at"] is not None:
        row["ended_at"] = run["ended_at"]
        row["ending"] = run["ending"]
        row["duration_s"] = run["duration_s"]
    for i, total in enumerate(run["totals"]):
        row["total_%d" % (i + 1)] = str(total)
    row["ranges"] = ";".join("%d:%d" % (r["scale"], r["range"]) for r in run["ranges"])
    row["answers"] = " ".join("%d:%d" % (a["question"], a["answer"]) for a in run["answers"])
    return row


def read_plain(path):
    with open(path, newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f, strict=True))
    check(rows and rows[0] == COLUMNS, "plain CSV header: %r" % (rows[:1],))
    for r in rows[1:]:
        check(len(r) == len(COLUMNS), "plain CSV row of %d fields: %r" % (len(r), r))
    return [dict(zip(COLUMNS, r)) for r in rows[1:]]


def read_excel(path):
    with open(path, "rb") as f:
        raw = f.read()
    check(raw.startswith(b"\xef\xbb\xbf"), "spreadsheet CSV does not start with the byte order mark")
    check(raw.endswith(b"\r\n"), "spreadsheet CSV does not end with CRLF")
    header_end = raw.find(b"\n")
    check(raw[header_end - 1:header_end + 1] == b"\r\n", "spreadsheet header line does not end with CRLF")
    with open(path, newline="", encoding="utf-8-sig") as f:
        rows = list(csv.reader(f, delimiter=";", strict=True))
    check(rows and rows[0] == COLUMNS, "spreadsheet CSV header: %r" % (rows[:1],))
    for r in rows[1:]:
        check(len(r) == len(COLUMNS), "spreadsheet CSV row of %d fields: %r" % (len(r), r))
    return [dict(zip(COLUMNS, r)) for r in rows[1:]]


def read_jsonl(path):
    runs = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            check(line.endswith("\n"), "JSON line %d is not ended" % number)
            runs.append(json.loads(line))
    return runs


def main(plain_path, excel_path, jsonl_path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        expected = json.load(f)
    plain = read_plain(plain_path)
    excel = read_excel(excel_path)
    lines = read_jsonl(jsonl_path)
    check(len(plain) == len(expected), "plain CSV has %d runs, not %d" % (len(plain), len(expected)))
    check(len(excel) == len(expected), "spreadsheet CSV has %d runs, not %d" % (len(excel), len(expected)))
    check(len(lines) == len(expected), "JSON Lines has %d runs, not %d" % (len(lines), len(expected)))
    for run, row, sheet, obj in zip(expected, plain, excel, lines):
        want = csv_expectation(run)
        check(row == want, "plain CSV row\n  %r\nis not\n  %r" % (row, want))
        sheet_want = dict(want)
        sheet_want["duration_s"] = want["duration_s"].replace(".", ",")
        for c in TEXT_COLUMNS:
            if want[c][:1] in ("=", "+", "-", "@"):
                sheet_want[c] = "'" + want[c]
        check(sheet == sheet_want, "spreadsheet CSV row\n  %r\nis not\n  %r" % (sheet, sheet_want))
        check(list(obj.keys()) == JSON_FIELDS, "JSON fields %r" % list(obj.keys()))
        for field in JSON_FIELDS:
            if field == "duration_s" and run[field] is not None:
                check(abs(obj[field] - float(run[field])) < 1e-9, "JSON duration_s %r" % obj[field])
            elif field in run:
                check(obj[field] == run[field], "JSON %s: %r is not %r" % (field, obj.get(field), run[field]))
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print("usage: check_exports.py PLAIN.csv EXCEL.csv RUNS.jsonl EXPECTED.json", file=sys.stderr)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
