#!/usr/bin/env python3
"""The report's page over the store of runs that once broke it
(make_fault_store), in headless Chromium: each fault has its check.

Usage: check_page_faults.py --tstres TSTRES --maker MAKE_FAULT_STORE --artifacts DIR [--chromium CHROMIUM]
"""
import argparse
import json
import shutil
import subprocess
import sys
from pathlib import Path

import cdp

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)


# Cells whose text runs past their edge, and where.
OVERFLOWING = """
[...document.querySelectorAll('td, th, p, h2, h3, li, caption')].filter(e => e.scrollWidth > e.clientWidth + 1)
  .slice(0, 5).map(e => [e.tagName, e.className, e.scrollWidth, e.clientWidth, e.textContent.slice(0, 40)])
"""

# Per histogram, whether every bar is as wide as the first.
BAR_WIDTHS = """
[...document.querySelectorAll('svg.histogram')].map(svg =>
  [...svg.querySelectorAll('g.bin')].map(b => [Number(b.dataset.high) - Number(b.dataset.low),
    b.querySelector('rect') ? b.querySelector('rect').getBBox().width : null]))
"""

# Pairs of counts on the bars that overlap.
TOUCHING_COUNTS = """
[...document.querySelectorAll('svg.histogram')].flatMap(svg => {
  const boxes = [...svg.querySelectorAll('text.count')].map(t => t.getBBox());
  const out = [];
  for (let i = 1; i < boxes.length; ++i)
    if (boxes[i].x < boxes[i - 1].x + boxes[i - 1].width) out.push([i, boxes[i - 1].x, boxes[i].x]);
  return out;
}).slice(0, 5)
"""

# The bins the table under a thinned histogram lists, against the bars.
BIN_TABLE = """
[...document.querySelectorAll('section.scale')].map(s => {
  const written = [...s.querySelectorAll('g.bin text.count')].length;
  const bars = [...s.querySelectorAll('g.bin')].filter(b => b.dataset.runs !== '0');
  const cells = Object.fromEntries([...s.querySelectorAll('td.bin-count')].map(c => [c.dataset.low, c.textContent]));
  return {written, bars: bars.length, listed: bars.every(b => cells[b.dataset.low] === b.dataset.runs)};
})
"""

# Answer labels that start left of their chart, and whether a cut one says so.
LABELS = """
[...document.querySelectorAll('svg.choices text.label')].map(t => {
  const box = t.getBBox(), tip = t.querySelector('title');
  const shown = [...t.childNodes].filter(n => n.nodeType === 3).map(n => n.textContent).join('');
  const full = tip ? tip.textContent : shown;
  return {x: box.x, cut: shown !== full, ellipsis: shown.includes('…')};
})
"""

# Words of the header cells broken over two lines.
BROKEN_HEADERS = """
(() => {
  const out = [];
  for (const th of document.querySelectorAll('th')) {
    const walker = document.createTreeWalker(th, NodeFilter.SHOW_TEXT);
    for (let n; (n = walker.nextNode());) {
      for (const m of n.textContent.matchAll(/\\S+/g)) {
        const r = document.createRange();
        r.setStart(n, m.index);
        r.setEnd(n, m.index + m[0].length);
        const tops = new Set([...r.getClientRects()].map(x => Math.round(x.top)));
        if (tops.size > 1) out.push(m[0]);
      }
    }
  }
  return out.slice(0, 5);
})()
"""

# The contents' links after the title stand right of it, in reading order.
READING_ORDER = """
[...document.querySelectorAll('nav li')].map(li => {
  const xs = [...li.querySelectorAll('a')].map(a => a.getBoundingClientRect());
  return xs.every((r, i) => i === 0 || r.top > xs[i - 1].top + 1 || r.left >= xs[i - 1].right - 1);
})
"""

