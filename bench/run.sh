#!/bin/bash
# Times the four programs on generated scripts against the input/output
# floor, or counts their instructions under callgrind and holds them to a
# recorded baseline; `bench/run.sh --help` tells how.
set -euo pipefail
export LC_ALL=C

die() {
    echo "run.sh: $*" >&2
    exit 1
}

help_text() {
    cat <<'HELP'
Times the four programs on generated scripts against the input/output floor
(io_floor), or counts their instructions under callgrind. Builds nothing: it
takes a build directory, best a Release one (cmake --preset bench).

  bench/run.sh BUILD_DIR [options]
    --runs N           timed runs per program and script, median kept (5)
    --seed S           seed of the script generator (1)
    --size MIX=N       scale of one mix: mix, stream (commands, 1000000 each),
                       insert, erase, print (items, 10000 each); may be repeated
    --programs LIST    comma-separated subset of the programs
    --mixes LIST       comma-separated subset of mix,stream,insert,erase,print,depth
    --depth LIST       queue depths of the depth mix (10000,100000,200000,1000000)
    --places LIST      where the timed transcripts go: build (the build tree's
                       file system), tmpfs (/dev/shm); both by default
    --pin CPU          run every timed program and floor on that one CPU
                       (taskset), which steadies the times on a shared machine
    --quick            tiny scripts and one run, to show that all of it works
    --callgrind        instruction counts on the mix and the deep script
                       instead of times
    --cg-commands N    commands of the callgrind mix (100000)
    --cg-depth N       depth of the deep script (50000): N inserts in no
                       order, then N commands at that depth; for text_driver
                       and int_driver
    --annotate N       with --callgrind, the N costliest functions of each
    --check-baseline   with --callgrind: compare each program's instructions
                       per command on each script with the baseline's
                       (bench/check_baseline.sh); fails when one rises by
                       more than 3 % on the baseline's toolchain, and only
                       reports on another
    --record-baseline  with --callgrind: write the baseline from this run
    --baseline FILE    the baseline (bench/callgrind_baseline.txt)
    --keep DIR         keep scripts, transcripts and callgrind files in DIR
    --csv DIR          where the CSV files go (BUILD_DIR/bench-results)
    --help             this text, on standard output

The mix is every command, per mille a 320, g 370, s 150, i 80, r 50, p 29,
c 1, at a depth of 16 or less, then q. Each transcript goes to a new file:
the old one is removed before the clock starts, so that no truncation is
timed. The depth mix times N pushes followed by one command, for every
command, per item: each of them is one pass at most, so every column stays
flat as N grows.

The baseline holds each program's instructions on the callgrind mix and on
the deep script, and the toolchain they were counted with: the compiler,
glibc, valgrind and the build's settings. The gate needs the baseline's
scripts (commands, depth and seed). The mix keeps every queue at 16 items
or fewer; the deep script's inserts land among tens of thousands, where
the skip index does the work, so an index that goes unused or costs more
fails there.

CSV files: timing.csv (program, mix, place, commands, bytes in and out,
median and floor microseconds), depth.csv (program, command, depth,
median microseconds) and callgrind.csv (program, commands, group,
instructions); bench/plot.py draws the charts from them.

Every program must exit with status 0 and write exactly the number of
trace lines that the generator predicts; anything else fails the run.
HELP
}

usage() {
    help_text >&2
    exit 2
}

[[ ${1:-} == --help ]] && { help_text; exit 0; }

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
all_programs=("${programs[@]}")
mixes=(mix stream insert erase print depth)
depths=(10000 100000 200000 1000000)
depth_commands=(a i r g p s c)
places=(build tmpfs)
declare -A size=([mix]=1000000 [stream]=1000000 [insert]=10000 [erase]=10000 [print]=10000)
quick=0
callgrind=0
cg_commands=100000
cg_depth=50000
# The deep script's programs: the integer queue's and one of the generic
# queue's.
deep_programs=(text_driver int_driver)
annotate=0
keep=""
csv=""
pin=""
check_baseline=0
record_baseline=0
baseline=$(cd "$(dirname "$0")" && pwd)/callgrind_baseline.txt

