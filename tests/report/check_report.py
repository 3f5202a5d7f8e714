#!/usr/bin/env python3
"""The report of a known store, opened in headless Chromium.

Makes a store of known runs of the sample library (the store's own insertRun),
has `tstres report` write the page, and opens it at 1280 px: no console error,
no request for anything but the page; every figure the page holds (in its
data attributes) equal to the one computed here from the store's tables with
Python's sqlite3 and statistics; the run list newest first; texts with HTML's
special characters shown as they are. Keeps a screenshot of every section, the
page in print media, and the A4 PDF in the artefacts directory.

--open-only REPORT: open a report made elsewhere (e.g. of 100,000 runs) and
check only that it loads without a problem.
"""

import argparse
import json
import math
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
from collections import defaultdict
from datetime import datetime
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import cdp  # noqa: E402

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


def same(a, b):
    return a is not None and b is not None and math.isclose(a, b, rel_tol=0, abs_tol=1e-6)


def quartiles(values):
    """Type 7 quartiles, the median between them (Python's inclusive method)."""
    if not values:
        return None
    if len(values) == 1:
        return (values[0],) * 3
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], statistics.median(values), q[2]


def cs(iso):
    return round(datetime.fromisoformat(iso).timestamp() * 100)


def expected_figures(db):
    """Per (sha256, test number): the numbers the page must show."""
    con = sqlite3.connect(db)
    tests = {}
    runs = con.execute("SELECT run_id, started_at, ended_at, ending, library_sha256, test_number, test_title, "
                       "respondent FROM runs").fetchall()
    for run_id, started, ended, ending, sha, number, title, respondent in runs:
        t = tests.setdefault((sha, number), {"runs": [], "endings": defaultdict(int), "durations": [],
                                              "titles": [], "respondents": set()})
        t["runs"].append((cs(started), run_id))
        t["titles"].append((cs(started), title))
        t["endings"][ending] += 1
        t["respondents"].add(respondent)
        if ending in ("end", "time_limit"):
            t["durations"].append(cs(ended) - cs(started))
    key_of = {run_id: (sha, number) for run_id, _, _, _, sha, number, _, _ in runs}

    scales = defaultdict(lambda: {"totals": [], "names": set(), "ranges": defaultdict(set), "with_range": set()})
    for run_id, scale, name, total in con.execute("SELECT run_id, scale, name, total FROM totals"):
        s = scales[key_of[run_id] + (scale,)]
        s["totals"].append(total)
        if name:
            s["names"].add(name)
    for run_id, scale, number in con.execute('SELECT run_id, scale, "range" FROM ranges'):
        s = scales[key_of[run_id] + (scale,)]
        s["ranges"][number].add(run_id)
        s["with_range"].add(run_id)

    choices = defaultdict(lambda: defaultdict(int))
    times = defaultdict(list)
    previous = {}
    for run_id, question, answer, elapsed in con.execute(
            "SELECT run_id, question, answer, elapsed_cs FROM answers ORDER BY run_id, seq"):
        key = key_of[run_id] + (question,)
        choices[key][answer] += 1
        times[key].append(elapsed - previous.get(run_id, 0))
        previous[run_id] = elapsed
    con.close()

    for (sha, number), t in tests.items():
        t["order"] = [run_id for _, run_id in sorted(t["runs"], reverse=True)]
        t["title"] = max(t["titles"])[1]
        t["duration"] = quartiles(sorted(t["durations"]))
        t["scales"] = {}
        for (s_sha, s_number, scale), s in scales.items():
            if (s_sha, s_number) != (sha, number) or not (s["names"] or (scale == 1 and s["ranges"])):
                continue
            t["scales"][scale] = {
                "runs": len(s["totals"]), "totals": s["totals"],
                "ranges": {r: len(ids) for r, ids in s["ranges"].items()},
                "no_range": len(s["totals"]) - len(s["with_range"]),
            }
        t["questions"] = {
            q: {"choices": dict(choices[(sha, number, q)]), "median": statistics.median(times[(sha, number, q)])}
            for (c_sha, c_number, q) in choices if (c_sha, c_number) == (sha, number)
        }
    return tests


