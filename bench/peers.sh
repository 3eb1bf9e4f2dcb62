#!/bin/bash
# Runs peer_bench (the queues beside GLib's, abseil's and the standard
# containers) and writes its CSV. Builds nothing: it takes a build
# directory, best one of the bench preset (Release, with GLib and abseil).
#
#   bench/peers.sh BUILD_DIR [options]
#     --pin CPU       run on that one CPU (taskset)
#     --runs N        runs of every row, interleaved, the fastest kept (5)
#     --sizes LIST    item counts (1000,10000,100000,1000000)
#     --max-linear N  the most items of a row whose inserts walk a list, O(n)
#                     each (10000); 0: no cap
#     --containers L  --workloads L   subsets, by name (peer_bench's usage)
#     --quick         tiny sizes and one run, to show that all of it works
#     --csv DIR       where peers.csv goes (BUILD_DIR/bench-results)
#
# The table is printed once the CSV is written.
set -euo pipefail
export LC_ALL=C

die() {
    echo "peers.sh: $*" >&2
    exit 1
}

usage() {
    sed -n '2,16s/^# \{0,1\}//p' "$0" >&2
    exit 2
}

(($# >= 1)) || usage
build=$1
shift
[[ $build == -* ]] && usage

args=()
csv=""
pin=""
while (($#)); do
    case $1 in
        --pin) pin=${2:?}; shift 2 ;;
        --runs | --sizes | --max-linear | --containers | --workloads) args+=("$1" "${2:?}"); shift 2 ;;
        --quick) args+=(--sizes 100,1000 --runs 1); shift ;;
        --csv) csv=${2:?}; shift 2 ;;
        *) usage ;;
    esac
done

binary=$build/bench/peer_bench
[[ -x $binary ]] || die "$binary is missing: build $build first"
pinned=()
if [[ -n $pin ]]; then
    [[ $pin =~ ^[0-9]+$ ]] || die "--pin needs a CPU number"
    command -v taskset >/dev/null || die "--pin needs taskset (Debian's util-linux)"
    pinned=(taskset -c "$pin")
fi
csv=${csv:-$build/bench-results}
mkdir -p "$csv"

build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
compiler=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
echo "build: $build (${build_type:-unknown type}, ${compiler:-unknown compiler})"
echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)," \
    "load average $(cut -d ' ' -f 1-3 /proc/loadavg)${pin:+; on CPU $pin}"

"${pinned[@]}" "$binary" "${args[@]}" >"$csv/peers.csv.part"
mv "$csv/peers.csv.part" "$csv/peers.csv"
echo
# The first seven columns aligned, numbers to the right (awk reads the file
# twice: widths, then rows), then what each container holds and how it compares, once each.
awk -F , 'FNR == NR { for (i = 1; i <= 7; i++) if (length($i) > w[i]) w[i] = length($i); next }
    { for (i = 1; i <= 7; i++) printf (i <= 2 ? "%-*s%s" : "%*s%s"), w[i], $i, (i < 7 ? "  " : "\n") }' \
    "$csv/peers.csv" "$csv/peers.csv"
echo
awk -F , 'NR > 1 && !seen[$1]++ { printf "%-26s %-7s items: %s; comparison: %s\n", $1, $10, $8, $9 }' \
    "$csv/peers.csv"
echo "CSV: $csv/peers.csv"
