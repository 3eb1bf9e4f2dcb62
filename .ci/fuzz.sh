#!/bin/bash
# Fuzzing stage: builds the libFuzzer targets with clang++ under
# AddressSanitizer and UndefinedBehaviorSanitizer, replays the seed corpora
# (the committed seeds and the end-to-end scripts the build copies), then runs
# every target for a bounded time on a scratch copy of its seeds, so the
# committed corpus never grows here. Any crash, leak,
# undefined behaviour, timeout, memory blow-up or model mismatch fails the
# stage; the inputs behind it are printed and kept.
#
# FUZZ_SECONDS overrides the time per target.
#   .ci/fuzz.sh --judge SCRATCH TARGET...
#       the verdict alone, on runs laid out as this stage lays them out
set -euo pipefail
cd "$(dirname "$0")/.."

# judge_runs SCRATCH TARGET...: the table of the runs in SCRATCH, one folder
# a target with the fuzzer's exit status, its log and its artifacts; fails,
# printing the end of each failed run's log and its inputs, when a run
# exited non-zero, left an input behind or executed nothing.
judge_runs() {
    local scratch=$1 target dir status executions rate cov_start cov_end artifacts result artifact
    local failed=0
    shift
    local targets=("$@")
    printf '%-17s %11s %8s %13s  %s\n' target executions exec/s cov result
    for target in "${targets[@]}"; do
        dir=$scratch/$target
        status=$(cat "$dir/status" 2>/dev/null || echo none)
        executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" 2>/dev/null || true)
        rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$dir/log" 2>/dev/null || true)
        cov_start=$(grep -m1 -o 'INITED cov: [0-9]*' "$dir/log" 2>/dev/null | grep -o '[0-9]*$' || true)
        cov_end=$(grep -o 'cov: [0-9]*' "$dir/log" 2>/dev/null | tail -1 | grep -o '[0-9]*$' || true)
        artifacts=$(find "$dir/artifacts" -type f 2>/dev/null | sort)
        result=ok
        if [[ $status != 0 || -n $artifacts || -z $executions ]]; then
            result="FAILED (exit status $status)"
            failed=1
        fi
        printf '%-17s %11s %8s %13s  %s\n' "$target" "${executions:-?}" "${rate:-?}" \
            "${cov_start:-?} -> ${cov_end:-?}" "$result"
    done

    if ((failed)); then
        for target in "${targets[@]}"; do
            dir=$scratch/$target
            status=$(cat "$dir/status" 2>/dev/null || echo none)
            artifacts=$(find "$dir/artifacts" -type f 2>/dev/null | sort)
            [[ $status == 0 && -z $artifacts ]] && continue
            echo "== $target: end of the fuzzer's log"
            tail -n 60 "$dir/log" 2>/dev/null || true
            for artifact in $artifacts; do
                echo "== $target: $artifact ($(wc -c <"$artifact") bytes; first 512 shown)"
                head -c 512 "$artifact" | od -A d -c
            done
        done
        echo "fuzzing found problems; logs and inputs are kept in $scratch"
        return 1
    fi
}

if [[ ${1:-} == --judge ]]; then
    (($# >= 3)) || { echo "usage: .ci/fuzz.sh --judge SCRATCH TARGET..." >&2; exit 2; }
    judge_runs "${@:2}" || exit 1
    echo "fuzzing: no findings"
    exit
fi

build=build-fuzz
jobs=$(nproc)

echo "-- building the fuzz targets in $build"
mkdir -p "$build"
if ! cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DQUEUE_WERROR=ON \
    -DQUEUE_SANITIZE=address,undefined -DQUEUE_BUILD_FUZZ=ON -DQUEUE_BUILD_TESTS=OFF \
    -DQUEUE_BUILD_BENCH=OFF >"$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    exit 1
fi
cmake --build "$build" -j "$jobs"
# The build lists the targets: one per program, then one per library.
mapfile -t targets <"$build/fuzz/fuzz_targets.txt"

# About 120 s of fuzzing in all, 30 to 60 s per target, as many targets at
# once as there are cores.
parallel=$((jobs < ${#targets[@]} ? jobs : ${#targets[@]}))
waves=$(((${#targets[@]} + parallel - 1) / parallel))
seconds=$((120 / waves))
seconds=$((seconds < 30 ? 30 : (seconds > 60 ? 60 : seconds)))
seconds=${FUZZ_SECONDS:-$seconds}

# Coverage feedback must come from the code under test, not only from the
# targets: the libraries must carry the coverage counters.
for library in queue/libordered_queue.a int_queue/libint_queue.a drivers/libqueue_drivers.a; do
    counters=$(nm "$build/$library" 2>/dev/null | grep -c __sanitizer_cov_8bit_counters_init || true)
    if ((counters == 0)); then
        echo "no coverage instrumentation in $build/$library"
        exit 1
    fi
done

echo "-- replaying the seed corpora"
ctest --test-dir "$build/fuzz" --output-on-failure -j "$jobs"

echo "-- fuzzing ${#targets[@]} targets for ${seconds} s each, $parallel at a time"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/queue-fuzz.XXXXXX")

# Writes the fuzzer's exit status to $scratch/<target>/status; a missing file
# means the run never got that far.
run_target() {
    local target=$1
    local dir=$scratch/$target
    mkdir -p "$dir/corpus" "$dir/artifacts"
    if [[ -d fuzz/corpus/$target ]]; then
        cp fuzz/corpus/"$target"/* "$dir/corpus/"
    fi
    if [[ -d $build/fuzz/corpus/$target ]]; then
        cp "$build/fuzz/corpus/$target"/* "$dir/corpus/"
    fi
    local status=0
    ASAN_OPTIONS=detect_leaks=1:quarantine_size_mb=64 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len=2048 -timeout=20 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" \
        "$dir/corpus" >"$dir/log" 2>&1 || status=$?
    echo "$status" >"$dir/status"
    # The runs are silent for their whole time; each says when it is over.
    echo "fuzzing: $target finished after ${seconds} s (exit status $status)"
}

running=0
for target in "${targets[@]}"; do
    run_target "$target" &
    running=$((running + 1))
    if ((running >= parallel)); then
        wait -n || true
        running=$((running - 1))
    fi
done
wait || true

judge_runs "$scratch" "${targets[@]}" || exit 1
rm -rf "$scratch"
echo "fuzzing: no findings"