# Everything the page claims, read from its DOM.
READ_PAGE = r"""
(() => {
  const num = (e, a) => e.hasAttribute(a) ? Number(e.getAttribute(a)) : null;
  return [...document.querySelectorAll('section.test')].map(t => {
    const summary = t.querySelector('section.summary');
    const d = summary.querySelector('.durations');
    return {
      id: t.id, sha: t.dataset.sha256, number: Number(t.dataset.testNumber),
      title: t.querySelector('h2').textContent,
      counts: ['runs', 'completed', 'timeLimit', 'interrupted', 'unfinished'].map(k => Number(summary.dataset[k])),
      duration: d.hasAttribute('data-median-cs') ? [num(d, 'data-q1-cs'), num(d, 'data-median-cs'), num(d, 'data-q3-cs')] : null,
      scales: [...t.querySelectorAll('section.scale')].map(s => ({
        scale: Number(s.dataset.scale), runs: Number(s.dataset.runs),
        bins: [...s.querySelectorAll('g.bin')].map(b => [num(b, 'data-low'), num(b, 'data-high'), num(b, 'data-runs')]),
        bands: [...s.querySelectorAll('g.band')].map(b => Number(b.dataset.range)),
        ranges: [...s.querySelectorAll('tr.range')].map(r => [Number(r.dataset.range), Number(r.dataset.runs)]),
        noRange: Number(s.querySelector('tr.no-range').dataset.runs),
        chartLabelled: !!s.querySelector('svg[role=img] > title') && !!s.querySelector('svg[role=img] > desc'),
      })),
      questions: [...t.querySelectorAll('figure.question')].map(q => ({
        question: Number(q.dataset.question), median: num(q, 'data-median-time-cs'),
        choices: [...q.querySelectorAll('g.choice')].map(c => [Number(c.dataset.answer), Number(c.dataset.count)]),
        chartLabelled: !!q.querySelector('svg[role=img] > title') && !!q.querySelector('svg[role=img] > desc'),
      })),
      order: [...t.querySelectorAll('tr.run')].map(r => r.dataset.runId),
      respondents: [...t.querySelectorAll('tr.run td:nth-child(2)')].map(c => c.textContent),
      // Stored texts stand isolated in a <bdi>, with nothing made of them inside.
      injected: t.querySelectorAll([2, 3].map(n => `tr.run td:nth-child(${n}) > :not(bdi), tr.run td:nth-child(${n}) bdi *`).join(', ')).length,
      // What a reader sees must say what the attributes say.
      shownAsText: [
        [...summary.querySelectorAll('tbody td')].map(c => c.textContent).join(' ') ===
          ['runs', 'completed', 'timeLimit', 'interrupted', 'unfinished'].map(k => summary.dataset[k]).join(' '),
        ...[...t.querySelectorAll('tr.range, tr.no-range')].map(r =>
          r.querySelector('td.n:nth-last-child(2)').textContent === r.dataset.runs),
        ...[...t.querySelectorAll('g.choice')].map(c =>
          c.querySelector('text.count').textContent.startsWith(c.dataset.count + ' (')),
        ...[...t.querySelectorAll('g.bin')].map(b =>
          b.dataset.runs === '0' ? !b.querySelector('text') : b.querySelector('text.count').textContent === b.dataset.runs),
      ].every(x => x),
    };
  });
})()
"""

SECTIONS = r"""
[...document.querySelectorAll('header, section.summary, section.scale, section.questions, section.stats, section.norms, section.runs')].map(e => {
  const r = e.getBoundingClientRect();
  return {id: e.id, x: r.left + scrollX, y: r.top + scrollY, width: r.width, height: r.height};
})
"""


