#!/usr/bin/env python3
"""Draws the two charts of bench/run.sh's CSV files into a folder:

    bench/plot.py CSV_DIR OUT_DIR [NOTE]

- wall_time.png: each program's median wall time on the mix against the
  floor's, for every place the transcripts went to (timing.csv);
- depth.png: the time per queued item of N pushes followed by one command,
  against N, for every command and program (depth.csv).

NOTE (the command and the machine, say) is printed under each chart. Needs
matplotlib (Debian: python3-matplotlib).
"""

import csv
import pathlib
import sys
import textwrap

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402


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


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: plot.py CSV_DIR OUT_DIR [NOTE]")
    source = pathlib.Path(sys.argv[1])
    target = pathlib.Path(sys.argv[2])
    note = textwrap.fill(sys.argv[3], 130) if len(sys.argv) == 4 else ""
    target.mkdir(parents=True, exist_ok=True)
    wall_time_chart(read_rows(source / "timing.csv"), target / "wall_time.png", note)
    depth_chart(read_rows(source / "depth.csv"), target / "depth.png", note)
    print("plot.py: %s and %s" % (target / "wall_time.png", target / "depth.png"))


if __name__ == "__main__":
    main()
