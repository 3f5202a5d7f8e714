#!/usr/bin/env python3
"""tstres stats and norms against an independent computation.

Usage: check_stats.py STORE SOURCE LIBRARY STATS_JSON NORMS_JSON

The runs come from the SQLite store's tables, the points of each answer from
the test source (the subset the test writes: title, test, question, answer
with points, scale and next), and every figure is computed again here with
Python's statistics module and the textbook formulas, then compared with the
JSON. The JSON shapes are pinned key by key, in order.
"""
import hashlib
import json
import math
import shlex
import sqlite3
import statistics
import sys

STATS_TEST = ["library_sha256", "test_number", "title", "random_count", "runs", "scales", "questions", "flags",
              "library_note"]
STATS_SCALE = ["scale", "name", "n", "mean", "sd", "median", "min", "max", "skewness", "kurtosis", "alpha",
               "alpha_n", "sem", "alpha_note"]
STATS_QUESTION = ["question", "shown", "answers", "item_rest", "alpha_if_deleted", "text"]
STATS_ANSWER = ["answer", "label", "count", "share", "mean_total"]
FLAGS = ["unchosen_answers", "dominant_answers", "fast_runs"]
NORMS_TEST = ["library_sha256", "test_number", "random_count", "scales"]
NORMS_SCALE = ["scale", "n", "table"]
NORMS_ROW = ["total", "count", "percentile", "t", "stanine"]

failures = []


def fail(what):
    failures.append(what)


def same(what, got, want):
    if want is None or got is None:
        if got is not want:
            fail(f"{what}: {got!r}, expected {want!r}")
    elif isinstance(want, float) or isinstance(got, float):
        if not math.isclose(got, want, rel_tol=1e-9, abs_tol=1e-12):
            fail(f"{what}: {got!r}, expected {want!r}")
    elif got != want:
        fail(f"{what}: {got!r}, expected {want!r}")


def keys(what, obj, want):
    if list(obj.keys()) != want:
        fail(f"{what}: keys {list(obj.keys())}, expected {want}")


def read_source(path):
    """tests[number][question] = [(label, points, scale), ...]; texts by question."""
    tests, texts, questions = [], [], None
    for line in open(path, encoding="utf-8"):
        words = shlex.split(line)
        if not words:
            continue
        if words[0] == "title":
            questions, qtexts = {}, {}
            tests.append(questions)
            texts.append(qtexts)
        elif words[0] == "question":
            number = len(questions) + 1
            questions[number] = []
            qtexts[number] = words[-1]
        elif words[0] == "answer":
            points, scale = 0, 1
            for i, w in enumerate(words):
                if w == "points":
                    points = int(words[i + 1])
                if w == "scale":
                    scale = int(words[i + 1])
            questions[len(questions)].append((words[1], points, scale))
    return tests, texts


def item(key, question, answer, scale):
    label, points, s = key[question][answer - 1]
    return points if s == scale else 0


def skewness(x):
    n = len(x)
    m = statistics.fmean(x)
    m2 = sum((v - m) ** 2 for v in x) / n
    if n < 3 or m2 == 0:
        return None
    m3 = sum((v - m) ** 3 for v in x) / n
    return math.sqrt(n * (n - 1)) / (n - 2) * m3 / m2 ** 1.5


def kurtosis(x):
    n = len(x)
    m = statistics.fmean(x)
    m2 = sum((v - m) ** 2 for v in x) / n
    if n < 4 or m2 == 0:
        return None
    m4 = sum((v - m) ** 4 for v in x) / n
    return (n - 1) / ((n - 2) * (n - 3)) * ((n + 1) * m4 / m2 ** 2 - 3 * (n - 1))


def alpha(items):
    """items: one list of scores per question, over the same runs."""
    if not items or len(items[0]) < 3:
        return None
    variances = [statistics.variance(i) for i in items]
    if sum(1 for v in variances if v > 0) < 2:
        return None
    sums = [sum(col) for col in zip(*items)]
    if statistics.variance(sums) == 0:
        return None
    k = len(items)
    return k / (k - 1) * (1 - sum(variances) / statistics.variance(sums))


def correlation(x, y):
    if len(x) < 2 or statistics.pvariance(x) == 0 or statistics.pvariance(y) == 0:
        return None
    return statistics.correlation(x, y)


def stanine(p):
    return 1 + sum(1 for b in (4, 11, 23, 40, 60, 77, 89, 96) if p >= b)


