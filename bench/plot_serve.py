"""Draws bench/serve_bench.sh's table: requests per second and CPU per request, by page, server and threads.
    python3 bench/plot_serve.py RESULTS.md [docs/serve_bench.svg]
"""
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402  (after the back end is chosen)

COLOURS = {"serve-off": "#1f6fb4", "serve-on": "#6baed6", "serve": "#1f6fb4", "nginx": "#444444",
           "php": "#8c6bb1", "node": "#41ab5d"}


def read_table(path):
    rows = []
    for line in open(path, encoding="utf-8"):
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 8 or not cells[1].isdigit():
            continue
        rows.append({"page": cells[0], "threads": int(cells[1]), "server": cells[2],
                     "rate": float(cells[3].replace(",", "")), "cpu": float(cells[7])})
    return rows


def main():
    source = sys.argv[1]
    target = sys.argv[2] if len(sys.argv) > 2 else "docs/serve_bench.svg"
    rows = read_table(source)
    pages = list(dict.fromkeys(row["page"] for row in rows))
    servers = list(dict.fromkeys(row["server"] for row in rows))
    threads = sorted({row["threads"] for row in rows})
    figure, axes = plt.subplots(2, len(pages), figsize=(5.5 * len(pages), 7), squeeze=False)
    width = 0.8 / len(servers)
    for column, page in enumerate(pages):
        for line, (field, label) in enumerate((("rate", "requests/s"), ("cpu", "CPU us per request"))):
            axis = axes[line][column]
            for index, server in enumerate(servers):
                values = {row["threads"]: row[field] for row in rows if row["page"] == page and row["server"] == server}
                positions = [t + (index - (len(servers) - 1) / 2) * width for t in range(len(threads))]
                axis.bar(positions, [values.get(t, 0) for t in threads], width, label=server,
                         color=COLOURS.get(server))
            axis.set_xticks(range(len(threads)), [f"{t} thread{'s' if t > 1 else ''}" for t in threads])
            axis.set_ylabel(label)
            axis.set_title(f"{page}: {label}", fontsize=10)
            axis.grid(axis="y", alpha=0.3)
    axes[0][0].legend(fontsize=8)
    figure.suptitle(open(source, encoding="utf-8").readline().strip(), fontsize=9)
    figure.tight_layout()
    figure.savefig(target)


if __name__ == "__main__":
    main()
