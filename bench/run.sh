#!/bin/bash
# Times the four programs on generated scripts against the input/output
# floor (io_floor), or counts their instructions under callgrind. Builds
# nothing: it takes a build directory, best a Release one.
#
#   bench/run.sh BUILD_DIR [options]
#     --runs N         timed runs per program and script, median kept (5)
#     --seed S         seed of the script generator (1)
#     --size MIX=N     scale of one mix: stream (commands, 1000000), insert,
#                      erase, print (items, 10000 each); may be repeated
#     --programs LIST  comma-separated subset of the programs
#     --mixes LIST     comma-separated subset of stream,insert,erase,print,depth
#     --depth LIST     queue depths of the depth mix (10000,100000,200000,1000000)
#     --quick          tiny scripts and one run, to show that all of it works
#     --callgrind      instruction counts on the stream mix instead of times
#     --cg-commands N  commands of the callgrind script (100000)
#     --annotate N     with --callgrind, the N costliest functions of each
#     --keep DIR       keep scripts, transcripts and callgrind files in DIR
#
# The depth mix times N pushes followed by one p against the same N pushes
# followed by one s, per item: the print is one pass, so both columns stay
# flat as N grows and p/s stays small.
#
# Every program must exit with status 0 and write exactly the number of
# trace lines that the generator predicts; anything else fails the run.
set -euo pipefail
export LC_ALL=C

die() {
    echo "run.sh: $*" >&2
    exit 1
}

usage() {
    sed -n '2,19s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

(($# >= 1)) || usage
build=$1
shift
[[ $build == -* ]] && usage

runs=5
runs_given=0
seed=1
# Every program of the build, as it lists them.
[[ -f $build/queue_programs.txt ]] || die "$build/queue_programs.txt is missing: not a configured build"
mapfile -t programs <"$build/queue_programs.txt"
mixes=(stream insert erase print depth)
depths=(10000 100000 200000 1000000)
declare -A size=([stream]=1000000 [insert]=10000 [erase]=10000 [print]=10000)
quick=0
callgrind=0
cg_commands=100000
annotate=0
keep=""

while (($#)); do
    case $1 in
        --runs) runs=${2:?}; runs_given=1; shift 2 ;;
        --seed) seed=${2:?}; shift 2 ;;
        --size)
            [[ ${2:-} =~ ^(stream|insert|erase|print)=([0-9]+)$ ]] || usage
            size[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
            shift 2 ;;
        --programs) IFS=, read -r -a programs <<<"${2:?}"; shift 2 ;;
        --mixes) IFS=, read -r -a mixes <<<"${2:?}"; shift 2 ;;
        --depth) IFS=, read -r -a depths <<<"${2:?}"; shift 2 ;;
        --quick) quick=1; shift ;;
        --callgrind) callgrind=1; shift ;;
        --cg-commands) cg_commands=${2:?}; shift 2 ;;
        --annotate) annotate=${2:?}; shift 2 ;;
        --keep) keep=${2:?}; shift 2 ;;
        *) usage ;;
    esac
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs needs a positive count"
if ((quick)); then
    size=([stream]=2000 [insert]=200 [erase]=300 [print]=200)
    depths=(200 2000)
    cg_commands=2000
    ((runs_given)) || runs=1
fi

generator=$build/bench/script_gen
floor=$build/bench/io_floor
literal=$build/bench/literal_text_driver
for binary in "$generator" "$floor" "$literal"; do
    [[ -x $binary ]] || die "$binary is missing: build $build first"
done
for program in "${programs[@]}"; do
    [[ -x $build/drivers/$program ]] || die "$build/drivers/$program is missing"
done

# Scratch files on tmpfs where there is one, so that the program and the
# floor write their transcripts to memory alike.
if [[ -n $keep ]]; then
    mkdir -p "$keep"
    work=$(cd "$keep" && pwd)
else
    scratch=/tmp
    [[ -d /dev/shm && -w /dev/shm ]] && scratch=/dev/shm
    work=$(mktemp -d "$scratch/queue-bench.XXXXXX")
    trap 'rm -rf "$work"' EXIT
fi

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
echo "build: $build (${build_type:-unknown type}, ${compiler:-unknown compiler})"
echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo "scratch: $work ($(stat -f -c %T "$work"))"

