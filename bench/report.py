#!/usr/bin/env python3
"""Runs the benchmarks and the host on generated menus, prints the figures,
checks the speed and memory targets and draws the figures as a plot.

usage: bench/report.py [--build DIR] [--repetitions N] [--plot FILE]
DIR is a build of the "bench" preset (default: build/bench). Each time is the
best of N repetitions (default 3); pin the run to one core for steady numbers,
e.g. taskset -c 2 bench/report.py. The plot (default docs/benchmark.png) needs
matplotlib (Debian python3-matplotlib, installed by scripts/setup.sh bench)."""

import argparse
import json
import os
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
XML_SIZES = [1_000, 10_000, 100_000, 1_000_000]
TEXT_SIZES = [1_000, 10_000, 32_767]
CHAIN_DEPTH = 10_000
MIB = 1 << 20

# The page the host runs: it loads the menu file and writes both pieces, so
# all its output is the component's.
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


def bytes_written(command, what):
    """The bytes a process writes to a pipe."""
    process = subprocess.Popen(command, stdout=subprocess.PIPE)
    written = 0
    while chunk := process.stdout.read(1 << 20):
        written += len(chunk)
    if process.wait() != 0:
        sys.exit(f"report: {what} failed (exit {process.returncode})")
    return written


def best_process(build, command, what, repetitions):
    """The best wall time (seconds) and the highest peak resident memory (bytes) of N runs, output discarded.
    A small launcher takes both: a child forked from this interpreter would count its memory too."""
    times, peaks = [], []
    with tempfile.NamedTemporaryFile(prefix="tavrin-measure-") as result:
        for _ in range(repetitions):
            status = subprocess.run([str(build / "bench" / "tavrin-bench-measure"), result.name, *command],
                                    stdout=subprocess.DEVNULL).returncode
            if status != 0:
                sys.exit(f"report: {what} failed (exit {status})")
            seconds, peak = Path(result.name).read_text().split()
            times.append(float(seconds))
            peaks.append(int(peak))
    return min(times), max(peaks)


class Site:
    """A site folder holding generated menus and the page that loads them."""

    def __init__(self, build, folder):
        self.build, self.folder = build, folder

    def menu(self, kind, count, file_name):
        path = self.folder / file_name
        if not path.exists():
            subprocess.run([str(self.build / "bench" / "tavrin-bench-menu"), kind, str(count), str(path)], check=True)
        return path

    def host(self, *arguments):
        return [str(self.build / "src" / "tavrin-popup"), *arguments]

    def run_command(self, file_name):
        loader = "loadDataFromXMLFile" if file_name.endswith(".xml") else "loadDataFromTextFile"
        page = self.folder / f"page-{file_name}.asp"
        page.write_text(PAGE.format(loader=loader, file=file_name))
        return self.host("run", str(page), "--root", str(self.folder))

    def render_command(self, file_name):
        return self.host("render", str(self.folder / file_name))

    def floor_command(self, xml_name):
        return [str(self.build / "bench" / "tavrin-bench-expat"), str(self.folder / xml_name)]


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


def print_table(header, lines):
    table = [header, *lines]
    widths = [max(len(line[i]) for line in table) for i in range(len(header))]
    for i, line in enumerate(table):
        print("  ".join(cell.ljust(w) if c == 0 else cell.rjust(w) for c, (cell, w) in enumerate(zip(line, widths))))
        if i == 0:
            print("  ".join("-" * w for w in widths))


def in_process_rows(bench, site):
    """One row per menu: the benchmark's times beside the host's output, which must match it."""
    rows = []

    def row(label, kind, count, parse_name, render_name, file_name):
        path = site.menu(kind, count, file_name)
        written = bytes_written(site.run_command(file_name), f"the host on {file_name}")
        parse, render = bench[parse_name], bench[render_name]
        if written != int(render["out_bytes"]):
            sys.exit(f"report: the host wrote {written} bytes for {label}, the benchmark {render['out_bytes']:.0f}")
        rows.append(dict(label=label, items=int(render["items"]), in_bytes=path.stat().st_size, out_bytes=written,
                         parse=parse["seconds"], render=render["seconds"]))

    row("typical page", "typical", 150, "BM_TypicalPageParseOnly", "BM_TypicalPage", "typical.xml")
    for n in XML_SIZES:
        row(f"XML {n:,}", "xml", n, f"BM_XmlParseOnly/{n}", f"BM_XmlRender/{n}", f"menu{n}.xml")
    for n in TEXT_SIZES:
        row(f"text {n:,}", "text", n, f"BM_TextParseOnly/{n}", f"BM_TextRender/{n}", f"menu{n}.txt")
    row(f"chain {CHAIN_DEPTH:,}", "chain", CHAIN_DEPTH, f"BM_DeepChainParseOnly/{CHAIN_DEPTH}",
        f"BM_DeepChainRender/{CHAIN_DEPTH}", "chain.xml")
    return rows


def process_rows(site, repetitions):
    """Whole processes on the same files: the expat floor (on the XML form), run and render."""
    menus = [(f"XML {n:,}", n, f"menu{n}.xml", f"menu{n}.xml") for n in XML_SIZES]
    menus.append(("text 32,767", 32_767, "menu32767.txt", "menu32767.xml"))
    rows = []
    for label, items, file_name, xml_name in menus:
        site.menu("xml", items, xml_name)
        path = site.menu("text" if file_name.endswith(".txt") else "xml", items, file_name)
        floor, floor_peak = best_process(site.build, site.floor_command(xml_name), f"expat on {xml_name}",
                                         repetitions)
        run, run_peak = best_process(site.build, site.run_command(file_name), f"run on {file_name}", repetitions)
        render, render_peak = best_process(site.build, site.render_command(file_name), f"render on {file_name}",
                                           repetitions)
        rows.append(dict(label=label, items=items, in_bytes=path.stat().st_size,
                         xml_bytes=(site.folder / xml_name).stat().st_size, floor=floor, floor_peak=floor_peak,
                         run=run, run_peak=run_peak, render=render, render_peak=render_peak))
    return rows


