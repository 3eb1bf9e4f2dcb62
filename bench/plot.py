#!/usr/bin/env python3
"""Draws the charts of the benchmarks' CSV files into a folder:

    bench/plot.py CSV_DIR OUT_DIR [NOTE]

- wall_time.png: each program's median wall time on the mix against the
  floor's, for every place the transcripts went to (timing.csv, run.sh);
- depth.png: the time per queued item of N pushes followed by one command,
  against N, for every command and program (depth.csv, run.sh);
- peers.png: nanoseconds per operation against n, log-log, one line per
  container, for every workload, and the heap bytes per item (peers.csv,
  peers.sh);
- peer_ratios.png: each library's figure over that of the fastest peer that
  does the same work (the same "work" column of peers.csv), against n, for
  every measure; the same ratios as Markdown tables on standard output.

Each chart is drawn when its CSV file is in CSV_DIR; none there is an
error. NOTE (the command and the machine, say) is printed under each chart.
Needs matplotlib (Debian: python3-matplotlib).
"""

import csv
import pathlib
import sys
import textwrap

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import matplotlib.ticker  # noqa: E402


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as source:
        return list(csv.DictReader(source))


def wall_time_chart(rows, out, note):
    rows = [row for row in rows if row["mix"] == "mix"]
    if not rows:
        sys.exit("plot.py: timing.csv has no rows of the mix")
    programs = list(dict.fromkeys(row["program"] for row in rows))
    places = list(dict.fromkeys(row["place"] for row in rows))
    figure, axes = plt.subplots(figsize=(8, 4.5))
    width = 0.8 / (2 * len(places))
    for index, place in enumerate(places):
        by_program = {row["program"]: row for row in rows if row["place"] == place}
        for kind, offset, hatch in (("median_us", 0, ""), ("floor_us", 1, "//")):
            positions = [number + (2 * index + offset - len(places) + 0.5) * width
                         for number in range(len(programs))]
            values = [int(by_program[program][kind]) / 1000 for program in programs]
            label = ("program" if kind == "median_us" else "floor") + ", " + place
            bars = axes.bar(positions, values, width, label=label, hatch=hatch,
                            color="C%d" % index, alpha=1.0 if offset == 0 else 0.45)
            if kind == "median_us":
                for bar, program in zip(bars, programs):
                    ratio = int(by_program[program]["median_us"]) / int(
                        by_program[program]["floor_us"])
                    axes.annotate("%.2fx" % ratio, (bar.get_x() + bar.get_width() / 2,
                                                    bar.get_height()),
                                  ha="center", va="bottom", fontsize=8)
    commands = int(rows[0]["commands"])
    axes.set_xticks(range(len(programs)), programs)
    axes.set_ylabel("median wall time, ms")
    axes.set_title("The mix of %d commands: each program against the floor" % commands)
    axes.legend(fontsize=8)
    figure.text(0.01, 0.01, note, fontsize=7)
    figure.tight_layout(rect=(0, 0.07, 1, 1))
    figure.savefig(out, dpi=110)


def depth_chart(rows, out, note):
    if not rows:
        sys.exit("plot.py: depth.csv has no rows")
    programs = list(dict.fromkeys(row["program"] for row in rows))
    commands = list(dict.fromkeys(row["command"] for row in rows))
    figure, grid = plt.subplots(1, len(programs), figsize=(4 * len(programs), 4), sharey=True,
                                squeeze=False)
    for axes, program in zip(grid[0], programs):
        for command in commands:
            points = sorted((int(row["depth"]), int(row["median_us"]) * 1000 / int(row["depth"]))
                            for row in rows
                            if row["program"] == program and row["command"] == command)
            axes.plot([depth for depth, _ in points], [cost for _, cost in points], marker="o",
                      label=command)
        axes.set_xscale("log")
        axes.set_title(program)
        axes.set_xlabel("queue depth N")
        axes.grid(True, alpha=0.3)
    grid[0][0].set_ylabel("ns per item: (N pushes + one command) / N")
    grid[0][-1].legend(title="then", fontsize=8)
    figure.text(0.01, 0.01, note, fontsize=7)
    figure.tight_layout(rect=(0, 0.07, 1, 1))
    figure.savefig(out, dpi=110)