# Writes the script to $work/PROGRAM.MIX.in and sets commands and lines.
generate() {
    local program=$1 mix=$2 scale=$3
    local script=$work/$program.$mix.in
    "$generator" "$program" "$mix" "$scale" "$seed" >"$script" 2>"$work/counts" ||
        die "script_gen $program $mix: $(cat "$work/counts")"
    read -r commands lines <"$work/counts"
}

# Runs a program on a script once, fails unless its status is 0 and it wrote
# the expected number of lines, and sets out_bytes.
check_run() {
    local binary=$1 script=$2 output=$3 expected_lines=$4
    local status=0
    "$binary" <"$script" >"$output" || status=$?
    ((status == 0)) || die "$binary exited with status $status on $script"
    local got
    got=$(wc -l <"$output")
    ((got == expected_lines)) ||
        die "$binary wrote $got lines on $script, expected $expected_lines"
    out_bytes=$(stat -c %s "$output")
}

# Wall time of one run in microseconds, in elapsed.
time_run() {
    local script=$1 output=$2
    shift 2
    local start=$EPOCHREALTIME status=0
    "$@" <"$script" >"$output" || status=$?
    local end=$EPOCHREALTIME
    ((status == 0)) || die "$* exited with status $status on $script"
    elapsed=$((10#${end/./} - 10#${start/./}))
}

median() {
    printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"
}

peak_rss() {
    local script=$1 output=$2
    shift 2
    /usr/bin/time -f %M -o "$work/rss" "$@" <"$script" >"$output" ||
        die "$* failed under /usr/bin/time on $script"
    tail -n 1 "$work/rss"
}

timing_mode() {
    local mix main=0
    for mix in "${mixes[@]}"; do
        [[ $mix == depth ]] || main=1
    done
    ((main)) || return 0
    [[ -x /usr/bin/time ]] || die "/usr/bin/time (GNU time) is needed for the peak RSS"
    echo "runs: $runs per program and script, median kept; the floor runs in turn with each"
    echo
    printf '%-16s %-6s %9s %8s %8s %9s %9s %7s %10s %9s %9s\n' program script commands \
        'in MB' 'out MB' 'median ms' 'floor ms' ratio 'cmds/s' 'in MB/s' 'RSS KiB'
    local program
    for mix in "${mixes[@]}"; do
        [[ $mix == depth ]] && continue
        [[ -n ${size[$mix]:-} ]] || die "unknown mix $mix"
        for program in "${programs[@]}"; do
            generate "$program" "$mix" "${size[$mix]}"
            local script=$work/$program.$mix.in
            local output=$work/$program.$mix.out
            check_run "$build/drivers/$program" "$script" "$output" "$lines"
            local in_bytes
            in_bytes=$(stat -c %s "$script")
            local rss
            rss=$(peak_rss "$script" "$output" "$build/drivers/$program")
            peak_rss "$script" "$work/floor.out" "$floor" "$out_bytes" >/dev/null
            local program_times=() floor_times=() run
            for ((run = 0; run < runs; ++run)); do
                time_run "$script" "$output" "$build/drivers/$program"
                program_times+=("$elapsed")
                time_run "$script" "$work/floor.out" "$floor" "$out_bytes"
                floor_times+=("$elapsed")
            done
            [[ $(stat -c %s "$work/floor.out") == "$out_bytes" ]] ||
                die "io_floor wrote the wrong number of bytes"
            local program_us floor_us
            program_us=$(median "${program_times[@]}")
            floor_us=$(median "${floor_times[@]}")
            awk -v p="$program" -v m="$mix" -v c="$commands" -v ib="$in_bytes" \
                -v ob="$out_bytes" -v t="$program_us" -v f="$floor_us" -v r="$rss" 'BEGIN {
                    if (t < 1) t = 1
                    if (f < 1) f = 1
                    printf "%-16s %-6s %9d %8.2f %8.2f %9.1f %9.1f %7.2f %10.0f %9.1f %9d\n",
                        p, m, c, ib / 1e6, ob / 1e6, t / 1e3, f / 1e3, t / f,
                        c / (t / 1e6), ib / t, r
                }'
        done
    done
}

# N pushes then p, against the same pushes then s, for each depth N. The two
# scripts run in turn, run by run, so that a change of the machine's load
# touches both medians alike.
depth_mode() {
    local depth
    for depth in "${depths[@]}"; do
        [[ $depth =~ ^[1-9][0-9]*$ ]] || die "--depth needs positive counts, not $depth"
    done
    echo
    echo "depth: N pushes, then p or s; median of $runs runs each; per item: time / N"
    echo
    printf '%-16s %8s %9s %9s %10s %10s %6s\n' program N 'p ms' 's ms' 'p ns/item' \
        's ns/item' 'p/s'
    local program
    for program in "${programs[@]}"; do
        for depth in "${depths[@]}"; do
            local kind
            for kind in print count; do
                generate "$program" "$kind" "$depth"
                check_run "$build/drivers/$program" "$work/$program.$kind.in" \
                    "$work/$program.$kind.out" "$lines"
            done
            local print_times=() count_times=() run
            for ((run = 0; run < runs; ++run)); do
                time_run "$work/$program.print.in" "$work/$program.print.out" \
                    "$build/drivers/$program"
                print_times+=("$elapsed")
                time_run "$work/$program.count.in" "$work/$program.count.out" \
                    "$build/drivers/$program"
                count_times+=("$elapsed")
            done
            local print_us count_us
            print_us=$(median "${print_times[@]}")
            count_us=$(median "${count_times[@]}")
            awk -v p="$program" -v n="$depth" -v t="$print_us" -v s="$count_us" 'BEGIN {
                if (s < 1) s = 1
                printf "%-16s %8d %9.1f %9.1f %10.1f %10.1f %6.2f\n",
                    p, n, t / 1e3, s / 1e3, t * 1e3 / n, s * 1e3 / n, t / s
            }'
        done
    done
}