while (($#)); do
    case $1 in
        --runs) runs=${2:?}; runs_given=1; shift 2 ;;
        --seed) seed=${2:?}; shift 2 ;;
        --size)
            [[ ${2:-} =~ ^(mix|stream|insert|erase|print)=([0-9]+)$ ]] || usage
            size[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
            shift 2 ;;
        --programs) IFS=, read -r -a programs <<<"${2:?}"; shift 2 ;;
        --mixes) IFS=, read -r -a mixes <<<"${2:?}"; shift 2 ;;
        --depth) IFS=, read -r -a depths <<<"${2:?}"; shift 2 ;;
        --quick) quick=1; shift ;;
        --callgrind) callgrind=1; shift ;;
        --cg-commands) cg_commands=${2:?}; shift 2 ;;
        --cg-depth) cg_depth=${2:?}; shift 2 ;;
        --annotate) annotate=${2:?}; shift 2 ;;
        --keep) keep=${2:?}; shift 2 ;;
        --csv) csv=${2:?}; shift 2 ;;
        --places) IFS=, read -r -a places <<<"${2:?}"; shift 2 ;;
        --pin) pin=${2:?}; shift 2 ;;
        --check-baseline) check_baseline=1; shift ;;
        --record-baseline) record_baseline=1; shift ;;
        --baseline) baseline=${2:?}; shift 2 ;;
        --help) help_text; exit 0 ;;
        *) usage ;;
    esac
done
[[ $runs =~ ^[1-9][0-9]*$ ]] || die "--runs needs a positive count"
if ((check_baseline || record_baseline)); then
    ((callgrind)) || die "--check-baseline and --record-baseline go with --callgrind"
    ((!quick)) || die "the baseline is of the full callgrind mix, not of --quick"
fi
pinned=()
if [[ -n $pin ]]; then
    [[ $pin =~ ^[0-9]+$ ]] || die "--pin needs a CPU number"
    command -v taskset >/dev/null || die "--pin needs taskset (Debian's util-linux)"
    pinned=(taskset -c "$pin")
fi
if ((quick)); then
    size=([mix]=2000 [stream]=2000 [insert]=200 [erase]=300 [print]=200)
    depths=(200 2000)
    cg_commands=2000
    cg_depth=500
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

# Scratch files (scripts, untimed transcripts) on tmpfs where there is one.
cleanup=()
trap 'rm -rf "${cleanup[@]}"' EXIT
if [[ -n $keep ]]; then
    mkdir -p "$keep"
    work=$(cd "$keep" && pwd)
else
    scratch=/tmp
    [[ -d /dev/shm && -w /dev/shm ]] && scratch=/dev/shm
    work=$(mktemp -d "$scratch/queue-bench.XXXXXX")
    cleanup+=("$work")
fi

csv=${csv:-$build/bench-results}
mkdir -p "$csv"
csv=$(cd "$csv" && pwd)

# Where the timed transcripts go, by place name.
declare -A place_dir=()
for place in "${places[@]}"; do
    case $place in
        build)
            place_dir[build]=$(cd "$build" && pwd)/bench-out
            cleanup+=("${place_dir[build]}") ;;
        tmpfs)
            [[ -d /dev/shm && -w /dev/shm ]] || die "no tmpfs at /dev/shm"
            place_dir[tmpfs]=$(mktemp -d /dev/shm/queue-bench-out.XXXXXX)
            cleanup+=("${place_dir[tmpfs]}") ;;
        *) die "unknown place $place" ;;
    esac
done

# The value of one entry of the build's CMake cache, empty when it has none.
cache_value() {
    sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt" 2>/dev/null || true
}
build_type=$(cache_value CMAKE_BUILD_TYPE)
compiler=$(cache_value CMAKE_CXX_COMPILER)
echo "build: $build (${build_type:-unknown type}, ${compiler:-unknown compiler})"
echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo "scratch: $work ($(stat -f -c %T "$work"))"
for place in "${places[@]}"; do
    mkdir -p "${place_dir[$place]}"
    echo "transcripts, $place: ${place_dir[$place]} ($(stat -f -c %T "${place_dir[$place]}"))"
done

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