def read_runs(store):
    db = sqlite3.connect(f"file:{store}?mode=ro", uri=True)
    runs = {}
    for rid, sha, number, randomised, count, ending in db.execute(
            "SELECT run_id, library_sha256, test_number, randomised, random_count, ending FROM runs"):
        runs[rid] = {"id": rid, "group": (sha, number, count if randomised else None), "ending": ending,
                     "answers": [], "totals": {}, "names": {}}
    for rid, seq, q, a, cs, scored in db.execute(
            "SELECT run_id, seq, question, answer, elapsed_cs, scored FROM answers ORDER BY run_id, seq"):
        runs[rid]["answers"].append((q, a, cs, scored))
    for rid, scale, name, total in db.execute("SELECT run_id, scale, name, total FROM totals"):
        runs[rid]["totals"][scale] = total
        runs[rid]["names"][scale] = name
    return list(runs.values())


def expected_group(runs, key, qtexts):
    done = [r for r in runs if r["totals"]]
    scales = sorted({s for r in done for s, name in r["names"].items() if name})
    asked = sorted({a[0] for r in done for a in r["answers"] if a[3]})
    whole = [r for r in done
             if sorted(a[0] for a in r["answers"] if a[3]) == asked]
    out = {"runs": len(runs), "scales": {}, "questions": {}, "alpha_n": len(whole)}
    for s in scales:
        x = [r["totals"][s] for r in done]
        sd = statistics.stdev(x) if len(x) > 1 else None
        a = alpha([[item(key, q, next(a[1] for a in r["answers"] if a[0] == q and a[3]), s) for r in whole]
                   for q in asked])
        mean = statistics.fmean(x)
        n = len(x)
        table = []
        for t in sorted(set(x)):
            below, equal = sum(1 for v in x if v < t), x.count(t)
            p = (below + equal / 2) / n * 100
            table.append({"total": t, "count": equal, "percentile": p,
                          "t": 50 + 10 * (t - mean) / sd if sd else None, "stanine": stanine(p)})
        out["scales"][s] = {"n": n, "mean": mean, "sd": sd, "median": float(statistics.median(x)),
                            "min": float(min(x)), "max": float(max(x)), "skewness": skewness(x),
                            "kurtosis": kurtosis(x), "alpha": a,
                            "sem": sd * math.sqrt(1 - a) if a is not None and sd is not None else None,
                            "table": table}
    for q in sorted(set(key) | {a[0] for r in done for a in r["answers"]}):
        given = [a[1] for r in done for a in r["answers"] if a[0] == q]
        once = [r for r in done if sum(1 for a in r["answers"] if a[0] == q and a[3]) == 1]
        figures = {"shown": sum(1 for r in done if any(a[0] == q for a in r["answers"])), "answers": {},
                   "item_rest": {}, "alpha_if_deleted": {}, "text": qtexts[q]}
        for answer in range(1, len(key[q]) + 1):
            chose = [r for r in done if any(a[0] == q and a[1] == answer for a in r["answers"])]
            figures["answers"][answer] = {
                "label": key[q][answer - 1][0], "count": given.count(answer),
                "share": given.count(answer) / len(given) if given else 0.0,
                "mean_total": {s: statistics.fmean([r["totals"][s] for r in chose]) if chose else None
                               for s in scales}}
        for s in scales:
            xi = [item(key, q, next(a[1] for a in r["answers"] if a[0] == q and a[3]), s) for r in once]
            rest = [r["totals"][s] - v for r, v in zip(once, xi)]
            figures["item_rest"][s] = correlation(xi, rest)
            if out["scales"][s]["alpha"] is None:
                figures["alpha_if_deleted"][s] = None
            else:
                figures["alpha_if_deleted"][s] = alpha(
                    [[item(key, p, next(a[1] for a in r["answers"] if a[0] == p and a[3]), s) for r in whole]
                     for p in asked if p != q])
        out["questions"][q] = figures
    fast = []
    for r in done:
        times, before = [], 0
        for a in r["answers"]:
            times.append(a[2] - before)
            before = a[2]
        if times and statistics.median(times) < 100:
            fast.append(r["id"])
    out["fast"] = sorted(fast)
    return out