def compare(page, expected):
    check(len(page) == len(expected), f"{len(page)} test sections, the store has {len(expected)} tests")
    for t in page:
        e = expected.get((t["sha"], t["number"]))
        where = f"test {t['number']} ({t['title']})"
        if e is None:
            failures.append(f"{where}: not in the store")
            continue
        check(t["title"] == e["title"], f"{where}: title {t['title']!r}, newest run's {e['title']!r}")
        want = [len(e["order"]), e["endings"]["end"], e["endings"]["time_limit"], e["endings"]["interrupted"],
                e["endings"][None]]
        check(t["counts"] == want, f"{where}: counts {t['counts']}, expected {want}")
        if e["duration"] is None:
            check(t["duration"] is None, f"{where}: durations shown with no run reaching a result")
        else:
            check(t["duration"] is not None and all(same(a, b) for a, b in zip(t["duration"], e["duration"])),
                  f"{where}: duration quartiles {t['duration']}, expected {e['duration']}")
        check([s["scale"] for s in t["scales"]] == sorted(e["scales"]),
              f"{where}: scales {[s['scale'] for s in t['scales']]}, expected {sorted(e['scales'])}")
        for s in t["scales"]:
            es = e["scales"].get(s["scale"])
            if es is None:
                continue
            at = f"{where}, scale {s['scale']}"
            check(s["chartLabelled"], f"{at}: the chart has no title and description")
            check(s["runs"] == es["runs"], f"{at}: {s['runs']} runs with totals, expected {es['runs']}")
            check(sorted(map(tuple, s["ranges"])) == sorted(es["ranges"].items()),
                  f"{at}: range counts {s['ranges']}, expected {sorted(es['ranges'].items())}")
            check(sorted(s["bands"]) == sorted(es["ranges"]), f"{at}: bands {s['bands']}, ranges {sorted(es['ranges'])}")
            check(s["noRange"] == es["no_range"], f"{at}: {s['noRange']} in no range, expected {es['no_range']}")
            bins = s["bins"]
            contiguous = all(b[0] == a[1] + 1 for a, b in zip(bins, bins[1:]))
            check(bins and contiguous and bins[0][0] <= min(es["totals"]) and bins[-1][1] >= max(es["totals"]),
                  f"{at}: the bins {bins} do not cover the totals in order")
            for low, high, count in bins:
                want_bin = sum(low <= x <= high for x in es["totals"])
                check(count == want_bin, f"{at}: bin {low}..{high} holds {count}, expected {want_bin}")
        check(sorted(q["question"] for q in t["questions"]) == sorted(e["questions"]),
              f"{where}: questions {[q['question'] for q in t['questions']]}, expected {sorted(e['questions'])}")
        for q in t["questions"]:
            eq = e["questions"].get(q["question"])
            if eq is None:
                continue
            at = f"{where}, question {q['question']}"
            check(q["chartLabelled"], f"{at}: the chart has no title and description")
            shown = {a: c for a, c in q["choices"] if c}
            check(shown == {a: c for a, c in eq["choices"].items() if a >= 1},
                  f"{at}: choices {q['choices']}, expected {eq['choices']}")
            check(same(q["median"], eq["median"]), f"{at}: median time {q['median']}, expected {eq['median']}")
        check(t["order"] == e["order"], f"{where}: the run list is not the store's runs newest first")
        check(set(t["respondents"]) == {r or "" for r in e["respondents"]},
              f"{where}: respondents shown {sorted(set(t['respondents']))}, stored {sorted(map(str, e['respondents']))}")
        check(t["injected"] == 0, f"{where}: a stored text became markup in the run list")
        check(t["shownAsText"], f"{where}: a number shown differs from the page's data")


READ_MEASURES = r"""
(() => {
  const num = (e, a) => e.getAttribute(a) === '' ? null : Number(e.getAttribute(a));
  return [...document.querySelectorAll('section.test')].map(t => ({
    key: [t.dataset.sha256, Number(t.dataset.testNumber), Number(t.dataset.randomCount) || null],
    scales: [...t.querySelectorAll('tr.scale-stats')].map(r => ({scale: Number(r.dataset.scale), n: Number(r.dataset.n),
      ...Object.fromEntries(['mean', 'sd', 'median', 'min', 'max', 'skewness', 'kurtosis', 'alpha', 'sem'].map(k => [k, num(r, 'data-' + k)])),
      alpha_n: Number(r.dataset.alphaN)})),
    questions: [...t.querySelectorAll('tbody.item')].map(q => ({question: Number(q.dataset.question),
      shown: Number(q.dataset.shown), text: q.querySelector('.qtext') ? q.querySelector('.qtext').textContent : null,
      item_rest: Object.fromEntries([...q.querySelectorAll('.item-rest')].map(e => [e.dataset.scale, num(e, 'data-value')])),
      answers: [...q.querySelectorAll('tr.answer')].map(a => [Number(a.dataset.answer), Number(a.dataset.count), num(a, 'data-share')])})),
    norms: [...t.querySelectorAll('table.norms')].map(n => ({scale: Number(n.dataset.scale),
      table: [...n.querySelectorAll('tr.norm')].map(r => [Number(r.dataset.total), Number(r.dataset.count),
        num(r, 'data-percentile'), num(r, 'data-t'), Number(r.dataset.stanine)])})),
    percentiles: Object.fromEntries([...t.querySelectorAll('tr.run')].map(r => [r.dataset.runId,
      [...r.querySelectorAll('td[data-percentile]')].map(c => Number(c.dataset.percentile))])),
    bidi: [...t.querySelectorAll('bdi')].length,
  }));
})()
"""


