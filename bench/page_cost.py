#!/usr/bin/env python3
"""Per-page cost of the example site's pages through the host's run command,
and the page parser's memory on a page of a million statements.

usage: bench/page_cost.py [--host PROGRAM] [--runs N] [--statements N]
PROGRAM is a built tavrin-popup (default: build/dev/src/tavrin-popup). Each
page runs N times (default 50); the time is the median wall time of one run,
the memory the peak resident size of one run. The large page holds N
statements (default 1,000,000) of the form "x = 123"; its figure is the peak
resident size of running it against the page's size."""

import argparse
import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SITE = ROOT / "examples" / "site"
PAGES = [("default.asp", ""), ("products.asp", "lang=fr"), ("service.asp", "lang=de")]


def run_once(host, page, query, root):
    """Wall seconds and peak resident KiB of one run of the page; None if it fails."""
    arguments = [str(host), "run", str(page), "--root", str(root)] + (["--query", query] if query else [])
    started = time.perf_counter()
    child = subprocess.Popen(arguments, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - started
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        return None
    return elapsed, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", default=ROOT / "build" / "dev" / "src" / "tavrin-popup")
    parser.add_argument("--runs", type=int, default=50)
    parser.add_argument("--statements", type=int, default=1_000_000)
    options = parser.parse_args()

    print(f"{'page':<28} {'median ms':>10} {'peak KiB':>10}")
    for name, query in PAGES:
        if not (SITE / name).exists():
            continue
        label = name + (f"?{query}" if query else "")
        if run_once(options.host, SITE / name, query, SITE) is None:
            print(f"{label:<28} {'fails':>10}")
            continue
        runs = [run_once(options.host, SITE / name, query, SITE) for _ in range(options.runs)]
        print(f"{label:<28} {statistics.median(r[0] for r in runs) * 1000:>10.2f} {max(r[1] for r in runs):>10}")

    with tempfile.TemporaryDirectory() as folder:
        big = Path(folder) / "big.asp"
        big.write_text("<%\n" + "".join(f"x = {i % 1000}\n" for i in range(options.statements)) + "%>\n")
        measured = run_once(options.host, big, "", folder)
        if measured is None:
            sys.exit("the large page failed")
        seconds, peak = measured
        size = big.stat().st_size
        print(f"\nlarge page: {size} bytes, {options.statements} statements: {seconds:.2f} s, "
              f"peak {peak} KiB = {peak * 1024 / size:.1f} x the page's size")


if __name__ == "__main__":
    main()
