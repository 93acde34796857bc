#!/usr/bin/env python3
"""Runs the benchmarks and the host on generated menus, then prints one table
row per menu size and checks the speed and memory targets.

usage: bench/report.py [--build DIR] [--repetitions N]
DIR is a build of the "bench" preset (default: build/bench). Each time is the
best of N repetitions (default 3); pin the run to one core for steady numbers,
e.g. taskset -c 2 bench/report.py."""

import argparse
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

XML_SIZES = [1_000, 10_000, 100_000, 1_000_000]
TEXT_SIZES = [1_000, 10_000, 32_767]
CHAIN_DEPTH = 10_000
MIB = 1 << 20

# The page the host runs for the memory column: it loads the menu file and
# writes both pieces, so all its output is the component's, streamed to a pipe.
PAGE = ('<% Set menu = Server.CreateObject("Tavrin.TavrinPopUp")\r\n'
        'menu.{loader} "/{file}"\r\n'
        'menu.insertJS\r\n'
        'menu.insertMenu %>')


def run_benchmarks(build, repetitions):
    """The best real time (seconds) and the counters of every benchmark."""
    completed = subprocess.run(
        [str(build / "bench" / "tavrin-bench"), "--benchmark_format=json",
         f"--benchmark_repetitions={repetitions}", "--benchmark_enable_random_interleaving=true"],
        check=True, capture_output=True, text=True)
    results = {}
    for run in json.loads(completed.stdout)["benchmarks"]:
        if run.get("run_type") != "iteration":
            continue
        seconds = run["real_time"] * {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run["time_unit"]]
        name = run["run_name"]
        if name not in results or seconds < results[name]["seconds"]:
            results[name] = dict(run, seconds=seconds)
    return results


def host_run(build, site, file_name):
    """Peak resident memory (bytes) of the host running a page that loads the menu file, and the bytes it wrote."""
    loader = "loadDataFromXMLFile" if file_name.endswith(".xml") else "loadDataFromTextFile"
    page = site / "page.asp"
    page.write_text(PAGE.format(loader=loader, file=file_name))
    host = subprocess.Popen([str(build / "src" / "tavrin-popup"), "run", str(page), "--root", str(site)],
                            stdout=subprocess.PIPE)
    written = 0
    while chunk := host.stdout.read(1 << 20):
        written += len(chunk)
    _, status, usage = os.wait4(host.pid, 0)
    host.returncode = os.waitstatus_to_exitcode(status)  # reaped here, so Popen must not wait again
    if host.returncode != 0:
        sys.exit(f"report: the host failed on {file_name} (exit {host.returncode})")
    return usage.ru_maxrss * 1024, written


def write_menu(build, site, kind, count, file_name):
    subprocess.run([str(build / "bench" / "tavrin-bench-menu"), kind, str(count), str(site / file_name)], check=True)
    return (site / file_name).stat().st_size


def human_bytes(count):
    for unit, size in (("GiB", 1 << 30), ("MiB", MIB), ("KiB", 1 << 10)):
        if count >= size:
            return f"{count / size:.1f} {unit}"
    return f"{count} B"


def human_time(seconds):
    for unit, scale in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= scale:
            return f"{seconds / scale:.3g} {unit}"
    return f"{seconds / 1e-9:.3g} ns"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=Path, default=Path(__file__).resolve().parent.parent / "build" / "bench")
    parser.add_argument("--repetitions", type=int, default=3)
    options = parser.parse_args()
    build = options.build.resolve()

    bench = run_benchmarks(build, options.repetitions)
    rows = []
    with tempfile.TemporaryDirectory(prefix="tavrin-bench-") as folder:
        site = Path(folder)

        def row(label, kind, count, parse_name, render_name, suffix):
            file_name = f"menu{suffix}"
            file_size = write_menu(build, site, kind, count, file_name)
            peak, host_written = host_run(build, site, file_name)
            parse, render = bench[parse_name], bench[render_name]
            if host_written != int(render["out_bytes"]):
                sys.exit(f"report: the host wrote {host_written} bytes for {label}, the benchmark {render['out_bytes']:.0f}")
            rows.append(dict(label=label, items=int(render["items"]), in_bytes=file_size,
                             out_bytes=int(render["out_bytes"]), parse=parse["seconds"], render=render["seconds"],
                             peak=peak))

        row("typical page", "typical", 150, "BM_TypicalPageParseOnly", "BM_TypicalPage", ".xml")
        for n in XML_SIZES:
            row(f"XML {n:,}", "xml", n, f"BM_XmlParseOnly/{n}", f"BM_XmlRender/{n}", ".xml")
        for n in TEXT_SIZES:
            row(f"text {n:,}", "text", n, f"BM_TextParseOnly/{n}", f"BM_TextRender/{n}", ".txt")
        row(f"chain {CHAIN_DEPTH:,}", "chain", CHAIN_DEPTH, f"BM_DeepChainParseOnly/{CHAIN_DEPTH}",
            f"BM_DeepChainRender/{CHAIN_DEPTH}", ".xml")

    header = ("menu", "items", "input", "output", "parse only", "full render", "ratio", "per item", "peak memory")
    table = [header]
    for r in rows:
        table.append((r["label"], f"{r['items']:,}", human_bytes(r["in_bytes"]), human_bytes(r["out_bytes"]),
                      human_time(r["parse"]), human_time(r["render"]), f"{r['render'] / r['parse']:.2f}",
                      human_time(r["render"] / r["items"]), human_bytes(r["peak"])))
    widths = [max(len(line[i]) for line in table) for i in range(len(header))]
    for i, line in enumerate(table):
        print("  ".join(cell.ljust(w) if c == 0 else cell.rjust(w) for c, (cell, w) in enumerate(zip(line, widths))))
        if i == 0:
            print("  ".join("-" * w for w in widths))

    by_label = {r["label"]: r for r in rows}
    typical = by_label["typical page"]
    chain = by_label[f"chain {CHAIN_DEPTH:,}"]
    print()
    print(f"typical page: {human_time(typical['render'])} per page, {1 / typical['render']:,.0f} pages per second on one core")
    print(f"chain of {CHAIN_DEPTH:,} folders: {chain['render'] / chain['out_bytes'] * 1e9:.3f} ns per output byte")
    print("parse only: expat with no handlers on the same bytes (XML); cutting into lines and fields (text)")
    print("peak memory: the whole tavrin-popup process running a page that loads the menu file, output to a pipe")

    def per_item(label):
        return by_label[label]["render"] / by_label[label]["items"]

    big = by_label["XML 1,000,000"]
    limit = 3 * big["in_bytes"] + 16 * MIB
    checks = [
        ("render / parse at 10^5 <= 2", by_label["XML 100,000"]["render"] / by_label["XML 100,000"]["parse"], 2.0),
        ("render / parse at 10^6 <= 2", big["render"] / big["parse"], 2.0),
        ("XML per item 10^6 / 10^4 <= 1.3", per_item("XML 1,000,000") / per_item("XML 10,000"), 1.3),
        ("text per item 32,767 / 10^3 <= 1.3", per_item("text 32,767") / per_item("text 1,000"), 1.3),
        ("peak memory at 10^6 / (3 x file + 16 MiB) <= 1", big["peak"] / limit, 1.0),
    ]
    print()
    for name, value, bound in checks:
        print(f"{'met ' if value <= bound else 'MISSED'}  {name}: {value:.2f}")


if __name__ == "__main__":
    main()