def plot(rows, file):
    try:
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as pyplot
    except ImportError:
        print(f"\nno plot: matplotlib is missing (bash scripts/setup.sh bench installs it)")
        return
    xml = [r for r in rows if r["label"].startswith("XML")]
    items = [r["items"] for r in xml]
    figure, (times, memory) = pyplot.subplots(1, 2, figsize=(11, 4.2))
    for key, label, style in (("run", "run", "o-"), ("render", "render", "s-"), ("floor", "expat alone", "^--")):
        times.plot(items, [r[key] / r["items"] * 1e9 for r in xml], style, label=label)
    times.set(xscale="log", xlabel="menu items", ylabel="ns per item (whole process)",
              title="Time per item")
    times.set_ylim(bottom=0)
    for key, label, style in (("run_peak", "run", "o-"), ("render_peak", "render", "s-"),
                              ("floor_peak", "expat alone", "^--")):
        memory.plot(items, [r[key] / MIB for r in xml], style, label=label)
    memory.plot(items, [r["xml_bytes"] / MIB for r in xml], ":", color="grey", label="XML file size")
    memory.set(xscale="log", yscale="log", xlabel="menu items", ylabel="MiB", title="Peak resident memory")
    for axes in (times, memory):
        axes.grid(True, which="major", alpha=0.3)
        axes.legend()
    figure.tight_layout()
    file.parent.mkdir(parents=True, exist_ok=True)
    figure.savefig(file, dpi=100)
    print(f"\nplot: {file}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", type=Path, default=ROOT / "build" / "bench")
    parser.add_argument("--repetitions", type=int, default=3)
    parser.add_argument("--plot", type=Path, default=ROOT / "docs" / "benchmark.png")
    options = parser.parse_args()
    build = options.build.resolve()

    bench = run_benchmarks(build, options.repetitions)
    with tempfile.TemporaryDirectory(prefix="tavrin-bench-") as folder:
        site = Site(build, Path(folder))
        rows = in_process_rows(bench, site)
        processes = process_rows(site, options.repetitions)

    print("In process (the component alone, menu text to page text in memory):\n")
    print_table(("menu", "items", "input", "output", "parse only", "full render", "ratio", "per item"),
                [(r["label"], f"{r['items']:,}", human_bytes(r["in_bytes"]), human_bytes(r["out_bytes"]),
                  human_time(r["parse"]), human_time(r["render"]), f"{r['render'] / r['parse']:.2f}",
                  human_time(r["render"] / r["items"])) for r in rows])
    print("\nparse only: expat with no handlers on the same bytes (XML); cutting into lines and fields (text)")
    print("the typical page loads its menu file as a site's page does, through loadDataFromXMLFile")

    print("\nWhole processes (output discarded; the floor is expat alone reading the XML form of the same menu):\n")
    print_table(("menu", "items", "input", "expat", "run", "ratio", "render", "ratio", "peak run", "peak render"),
                [(p["label"], f"{p['items']:,}", human_bytes(p["in_bytes"]), human_time(p["floor"]),
                  human_time(p["run"]), f"{p['run'] / p['floor']:.2f}", human_time(p["render"]),
                  f"{p['render'] / p['floor']:.2f}", human_bytes(p["run_peak"]), human_bytes(p["render_peak"]))
                 for p in processes])

    by_label = {r["label"]: r for r in rows}
    process = {p["label"]: p for p in processes}
    typical = by_label["typical page"]
    chain = by_label[f"chain {CHAIN_DEPTH:,}"]
    print()
    print(f"typical page: {human_time(typical['render'])} per page, {1 / typical['render']:,.0f} pages per second on one core")
    print(f"chain of {CHAIN_DEPTH:,} folders: {chain['render'] / chain['out_bytes'] * 1e9:.3f} ns per output byte")

    def per_item(label):
        return by_label[label]["render"] / by_label[label]["items"]

    big = process["XML 1,000,000"]
    limit = 1.5 * big["xml_bytes"] + 16 * MIB
    checks = [("typical page in process <= 40 us", typical["render"] * 1e6, 40.0)]
    for label in ("XML 100,000", "XML 1,000,000"):
        for command in ("run", "render"):
            p = process[label]
            checks.append((f"{command} / expat at {label[4:]} <= 1.3", p[command] / p["floor"], 1.3))
    checks += [
        ("XML per item in process 10^6 / 10^4 <= 1.1", per_item("XML 1,000,000") / per_item("XML 10,000"), 1.1),
        ("text 32,767 render / expat on the same menu as XML <= 1.3",
         process["text 32,767"]["render"] / process["text 32,767"]["floor"], 1.3),
        ("peak of run at 10^6 / (1.5 x file + 16 MiB) <= 1", big["run_peak"] / limit, 1.0),
        ("peak of render at 10^6 / (1.5 x file + 16 MiB) <= 1", big["render_peak"] / limit, 1.0),
    ]
    print()
    for name, value, bound in checks:
        print(f"{'met   ' if value <= bound else 'MISSED'}  {name}: {value:.2f}")

    if options.plot:
        plot(processes, options.plot)


if __name__ == "__main__":
    main()