# The panels of peers.png: (title, column, workloads drawn solid and then
# dashed), ns per operation on log-log axes, bytes per item on a linear one.
PEER_PANELS = (
    ("insert, random keys", "add_ns", ("random",)),
    ("insert, in rank order (at the tail)", "add_ns", ("in-order",)),
    ("insert, reverse order (at the head)", "add_ns", ("reverse",)),
    ("insert, 16 distinct keys (ties)", "add_ns", ("ties",)),
    ("push (append)", "add_ns", ("push",)),
    ("pop, after the random inserts", "pop_ns", ("random",)),
    ("pop, after the pushes", "pop_ns", ("push",)),
    ("bytes per item: inserted in order; pushed, dashed", "bytes_per_item",
     ("in-order", "push")),
)


def peers_chart(rows, out, note):
    if not rows:
        sys.exit("plot.py: peers.csv has no rows")
    containers = list(dict.fromkeys(row["container"] for row in rows))
    # Ten colours of the default cycle; twenty pairs of shades past ten lines.
    palette = plt.get_cmap("tab20" if len(containers) > 10 else "tab10")
    colours = lambda number: palette(number % palette.N)  # noqa: E731
    figure, grid = plt.subplots(2, 4, figsize=(18, 8.5), squeeze=False)
    plain = matplotlib.ticker.FuncFormatter(lambda value, _: "%g" % value)
    # Minor ticks labelled at 2, 3 and 5 only, and only on an axis of less than
    # two decades, where the major ticks alone would be too few to read.
    some = matplotlib.ticker.FuncFormatter(
        lambda value, _: "%g" % value if ("%.0e" % value)[0] in "235" else "")
    for axes, (title, column, workloads) in zip(grid.flat, PEER_PANELS):
        for number, container in enumerate(containers):
            for workload, style in zip(workloads, ("-", "--")):
                points = sorted((int(row["n"]), float(row[column])) for row in rows
                                if row["container"] == container and row["workload"] == workload
                                and row[column] != "")
                if points:
                    axes.plot([n for n, _ in points], [value for _, value in points],
                              marker="os^vD<>p"[number % 8], color=colours(number),
                              linestyle=style, label=container if style == "-" else None)
        axes.set_xscale("log")
        if column != "bytes_per_item":
            axes.set_yscale("log")
            axes.yaxis.set_major_formatter(plain)
            low, high = axes.get_ylim()
            axes.yaxis.set_minor_formatter(some if high < 100 * low else
                                           matplotlib.ticker.NullFormatter())
            axes.tick_params(axis="y", which="minor", labelsize=7)
            axes.set_ylabel("ns per operation")
        else:
            axes.set_ylim(bottom=0)
            axes.set_ylabel("bytes per item")
        axes.set_title(title, fontsize=10)
        axes.set_xlabel("items n")
        axes.grid(True, which="both", alpha=0.3)
    handles, labels = grid[0][0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="upper center", ncol=min(len(containers), 6), fontsize=9)
    figure.text(0.01, 0.01, note, fontsize=7)
    figure.tight_layout(rect=(0, 0.05, 1, 0.92))
    figure.savefig(out, dpi=90)


# The measures of the ratios: (heading, workload, column).
RATIO_MEASURES = (
    ("random insert", "random", "add_ns"),
    ("tie insert", "ties", "add_ns"),
    ("in-order insert", "in-order", "add_ns"),
    ("pop after random inserts", "random", "pop_ns"),
    ("push", "push", "add_ns"),
    ("pop after pushes", "push", "pop_ns"),
    ("bytes per item, inserted", "random", "bytes_per_item"),
    ("bytes per item, pushed", "push", "bytes_per_item"),
)
# The libraries whose ratios are given; each is measured against the other
# containers of its kind of work.
RATIO_LIBRARIES = ("ordered_queue", "int_queue")