# Instructions that callgrind counted for one run; sets instructions.
callgrind_run() {
    local name=$1 script=$2 output=$3
    shift 3
    local status=0
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.$name.out" "$@" \
        <"$script" >"$output" 2>"$work/callgrind.$name.log" || status=$?
    ((status == 0)) || die "$* exited with status $status under callgrind"
    instructions=$(sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p' "$work/callgrind.$name.log")
    [[ -n $instructions ]] || die "no instruction count in $work/callgrind.$name.log"
}

print_costliest() {
    local name=$1
    ((annotate > 0)) || return 0
    echo "  costliest functions of $name (self cost):"
    callgrind_annotate --inclusive=no "$work/callgrind.$name.out" >"$work/annotate.$name.txt" ||
        die "callgrind_annotate failed on $work/callgrind.$name.out"
    awk -v limit="$annotate" '
        /file:function/ { listing = 1; getline; next }
        listing && NF && shown < limit { print "    " $0; ++shown }
    ' "$work/annotate.$name.txt"
}

callgrind_mode() {
    command -v valgrind >/dev/null || die "valgrind is needed for --callgrind"
    echo "callgrind: stream mix of $cg_commands commands, instructions (Ir) of each whole run"
    echo
    local rows=() program
    for program in "${programs[@]}"; do
        generate "$program" stream "$cg_commands"
        local script=$work/$program.stream.in
        local output=$work/$program.stream.out
        check_run "$build/drivers/$program" "$script" "$output" "$lines"
        local program_ir floor_ir
        callgrind_run "$program" "$script" "$output" "$build/drivers/$program"
        program_ir=$instructions
        callgrind_run "floor.$program" "$script" "$work/floor.out" "$floor" "$out_bytes"
        floor_ir=$instructions
        rows+=("$program $commands $program_ir $floor_ir")
        if [[ $program == text_driver ]]; then
            # The literal baseline must write the very same transcript.
            callgrind_run literal_text_driver "$script" "$work/literal.out" "$literal"
            cmp -s "$output" "$work/literal.out" ||
                die "literal_text_driver and text_driver wrote different transcripts"
            rows+=("literal_text_driver(baseline) $commands $instructions $floor_ir")
        fi
    done
    printf '%-30s %9s %14s %9s %14s %7s\n' program commands Ir Ir/cmd 'floor Ir' ratio
    local row
    for row in "${rows[@]}"; do
        # shellcheck disable=SC2086
        set -- $row
        awk -v p="$1" -v c="$2" -v i="$3" -v f="$4" 'BEGIN {
            printf "%-30s %9d %14d %9.1f %14d %7.2f\n", p, c, i, i / c, f, i / f
        }'
    done
    for program in "${programs[@]}"; do
        print_costliest "$program"
        [[ $program == text_driver ]] && print_costliest literal_text_driver
    done
    return 0
}

if ((callgrind)); then
    callgrind_mode
else
    timing_mode
    for mix in "${mixes[@]}"; do
        if [[ $mix == depth ]]; then
            depth_mode
        fi
    done
fi