PRINTED_RUNS = """
[...document.querySelectorAll('section.runs')].map(s => ({
  shown: [...s.querySelectorAll('tr.run')].filter(r => r.getClientRects().length > 0).length,
  all: s.querySelectorAll('tr.run').length,
  note: !!s.querySelector('p.print-only') && getComputedStyle(s.querySelector('p.print-only')).display !== 'none',
}))
"""


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--tstres", required=True)
    ap.add_argument("--maker", required=True)
    ap.add_argument("--artifacts", required=True)
    args = ap.parse_args()
    out = Path(args.artifacts)
    if out.exists():
        shutil.rmtree(out)
    out.mkdir(parents=True)
    db, report = out / "faults.db", out / "faults.html"
    subprocess.run([args.maker, str(db)], check=True)
    subprocess.run([args.tstres, "report", str(db), "-o", str(report)], check=True)

    browser = cdp.Browser(args.chromium)
    try:
        page = cdp.Page(browser, 1280, 900)
        page.open(report.resolve().as_uri())
        check(page.evaluate("document.documentElement.scrollWidth <= innerWidth"),
              f"the page is {page.evaluate('document.documentElement.scrollWidth')} px wide at 1280")
        over = page.evaluate(OVERFLOWING)
        check(not over, f"text runs over its cell on screen: {over}")
        for i, bars in enumerate(page.evaluate(BAR_WIDTHS)):
            spans = {b[0] for b in bars}
            widths = [b[1] for b in bars if b[1] is not None]
            check(len(spans) == 1 and max(widths) - min(widths) < 0.5, f"histogram {i}: bins of unequal width {bars[-3:]}")
        touching = page.evaluate(TOUCHING_COUNTS)
        check(not touching, f"counts on the bars overlap: {touching}")
        for i, s in enumerate(page.evaluate(BIN_TABLE)):
            check(s["written"] == s["bars"] or s["listed"], f"scale section {i}: counts left off the chart and not listed: {s}")
        check(any(s["written"] < s["bars"] for s in page.evaluate(BIN_TABLE)), "no histogram needed thinning: the fixture lost its point")
        labels = page.evaluate(LABELS)
        check(labels and all(l["x"] >= 0 for l in labels), f"answer labels start left of their chart: {[l['x'] for l in labels if l['x'] < 0]}")
        check(all(l["ellipsis"] for l in labels if l["cut"]) and any(l["cut"] for l in labels),
              "a cut label has no ellipsis (or none was cut)")
        broken = page.evaluate(BROKEN_HEADERS)
        check(not broken, f"header words broken over lines: {broken}")
        order = page.evaluate(READING_ORDER)
        check(order and all(order), f"a stored title turned the contents' text round: {order}")
        (out / "screen.png").write_bytes(page.screenshot(beyond=False))
        page.evaluate("document.querySelector('section.scale').scrollIntoView()")
        page.frames(2)
        (out / "histogram.png").write_bytes(page.screenshot(beyond=False))
        page.evaluate("document.querySelector('section.questions').scrollIntoView()")
        page.frames(2)
        (out / "answers.png").write_bytes(page.screenshot(beyond=False))

        page.send("Emulation.setEmulatedMedia", {"media": "print"})
        page.resize(703, 1123)
        check(page.evaluate("document.documentElement.scrollWidth <= innerWidth"),
              f"the print is {page.evaluate('document.documentElement.scrollWidth')} px wide, A4 holds 703")
        over = page.evaluate(OVERFLOWING)
        check(not over, f"text runs over its cell in print: {over}")
        broken = page.evaluate(BROKEN_HEADERS)
        check(not broken, f"header words broken over lines in print: {broken}")
        printed = page.evaluate(PRINTED_RUNS)
        check(all(p["shown"] <= 200 for p in printed), f"the printed run list is not bounded: {printed}")
        check(all(p["note"] for p in printed if p["all"] > 200), f"the print does not say its run list is cut: {printed}")
        (out / "print.png").write_bytes(page.screenshot({"x": 0, "y": 0, "width": 703, "height": 1123 * 2}))
        pdf = page.pdf()
        (out / "faults.pdf").write_bytes(pdf)
        pages = pdf.count(b"/Type /Page\n") + pdf.count(b"/Type /Page>") + pdf.count(b"/Type /Page/")
        check(pdf.startswith(b"%PDF-"), "the print is not a PDF")
        check(not page.problems(), f"the page has problems: {page.problems()}")
        (out / "measures.json").write_text(json.dumps({"pdf_bytes": len(pdf), "pages_marked": pages}))
    finally:
        browser.close()
    for f in failures:
        print("FAIL:", f)
    print(f"{'FAILED' if failures else 'OK'}: artefacts in {out}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
