#!/bin/bash
# Benchmarks: builds them in Release and runs each once on a tiny input, to
# show that they build and run. No timing is checked here: figures depend on
# the machine, and bench/README.md says how to measure them. Fails when
# anything does not build or does not run cleanly.
set -euo pipefail
cd "$(dirname "$0")/.."

# The bench preset: Release, warnings as errors, no tests; its test preset
# runs the micro-benchmarks for about a millisecond each and the programs
# against the floor on tiny scripts.
build="build-bench"
cmake --preset bench
cmake --build --preset bench -j "$(nproc)"
ctest --preset bench -j "$(nproc)"

echo "-- instruction counts, tiny script"
bench/run.sh "$build" --quick --callgrind --annotate 3