def compare_measures(page, stats, norms, exported):
    """The page's new sections against stats and norms of the same store, and
    the run list's percentiles against export --norms: one computation."""
    by_key = {(t["library_sha256"], t["test_number"], t["random_count"]): t for t in stats["tests"]}
    norms_by_key = {(t["library_sha256"], t["test_number"], t["random_count"]): t for t in norms["tests"]}
    check(len(page) == len(by_key), f"{len(page)} test sections, stats has {len(by_key)} groups")
    for t in page:
        key = tuple(t["key"])
        where = f"test {key[1]} random {key[2]}"
        s, n = by_key.get(key), norms_by_key.get(key)
        if s is None or n is None:
            failures.append(f"{where}: not in stats or norms")
            continue
        for got, want in zip(t["scales"], s["scales"]):
            for k, v in got.items():
                check(same(v, want[k]) if isinstance(v, float) else v == want[k], f"{where} scale {got['scale']} {k}: {v}, stats {want[k]}")
        check(len(t["scales"]) == len(s["scales"]), f"{where}: scales {len(t['scales'])}, stats {len(s['scales'])}")
        check(len(t["questions"]) == len(s["questions"]), f"{where}: questions differ from stats")
        for got, want in zip(t["questions"], s["questions"]):
            check(got["question"] == want["question"] and got["shown"] == want["shown"] and got["text"] == want["text"],
                  f"{where} question {got['question']}: {got['shown']}/{got['text']!r}, stats {want['shown']}/{want['text']!r}")
            check(got["answers"] == [[a["answer"], a["count"], a["share"]] for a in want["answers"]],
                  f"{where} question {got['question']}: answers {got['answers']}")
            check(got["item_rest"] == want["item_rest"], f"{where} question {got['question']}: item_rest {got['item_rest']}")
        check([x["table"] for x in t["norms"]] == [[[r["total"], r["count"], r["percentile"], r["t"], r["stanine"]]
                                                   for r in x["table"]] for x in n["scales"]], f"{where}: norms differ")
        for run_id, shown in t["percentiles"].items():
            want = [v for _, v in sorted(exported.get(run_id, {}).items())]
            check(shown == want, f"{where} run {run_id}: percentiles {shown}, export --norms {want}")
        check(any(q["text"] for q in t["questions"]), f"{where}: no question text although the library is there")


def open_report(browser, report, width=1280, height=900):
    page = cdp.Page(browser, width, height)
    page.open(report.resolve().as_uri())
    return page


