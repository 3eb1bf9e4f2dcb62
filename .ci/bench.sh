#!/bin/bash
# Benchmarks: builds them in Release and runs each once on a tiny input, to
# show that they build and run, and draws the charts of that run. No timing is checked here: figures depend on
# the machine, and bench/README.md says how to measure them. Fails when
# anything does not build or does not run cleanly.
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

echo "-- instruction counts, tiny script"
bench/run.sh "$build" --quick --callgrind --annotate 3

echo "-- the mix pinned to one CPU, tiny script"
bench/run.sh "$build" --quick --mixes mix --pin 0 --csv "$build/bench-results-pinned"

# The charts of the smoke runs' CSV (ctest's bench.programs and
# bench.peers), into the build tree: they show that the plot script works,
# not figures to keep.
echo "-- charts of the tiny run"
/usr/bin/python3 bench/plot.py "$build/bench-results" "$build/bench-charts" "tiny smoke run"
