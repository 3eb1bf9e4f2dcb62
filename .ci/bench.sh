#!/bin/bash
# Benchmarks: builds them in Release and runs each once on a tiny input, to
# show that they build and run. No timing is checked here: figures depend on
# the machine, and bench/README.md says how to measure them. Fails when
# anything does not build or does not run cleanly.
set -euo pipefail
cd "$(dirname "$0")/.."

build="build-bench"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DQUEUE_WERROR=ON -DQUEUE_BUILD_TESTS=OFF \
    -DQUEUE_BUILD_BENCH=ON
cmake --build "$build" -j "$(nproc)"

echo "-- micro-benchmarks, about a millisecond each"
"$build/bench/queue_bench" --benchmark_min_time=0.001

echo "-- programs against the floor, tiny scripts"
bench/run.sh "$build" --quick

echo "-- instruction counts, tiny script"
bench/run.sh "$build" --quick --callgrind --annotate 3