def check_group(got, norms, want, where):
    keys(where, got, STATS_TEST)
    same(f"{where} runs", got["runs"], want["runs"])
    same(f"{where} scales", [s["scale"] for s in got["scales"]], list(want["scales"]))
    for s in got["scales"]:
        keys(f"{where} scale", s, STATS_SCALE)
        w = want["scales"][s["scale"]]
        for name in ("n", "mean", "sd", "median", "min", "max", "skewness", "kurtosis", "alpha", "sem"):
            same(f"{where} scale {s['scale']} {name}", s[name], w[name])
        same(f"{where} scale {s['scale']} alpha_n", s["alpha_n"], want["alpha_n"])
        if (s["alpha"] is None) == (s["alpha_note"] is None):
            fail(f"{where} scale {s['scale']}: a note exactly when there is no alpha: {s['alpha_note']!r}")
    same(f"{where} questions", [q["question"] for q in got["questions"]], list(want["questions"]))
    for q in got["questions"]:
        keys(f"{where} question", q, STATS_QUESTION)
        w = want["questions"][q["question"]]
        at = f"{where} question {q['question']}"
        same(f"{at} shown", q["shown"], w["shown"])
        same(f"{at} text", q["text"], w["text"])
        same(f"{at} answers", [a["answer"] for a in q["answers"]], list(w["answers"]))
        for a in q["answers"]:
            keys(f"{at} answer", a, STATS_ANSWER)
            wa = w["answers"][a["answer"]]
            for name in ("label", "count", "share"):
                same(f"{at} answer {a['answer']} {name}", a[name], wa[name])
            same(f"{at} answer {a['answer']} mean_total", list(a["mean_total"]), [str(s) for s in wa["mean_total"]])
            for s, v in wa["mean_total"].items():
                same(f"{at} answer {a['answer']} mean_total {s}", a["mean_total"][str(s)], v)
        for figure in ("item_rest", "alpha_if_deleted"):
            same(f"{at} {figure} scales", list(q[figure]), [str(s) for s in w[figure]])
            for s, v in w[figure].items():
                same(f"{at} {figure} {s}", q[figure][str(s)], v)
    keys(f"{where} flags", got["flags"], FLAGS)
    same(f"{where} fast_runs", sorted(got["flags"]["fast_runs"]), want["fast"])
    unchosen = [{"question": q, "answer": a} for q, f in want["questions"].items()
                for a, fa in f["answers"].items() if fa["count"] == 0]
    same(f"{where} unchosen_answers", got["flags"]["unchosen_answers"], unchosen)
    dominant = [(q, a) for q, f in want["questions"].items() for a, fa in f["answers"].items()
                if len(f["answers"]) >= 2 and fa["share"] >= 0.95]
    same(f"{where} dominant_answers", [(d["question"], d["answer"]) for d in got["flags"]["dominant_answers"]],
         dominant)
    keys(f"{where} norms", norms, NORMS_TEST)
    same(f"{where} norms scales", [s["scale"] for s in norms["scales"]], list(want["scales"]))
    for s in norms["scales"]:
        keys(f"{where} norms scale", s, NORMS_SCALE)
        w = want["scales"][s["scale"]]
        same(f"{where} norms {s['scale']} n", s["n"], w["n"])
        same(f"{where} norms {s['scale']} totals", [r["total"] for r in s["table"]], [r["total"] for r in w["table"]])
        for r, wr in zip(s["table"], w["table"]):
            keys(f"{where} norms row", r, NORMS_ROW)
            for name in NORMS_ROW:
                same(f"{where} norms {s['scale']} total {r['total']} {name}", r[name], wr[name])


def main():
    store, source, library, stats_path, norms_path = sys.argv[1:6]
    tests, texts = read_source(source)
    sha = hashlib.sha256(open(library, "rb").read()).hexdigest()
    stats = json.load(open(stats_path, encoding="utf-8"))
    norms = json.load(open(norms_path, encoding="utf-8"))
    keys("stats", stats, ["tests"])
    keys("norms", norms, ["tests"])
    runs = read_runs(store)
    groups = sorted({r["group"] for r in runs}, key=lambda g: (g[1], g[2] or 0))
    got = {(t["library_sha256"], t["test_number"], t["random_count"]): t for t in stats["tests"]}
    got_norms = {(t["library_sha256"], t["test_number"], t["random_count"]): t for t in norms["tests"]}
    same("groups", sorted(got, key=lambda g: (g[1], g[2] or 0)), groups)
    same("norm groups", sorted(got_norms, key=lambda g: (g[1], g[2] or 0)), groups)
    for g in groups:
        if g not in got or g not in got_norms:
            continue
        if g[0] != sha:
            fail(f"group {g}: not the library's digest {sha}")
        want = expected_group([r for r in runs if r["group"] == g], tests[g[1] - 1], texts[g[1] - 1])
        check_group(got[g], got_norms[g], want, f"test {g[1]} random {g[2]}")
        same(f"test {g[1]} title", got[g]["title"], ["Линейный", "Ветвление", "Случайный"][g[1] - 1])
        same(f"test {g[1]} library_note", got[g]["library_note"], None)
    # What the fixture is for: alpha where every run answered every question,
    # none (with its note) for the branching test, random runs a group apart.
    linear = got.get((sha, 1, None))
    branching = got.get((sha, 2, None))
    if not linear or any(s["alpha"] is None for s in linear["scales"]):
        fail("the linear test has an alpha on both scales")
    if not branching or branching["scales"][0]["alpha"] is not None:
        fail("the branching test has no alpha")
    if (sha, 3, 3) not in got or (sha, 3, None) not in got:
        fail("the random runs of test 3 are a group apart from its whole runs")
    for f in failures:
        print(f)
    print(f"{len(failures)} differences over {len(groups)} groups")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
