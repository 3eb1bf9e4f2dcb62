#!/bin/bash
# Runs the end-to-end cases of all four programs, their allocation-failure
# sweeps and their odd-stream checks under valgrind's memcheck, on a plain
# Debug build (no sanitizer). Every leak, still-reachable blocks included,
# and every memory error makes valgrind exit with 99, which fails the case
# as a wrong exit status; valgrind's report goes to a log file of its own,
# so that clean runs leave standard error untouched and a finding is printed
# here in full. The scale tests are left out: a million items under
# memcheck take minutes.
#   .ci/valgrind.sh --judge LOGS STATUS
#       the verdict alone, on a folder of valgrind's logs and the test run's
#       exit status
set -euo pipefail
cd "$(dirname "$0")/.."

# judge LOGS STATUS: fails, printing every log that is not empty, when the
# test run exited STATUS other than 0 or a log in LOGS is not empty: a clean
# run leaves an empty log, anything else is a finding.
judge() {
    local logs=$1 status=$2 findings log
    findings=$(find "$logs" -type f ! -empty | sort)
    if [[ -n $findings ]]; then
        echo "valgrind reported:"
        for log in $findings; do
            echo "--- $log"
            cat "$log"
        done
        status=1
    elif ((status != 0)); then
        echo "valgrind: the test run failed (exit status $status)"
    fi
    if ((status != 0)); then
        return 1
    fi
    echo "valgrind: no errors, no leaks"
}

if [[ ${1:-} == --judge ]]; then
    (($# == 3)) || { echo "usage: .ci/valgrind.sh --judge LOGS STATUS" >&2; exit 2; }
    judge "$2" "$3" || exit 1
    exit
fi

build="build-valgrind"
logs=$PWD/$build/valgrind-logs
jobs=$(nproc)

valgrind_command=(valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=all
                  --errors-for-leak-kinds=all "--log-file=$logs/%p.log")
wrapper=$(IFS=';'; echo "${valgrind_command[*]}")

cmake -S . -B "$build" -DQUEUE_WERROR=ON -DQUEUE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
    -DQUEUE_SANITIZE= "-DQUEUE_TEST_WRAPPER=$wrapper"
cmake --build "$build" -j "$jobs"

rm -rf "$logs"
mkdir -p "$logs"
status=0
ctest --test-dir "$build" --output-on-failure --no-tests=error -j "$jobs" \
    -L '^(e2e|reliability)$' -LE '^scale$' || status=$?

judge "$logs" "$status" || exit 1