def section_shots(page, shots):
    """Each section brought into a viewport as tall as it (a long run list
    to its first 3000 px), so that the browser renders it as a reader
    scrolling there would see it, then shot."""
    shots.mkdir(parents=True, exist_ok=True)
    names = []
    for s in page.evaluate(SECTIONS):
        height = min(max(round(s["height"]), 1), 3000)
        page.resize(1280, height)
        page.evaluate(f"document.getElementById({json.dumps(s['id'])}).scrollIntoView()")
        page.frames(2)
        # Measured again: blocks not yet drawn stood at an estimated height.
        r = page.evaluate(f"(r => [r.top + scrollY, r.height])(document.getElementById({json.dumps(s['id'])})"
                          ".getBoundingClientRect())")
        y, height = r[0], min(max(round(r[1]), 1), height)
        name = f"{s['id']}.png"
        (shots / name).write_bytes(page.screenshot({"x": 0, "y": y, "width": 1280, "height": height}, beyond=False))
        names.append(name)
    page.resize(1280, 900)
    return names


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--tstres")
    ap.add_argument("--maker")
    ap.add_argument("--library")
    ap.add_argument("--runs", type=int, default=200)
    ap.add_argument("--artifacts", required=True)
    ap.add_argument("--open-only")
    args = ap.parse_args()
    out = Path(args.artifacts)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)

    browser = cdp.Browser(args.chromium)
    try:
        if args.open_only:
            page = open_report(browser, Path(args.open_only))
            check(page.evaluate("document.querySelectorAll('tr.run').length") > 0, "the page lists no run")
            (out / "first-screen.png").write_bytes(page.screenshot(beyond=False))
            # Halfway down the longest run list: its blocks are drawn once there.
            page.evaluate("(rows => rows[rows.length >> 1].scrollIntoView())("
                          "[...document.querySelectorAll('section.runs')].sort((a, b) => b.offsetHeight - a.offsetHeight)[0]"
                          ".querySelectorAll('tr.run'))")
            page.frames(2)
            (out / "run-list-middle.png").write_bytes(page.screenshot(beyond=False))
            check(not page.problems(), f"the page has problems: {page.problems()}")
        else:
            db, report = out / "known.db", out / "report.html"
            subprocess.run([args.maker, args.library, str(db), str(args.runs), "7"], check=True)
            subprocess.run([args.tstres, "report", str(db), "-o", str(report)], check=True)
            expected = expected_figures(db)
            page = open_report(browser, report)
            compare(page.evaluate(READ_PAGE), expected)
            figures = {name: json.loads(subprocess.run([args.tstres, name, str(db)], check=True, capture_output=True).stdout)
                       for name in ("stats", "norms")}
            exported = {}
            for line in subprocess.run([args.tstres, "export", str(db), "--format", "jsonl", "--norms"], check=True,
                                       capture_output=True).stdout.decode().splitlines():
                run = json.loads(line)
                exported[run["run_id"]] = run["percentiles"]
            compare_measures(page.evaluate(READ_MEASURES), figures["stats"], figures["norms"], exported)
            check(page.evaluate("document.documentElement.scrollWidth <= innerWidth"), "the page is wider than 1280 px")
            check(page.evaluate("[...document.querySelectorAll('svg.chart')].every(s => s.getBoundingClientRect().width > 600)"),
                  "a chart is not drawn at a readable size")
            shots = section_shots(page, out / "screen")
            check(len(shots) >= 1 + 4 * len(expected), f"screenshots of only {shots}")
            # The page as printed: the width inside the A4 page's margins (186 mm
            # at 96 px an inch), then the PDF itself.
            page.send("Emulation.setEmulatedMedia", {"media": "print"})
            page.resize(703, 1123)
            check(page.evaluate("getComputedStyle(document.querySelector('nav')).display") == "none",
                  "the contents are printed")
            check(page.evaluate("document.documentElement.scrollWidth <= innerWidth"), "the print is wider than A4")
            (out / "print.png").write_bytes(page.screenshot({"x": 0, "y": 0, "width": 703, "height": 1123 * 3}))
            pdf = page.pdf()
            (out / "report.pdf").write_bytes(pdf)
            check(pdf.startswith(b"%PDF-"), "the print is not a PDF")
            boxes = [tuple(map(float, m)) for m in re.findall(rb"/MediaBox \[0 0 ([\d.]+) ([\d.]+)\]", pdf)]
            check(len(boxes) >= len(expected), f"the PDF has {len(boxes)} pages for {len(expected)} tests")
            check(all(abs(w - 595.3) < 1 and abs(h - 841.9) < 1 for w, h in boxes), f"pages not A4: {set(boxes)}")
            check(not page.problems(), f"the page has problems: {page.problems()}")
            (out / "figures.json").write_text(json.dumps({f"{k[0][:12]}/{k[1]}": {
                "counts": dict(v["endings"]), "duration": v["duration"]} for k, v in expected.items()},
                ensure_ascii=False, indent=1, default=str))
    finally:
        browser.close()
    for f in failures:
        print("FAIL:", f)
    print(f"{'FAILED' if failures else 'OK'}: artefacts in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