# Wall time of one run in microseconds, in elapsed. The output file is
# removed first, outside the clock, so that the run writes a new file.
time_run() {
    local script=$1 output=$2
    shift 2
    rm -f "$output"
    local start=$EPOCHREALTIME status=0
    "${pinned[@]}" "$@" <"$script" >"$output" || status=$?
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
    echo "runs: $runs per program, script and place, median kept; the floor runs in turn with each${pin:+; all on CPU $pin}"
    echo
    printf '%-16s %-6s %-5s %9s %8s %8s %9s %9s %7s %10s %9s\n' program script place commands \
        'in MB' 'out MB' 'median ms' 'floor ms' ratio 'cmds/s' 'RSS KiB'
    echo "program,mix,place,commands,in_bytes,out_bytes,median_us,floor_us,rss_kib" \
        >"$csv/timing.csv"
    local program place
    for mix in "${mixes[@]}"; do
        [[ $mix == depth ]] && continue
        [[ -n ${size[$mix]:-} ]] || die "unknown mix $mix"
        for program in "${programs[@]}"; do
            generate "$program" "$mix" "${size[$mix]}"
            local script=$work/$program.$mix.in
            check_run "$build/drivers/$program" "$script" "$work/$program.$mix.out" "$lines"
            local in_bytes rss
            in_bytes=$(stat -c %s "$script")
            rss=$(peak_rss "$script" "$work/$program.$mix.out" "$build/drivers/$program")
            for place in "${places[@]}"; do
                local output=${place_dir[$place]}/$program.$mix.out
                local floor_output=${place_dir[$place]}/floor.out
                local program_times=() floor_times=() run
                for ((run = 0; run < runs; ++run)); do
                    time_run "$script" "$output" "$build/drivers/$program"
                    program_times+=("$elapsed")
                    time_run "$script" "$floor_output" "$floor" "$out_bytes"
                    floor_times+=("$elapsed")
                done
                [[ $(stat -c %s "$floor_output") == "$out_bytes" ]] ||
                    die "io_floor wrote the wrong number of bytes"
                cmp -s "$output" "$work/$program.$mix.out" ||
                    die "$program wrote another transcript to $place"
                rm -f "$output" "$floor_output"
                local program_us floor_us
                program_us=$(median "${program_times[@]}")
                floor_us=$(median "${floor_times[@]}")
                echo "$program,$mix,$place,$commands,$in_bytes,$out_bytes,$program_us,$floor_us,$rss" \
                    >>"$csv/timing.csv"
                awk -v p="$program" -v m="$mix" -v w="$place" -v c="$commands" -v ib="$in_bytes" \
                    -v ob="$out_bytes" -v t="$program_us" -v f="$floor_us" -v r="$rss" 'BEGIN {
                        if (t < 1) t = 1
                        if (f < 1) f = 1
                        printf "%-16s %-6s %-5s %9d %8.2f %8.2f %9.1f %9.1f %7.2f %10.0f %9d\n",
                            p, m, w, c, ib / 1e6, ob / 1e6, t / 1e3, f / 1e3, t / f,
                            c / (t / 1e6), r
                    }'
            done
        done
    done
}

