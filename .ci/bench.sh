#!/bin/bash
# Benchmarks: builds them in Release and runs each once on a tiny input, to
# show that they build and run, and draws the charts of that run. Then the
# programs' gate: their instructions per command on the callgrind mix against
# bench/callgrind_baseline.txt, with the wall time against the floor beside
# it. Only the instruction counts are checked (they do not move with the
# machine's load); bench/README.md says how to measure the rest. Fails when
# anything does not build or does not run cleanly, or when the gate fails.
set -euo pipefail
cd "$(dirname "$0")/.."

# The bench preset: Release, warnings as errors, no tests, GLib's containers
# among the peers; its test preset runs the micro-benchmarks for about a
# millisecond each, the programs against the floor on tiny scripts and the
# peer comparison at tiny sizes.
build="build-bench"
cmake --preset bench
cmake --build --preset bench -j "$(nproc)"
ctest --preset bench -j "$(nproc)"

# The gate: the 100,000-command mix under callgrind, and the deep script
# (50,000 items) for text_driver and int_driver; a program whose
# instructions per command on either rise by more than 3 % over the
# baseline fails on the baseline's toolchain, and is only reported on
# another.
echo "-- instruction counts on the callgrind mix, against the baseline"
bench/run.sh "$build" --callgrind --check-baseline --annotate 3

# Wall time against the floor beside it, on the 1,000,000-command mix, pinned
# to one CPU: reported, never checked, since it moves with the machine's load.
echo "-- wall time against the floor, the mix pinned to one CPU"
bench/run.sh "$build" --mixes mix --places tmpfs --pin 0 --csv "$build/bench-results-pinned"

# The charts of the smoke runs' CSV (ctest's bench.programs and
# bench.peers), into the build tree: they show that the plot script works,
# not figures to keep.
echo "-- charts of the tiny run"
/usr/bin/python3 bench/plot.py "$build/bench-results" "$build/bench-charts" "tiny smoke run"