def peer_ratios(rows):
    """{(library, measure heading, n): (ratio, fastest peer)} over the rows."""
    ratios = {}
    for library in RATIO_LIBRARIES:
        mine = [row for row in rows if row["container"] == library]
        if not mine:
            continue
        work = mine[0]["work"]
        for heading, workload, column in RATIO_MEASURES:
            for row in mine:
                if row["workload"] != workload or row[column] == "":
                    continue
                peers = [(float(peer[column]), peer["container"]) for peer in rows
                         if peer["work"] == work and peer["container"] not in RATIO_LIBRARIES
                         and peer["workload"] == workload and peer["n"] == row["n"]
                         and peer[column] != ""]
                if peers and min(peers)[0] > 0:
                    best, name = min(peers)
                    ratios[(library, heading, int(row["n"]))] = (float(row[column]) / best, name)
    return ratios


def ratio_table(rows, ratios):
    """The ratios as Markdown: a table per library, a row per n, each cell the
    ratio and the fastest peer."""
    sizes = sorted({int(row["n"]) for row in rows})
    lines = []
    for library in RATIO_LIBRARIES:
        if not any(key[0] == library for key in ratios):
            continue
        lines.append("| `%s` over the fastest peer | " % library
                     + " | ".join(heading for heading, _, _ in RATIO_MEASURES) + " |")
        lines.append("|---" * (len(RATIO_MEASURES) + 1) + "|")
        for n in sizes:
            cells = []
            for heading, _, _ in RATIO_MEASURES:
                found = ratios.get((library, heading, n))
                cells.append("%.2f (`%s`)" % found if found else "—")
            lines.append("| n = 10^%d | " % (len(str(n)) - 1) + " | ".join(cells) + " |")
        lines.append("")
    return "\n".join(lines)


def peer_ratios_chart(rows, out, note):
    ratios = peer_ratios(rows)
    if not ratios:
        sys.exit("plot.py: peers.csv has no library with a peer of its kind")
    figure, grid = plt.subplots(2, 4, figsize=(18, 8.5), squeeze=False)
    for axes, (heading, _, _) in zip(grid.flat, RATIO_MEASURES):
        highest = max([ratio for (_, measure, _), (ratio, _) in ratios.items()
                       if measure == heading] + [1.0])
        for number, library in enumerate(RATIO_LIBRARIES):
            points = sorted((n, ratio) for (name, measure, n), (ratio, _) in ratios.items()
                            if name == library and measure == heading)
            if points:
                axes.plot([n for n, _ in points], [ratio for _, ratio in points],
                          marker="os"[number % 2], color="C%d" % number, label=library)
        axes.axhline(1.0, color="grey", linewidth=0.8, linestyle="--")
        axes.set_xscale("log")
        axes.set_ylim(0, 1.1 * highest)
        axes.set_title(heading, fontsize=10)
        axes.set_xlabel("items n")
        axes.set_ylabel("library / fastest peer of its kind")
        axes.grid(True, which="both", alpha=0.3)
    handles, labels = grid[0][0].get_legend_handles_labels()
    figure.legend(handles, labels, loc="upper center", ncol=2, fontsize=9)
    figure.text(0.01, 0.01, note, fontsize=7)
    figure.tight_layout(rect=(0, 0.05, 1, 0.95))
    figure.savefig(out, dpi=90)
    print(ratio_table(rows, ratios))


# Each chart: the CSV file it reads, the function that draws it, its file.
CHARTS = (
    ("timing.csv", wall_time_chart, "wall_time.png"),
    ("depth.csv", depth_chart, "depth.png"),
    ("peers.csv", peers_chart, "peers.png"),
    ("peers.csv", peer_ratios_chart, "peer_ratios.png"),
)


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: plot.py CSV_DIR OUT_DIR [NOTE]")
    source = pathlib.Path(sys.argv[1])
    target = pathlib.Path(sys.argv[2])
    note = textwrap.fill(sys.argv[3], 130) if len(sys.argv) == 4 else ""
    target.mkdir(parents=True, exist_ok=True)
    drawn = []
    for csv_name, chart, png_name in CHARTS:
        if (source / csv_name).is_file():
            chart(read_rows(source / csv_name), target / png_name, note)
            drawn.append(str(target / png_name))
    if not drawn:
        sys.exit("plot.py: none of %s in %s" % (", ".join(name for name, _, _ in CHARTS), source))
    print("plot.py: " + ", ".join(drawn))


if __name__ == "__main__":
    main()