# N pushes then one command, for each command and depth N. The scripts of
# one depth run in turn, run by run, so that a change of the machine's load
# touches all of their medians alike.
depth_mode() {
    local depth
    for depth in "${depths[@]}"; do
        [[ $depth =~ ^[1-9][0-9]*$ ]] || die "--depth needs positive counts, not $depth"
    done
    echo
    echo "depth: N pushes, then one command; median of $runs runs each; ns per item: time / N"
    echo
    printf '%-16s %8s' program N
    local command
    for command in "${depth_commands[@]}"; do
        printf ' %9s' "$command ns"
    done
    echo
    echo "program,command,depth,median_us" >"$csv/depth.csv"
    local program
    for program in "${programs[@]}"; do
        for depth in "${depths[@]}"; do
            for command in "${depth_commands[@]}"; do
                generate "$program" "after-$command" "$depth"
                check_run "$build/drivers/$program" "$work/$program.after-$command.in" \
                    "$work/$program.after-$command.out" "$lines"
            done
            declare -A times=()
            local run
            for ((run = 0; run < runs; ++run)); do
                for command in "${depth_commands[@]}"; do
                    time_run "$work/$program.after-$command.in" \
                        "$work/$program.after-$command.out" "$build/drivers/$program"
                    times[$command]+=" $elapsed"
                done
            done
            printf '%-16s %8d' "$program" "$depth"
            for command in "${depth_commands[@]}"; do
                local us
                # shellcheck disable=SC2086 # the list of times, one per word
                us=$(median ${times[$command]})
                echo "$program,$command,$depth,$us" >>"$csv/depth.csv"
                awk -v t="$us" -v n="$depth" 'BEGIN { printf " %9.1f", t * 1e3 / n }'
            done
            echo
            unset times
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

# The self cost of every function of one run, file:function per line.
annotate_all() {
    local name=$1
    callgrind_annotate --inclusive=no --threshold=100 "$work/callgrind.$name.out" \
        >"$work/annotate.$name.txt" || die "callgrind_annotate failed on $work/callgrind.$name.out"
}

print_costliest() {
    local name=$1
    ((annotate > 0)) || return 0
    echo "  costliest functions of $name (self cost):"
    awk -v limit="$annotate" '
        /file:function/ { listing = 1; getline; next }
        listing && NF && shown < limit { print "    " $0; ++shown }
    ' "$work/annotate.$name.txt"
}

# The groups of the instruction counts, one row a group and an extended
# regular expression over a place as callgrind_annotate names it,
# "file:function". A cost goes to the group of the first row that matches
# its place, and to the rest when none does; the groups are shown in the
# order of their first rows. Inlined code counts under its own file (given
# debug information), so the rows over function names take what a shared
# header inlines into a group's functions. Files are matched by base name,
# so that they may move between folders. A group that collects nothing in
# a program's run fails the run, and so does a row that matches nothing in
# any program's run when every program is measured: a renamed file or
# function cannot move its costs to another group unseen. The byte scans of
# chunk_scan.h serve both sides: inlined into a writer they count as
# composing (by the function rows above theirs), anywhere else as reading.
cost_rows=(
    "handing lines to stdio"   'libio/.*(xsputn|overflow|do_write|file_write|fwrite|fputs|putc|iofflush|fflush)'
    "handing lines to stdio"   'mempcpy|(^|/)write\.c:|:__write'
    "composing lines"          '(^|/)trace\.cpp:'
    "composing lines"          'write_[a-z_]*item|trace_put'
    "operand and byte readers" '(^|/)operand\.cpp:'
    "operand and byte readers" '(^|/)stream_access\.h:'
    "operand and byte readers" '(^|/)chunk_scan\.h:'
    "operand and byte readers" 'read_[a-z_]*(item|operand)|read_or_drop|operand_read'
    "operand and byte readers" 'vfscanf|fscanf|strtol|ungetc|sputbackc|underflow|uflow|(^|/)read\.c:|:__read'
    "malloc and free"          '(^|/)malloc/|(^|/)arena\.c:|tcache'
)
rest_group="loop and queue (the rest)"
callgrind_groups=()
declare -A group_listed=()
for ((row = 0; row < ${#cost_rows[@]}; row += 2)); do
    if [[ -z ${group_listed[${cost_rows[row]}]:-} ]]; then
        group_listed[${cost_rows[row]}]=1
        callgrind_groups+=("${cost_rows[row]}")
    fi
done
callgrind_groups+=("$rest_group")
# The rows as a file, for awk.
printf '%s\t%s\n' "${cost_rows[@]}" >"$work/cost_rows.tsv"

# The costs of one program's run by row and by group: "row N COST" for
# every row and "group NAME<TAB>COST" for every group, the rest last.
group_costs() {
    awk -F'\t' -v rest="$rest_group" '
        FNR == NR { group[++rows] = $1; pattern[rows] = $2; next }
        /file:function/ { listing = 1; getline; next }
        !listing { next }
        !NF || /^-+$/ { exit }
        {
            split($0, field, " ")
            cost = field[1]
            gsub(",", "", cost)
            place = $0
            sub(/^[ 0-9,]+(\([ 0-9.%]+\))? +/, "", place)
            for (row = 1; row <= rows; ++row) {
                if (place ~ pattern[row]) {
                    break
                }
            }
            if (row <= rows) {
                hits[row] += cost
                total[group[row]] += cost
            } else {
                total[rest] += cost
            }
        }
        END {
            for (row = 1; row <= rows; ++row) {
                printf "row %d %d\n", row, hits[row]
                if (!(group[row] in shown)) {
                    shown[group[row]] = 1
                    printf "group %s\t%d\n", group[row], total[group[row]]
                }
            }
            printf "group %s\t%d\n", rest, total[rest]
        }
    ' "$work/cost_rows.tsv" "$work/annotate.$1.txt"
}

# The toolchain that instruction counts depend on, one "key value" line
# each: the compiler, glibc, valgrind and the build's settings.
toolchain_lines() {
    local compiler_version glibc_version flags=() sanitizers
    sanitizers=$(cache_value QUEUE_SANITIZE)
    compiler_version=$("$compiler" --version 2>/dev/null) || compiler_version="$compiler (no --version)"
    glibc_version=$(ldd --version 2>/dev/null) || glibc_version=$(getconf GNU_LIBC_VERSION)
    read -r -a flags <<<"$(cache_value CMAKE_CXX_FLAGS) $(cache_value "CMAKE_CXX_FLAGS_${build_type^^}")"
    echo "compiler ${compiler_version%%$'\n'*}"
    echo "glibc ${glibc_version%%$'\n'*}"
    echo "valgrind $(valgrind --version)"
    echo "build ${build_type:-(no type)} ${flags[*]}, LTO $(cache_value QUEUE_LTO)," \
        "portable stdio $(cache_value QUEUE_PORTABLE_STDIO), sanitizers ${sanitizers:-none}"
}

mix_line() {
    echo "mix $cg_commands commands, seed $seed"
    echo "deep $cg_depth items, seed $seed"
}

# The run's counts in the baseline's format: what --record-baseline keeps
# and what bench/check_baseline.sh holds to the baseline.
measured_lines() {
    toolchain_lines
    mix_line
    local program
    for program in "${programs[@]}"; do
        echo "program $program ${measured_commands[$program]} ${measured_ir[$program]}"
    done
    for program in "${!measured_deep_ir[@]}"; do
        echo "deep-program $program ${measured_deep_commands[$program]} ${measured_deep_ir[$program]}"
    done | sort -k 2,2
}

record_baseline_file() {
    {
        echo "# Instructions of each program on the callgrind mix and on the deep script,"
        echo "# and the toolchain that counted them; CI's bench stage fails when one"
        echo "# program's instructions per command on either rise by more than 3 % on"
        echo "# this toolchain. Written by"
        echo "#   bench/run.sh BUILD_DIR --callgrind --record-baseline"
        echo "# on a \`cmake --preset bench\` build; \"program NAME COMMANDS INSTRUCTIONS\""
        echo "# for the mix, \"deep-program NAME COMMANDS INSTRUCTIONS\" for the deep script."
        cat "$csv/callgrind_counts.txt"
    } >"$baseline.new"
    mv "$baseline.new" "$baseline"
    echo "baseline written: $baseline"
}

declare -A measured_ir=() measured_commands=() measured_deep_ir=() measured_deep_commands=()

# The deep script under callgrind, for those of deep_programs that run.
callgrind_deep() {
    local program selected
    echo
    echo "callgrind: deep script, $cg_depth inserts and $cg_depth commands at that depth"
    printf '%-30s %9s %14s %9s\n' program commands Ir Ir/cmd
    for program in "${deep_programs[@]}"; do
        selected=0
        [[ " ${programs[*]} " == *" $program "* ]] && selected=1
        ((selected)) || continue
        generate "$program" deep "$cg_depth"
        check_run "$build/drivers/$program" "$work/$program.deep.in" "$work/$program.deep.out" "$lines"
        callgrind_run "deep.$program" "$work/$program.deep.in" "$work/$program.deep.out" \
            "$build/drivers/$program"
        measured_deep_ir[$program]=$instructions
        measured_deep_commands[$program]=$commands
        echo "deep.$program,$commands,total,$instructions" >>"$csv/callgrind.csv"
        awk -v p="$program" -v c="$commands" -v i="$instructions" 'BEGIN {
            printf "%-30s %9d %14.0f %9.1f\n", p, c, i, i / c
        }'
    done
}

callgrind_mode() {
    command -v valgrind >/dev/null || die "valgrind is needed for --callgrind"
    echo "callgrind: mix of $cg_commands commands, instructions (Ir) of each whole run"
    echo
    local rows=() program
    declare -A row_hits=()
    echo "program,commands,group,instructions" >"$csv/callgrind.csv"
    for program in "${programs[@]}"; do
        generate "$program" mix "$cg_commands"
        local script=$work/$program.mix.in
        local output=$work/$program.mix.out
        check_run "$build/drivers/$program" "$script" "$output" "$lines"
        local program_ir floor_ir
        callgrind_run "$program" "$script" "$output" "$build/drivers/$program"
        program_ir=$instructions
        annotate_all "$program"
        callgrind_run "floor.$program" "$script" "$work/floor.out" "$floor" "$out_bytes"
        floor_ir=$instructions
        rows+=("$program $commands $program_ir $floor_ir")
        echo "$program,$commands,total,$program_ir" >>"$csv/callgrind.csv"
        echo "floor.$program,$commands,total,$floor_ir" >>"$csv/callgrind.csv"
        measured_ir[$program]=$program_ir
        measured_commands[$program]=$commands
        group_costs "$program" >"$work/groups.$program.txt" ||
            die "the costs of $program could not be grouped"
        local line kind row cost group
        while IFS= read -r line; do
            read -r kind row cost <<<"$line"
            if [[ $kind == row ]]; then
                row_hits[$row]=$((${row_hits[$row]:-0} + cost))
                continue
            fi
            line=${line#group }
            group=${line%%$'\t'*}
            cost=${line##*$'\t'}
            ((cost > 0)) || die "the group \"$group\" collected nothing in the run of $program:" \
                "a file or function of its rows in bench/run.sh was renamed"
            echo "$program,$commands,$group,$cost" >>"$csv/callgrind.csv"
        done <"$work/groups.$program.txt"
        if [[ $program == text_driver ]]; then
            # The literal baseline must write the very same transcript.
            callgrind_run literal_text_driver "$script" "$work/literal.out" "$literal"
            annotate_all literal_text_driver
            cmp -s "$output" "$work/literal.out" ||
                die "literal_text_driver and text_driver wrote different transcripts"
            rows+=("literal_text_driver(baseline) $commands $instructions $floor_ir")
        fi
    done
    if [[ $(printf '%s\n' "${programs[@]}" | sort -u) == $(printf '%s\n' "${all_programs[@]}" | sort -u) ]]; then
        for ((row = 1; 2 * row <= ${#cost_rows[@]}; ++row)); do
            ((${row_hits[$row]:-0} > 0)) ||
                die "the row '${cost_rows[2 * row - 1]}' of \"${cost_rows[2 * row - 2]}\" matched" \
                    "nothing in any program's run: a file or function was renamed"
        done
    fi
    printf '%-30s %9s %14s %9s %14s %7s\n' program commands Ir Ir/cmd 'floor Ir' ratio
    local row
    for row in "${rows[@]}"; do
        # shellcheck disable=SC2086
        set -- $row
        awk -v p="$1" -v c="$2" -v i="$3" -v f="$4" 'BEGIN {
            printf "%-30s %9d %14.0f %9.1f %14.0f %7.2f\n", p, c, i, i / c, f, i / f
        }'
    done
    echo
    echo "instructions per command by group (self cost of each source file and function):"
    printf '%-28s' group
    for program in "${programs[@]}"; do
        printf ' %16s' "$program"
    done
    echo
    for group in "${callgrind_groups[@]}" total; do
        printf '%-28s' "$group"
        for program in "${programs[@]}"; do
            awk -F, -v p="$program" -v g="$group" '
                $1 == p && $3 == g { cost = $4; commands = $2 }
                END { printf " %16.1f", commands ? cost / commands : 0 }
            ' "$csv/callgrind.csv"
        done
        echo
    done
    for program in "${programs[@]}"; do
        print_costliest "$program"
        [[ $program == text_driver ]] && print_costliest literal_text_driver
    done
    callgrind_deep
    measured_lines >"$csv/callgrind_counts.txt"
    ((record_baseline)) && record_baseline_file
    if ((check_baseline)); then
        echo
        "$(dirname "$0")/check_baseline.sh" "$baseline" "$csv/callgrind_counts.txt" || exit 1
    fi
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
echo
echo "CSV: $csv"
