#!/bin/bash
# Writes the seed corpora of the fuzz targets.
#
#   make_corpus.sh e2e PROGRAMS OUT_DIR [CASE_DIR]
#       OUT_DIR/<program>/e2e-*: every end-to-end script,
#       CASE_DIR/<program>/*.in; and OUT_DIR/<program>/example-*: the
#       shipped example script, examples/<program>.in. The build runs this on
#       the cases it makes from the tables (none without Python 3); nothing of
#       it is committed.
#   make_corpus.sh originals PROGRAMS [OUT_DIR]
#       OUT_DIR/<target>/model-* (OUT_DIR defaults to fuzz/corpus): for the
#       two model targets, the hand-written operation sequences below.
#   make_corpus.sh check PROGRAMS
#       fails when fuzz/corpus holds other model-* seeds than `originals`
#       writes.
# PROGRAMS is the build's list of the programs, one a line:
# queue_programs.txt in a configured build folder.
#
# Seeds are named <origin>-<content hash>: a rerun replaces those of its
# origins, so removed cases drop out and identical scripts collapse into one
# file. Any other file in a corpus folder (a saved regression input,
# regression-<what>) is kept.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# Longer scripts are left out: the fuzzers run with -max_len=2048.
max_bytes=2048

models=(ordered_queue int_queue)
programs=()
# read_programs FILE
read_programs() {
    [[ -f $1 ]] || { echo "$0: $1: no list of programs (queue_programs.txt of a build)" >&2; exit 2; }
    mapfile -t programs <"$1"
}

# add_seed TARGET ORIGIN FILE; a longer file is only counted in left_out.
left_out=0
add_seed() {
    local hash
    if (($(wc -c <"$3") > max_bytes)); then
        left_out=$((left_out + 1))
        return
    fi
    hash=$(sha1sum <"$3" | cut -c1-16)
    cp "$3" "$corpus/$1/$2-$hash"
}

# clear_origins TARGET ORIGIN...: drops the target's earlier seeds of these
# origins.
clear_origins() {
    local target=$1 origin
    shift
    mkdir -p "$corpus/$target"
    for origin in "$@"; do
        rm -f "$corpus/$target/$origin"-*
    done
}

# add_bytes TARGET BYTES... (each a two-digit hex byte)
add_bytes() {
    local target=$1 file
    shift
    file=$(mktemp)
    printf '%b' "$(printf '\\x%s' "$@")" >"$file"
    add_seed "$target" model "$file"
    rm -f "$file"
}

# write_e2e OUT_DIR [CASE_DIR]
write_e2e() {
    local program script
    corpus=$1
    for program in "${programs[@]}"; do
        clear_origins "$program" e2e example
        add_seed "$program" example "$root/examples/$program.in"
        (($# > 1)) || continue
        for script in "$2/$program"/*.in; do
            if [[ -f $script ]]; then
                add_seed "$program" e2e "$script"
            fi
        done
    done
    if ((left_out)); then
        echo "fuzz seeds: $left_out scripts longer than $max_bytes bytes left out"
    fi
}

# write_originals OUT_DIR
write_originals() {
    local target
    corpus=$1
    for target in "${models[@]}"; do
        clear_origins "$target" model
    done

    # ordered_queue: the first byte picks the start-up (bit 0: ReleaseFn; bits
    # 1-2: 0 descending, 1 descending with extreme results, 2 ascending, 3 no
    # CompareFn). Then one byte per operation, modulo 15: 00 push v, 01 insert v,
    # 02 pop, 03 erase v, 04 item_at p, 05 size, 06 clear, 07 set_compare k,
    # 08 unset_compare, 09 set_release, 0a unset_release, 0b null item,
    # 0c null queue, 0d insert run s (1 + (s & 7) inserts, each behind the
    # tail, or tied with it when s & 8; the first into an empty queue takes
    # a value byte), 0e set_compare_data k (the CompareDataFn whose data is
    # order k). A value byte b stands for (b & 15) - 4; a position byte is
    # signed, 80 and 7f the extremes.
    # Insert 3, 7, 5; read every position and one outside; pop past empty.
    add_bytes ordered_queue 01 01 07 01 0b 01 09 04 00 04 01 04 02 04 03 04 ff 02 02 02 02
    # Push 5, 5, 7, 5, 3; erase 5 (head run, middle and tail); push after.
    add_bytes ordered_queue 01 00 09 00 09 00 0b 00 09 00 07 03 09 05 00 0d 04 02 06 05
    # No CompareFn: the first insert is taken, the second refused, erase finds
    # nothing; then an order arrives, the ReleaseFn leaves, nulls are refused.
    add_bytes ordered_queue 07 01 07 01 08 00 08 03 07 07 00 01 05 03 07 0a 06 0b 00 0b 01 0c 05
    # Extreme results, then ascending order over the same items, then none.
    add_bytes ordered_queue 03 01 06 01 06 01 0a 01 04 07 02 01 08 01 03 08 03 06 01 06 04 80 04 7f
    # Pushes and inserts mixed: the walk stops at the first item not ahead.
    add_bytes ordered_queue 01 00 05 00 09 01 07 01 04 00 00 01 0c 03 05 02 04 01
    # A run of eight inserts in order, a push that breaks it, an insert that
    # must walk, a run of ties, a new order and a run in it.
    add_bytes ordered_queue 01 0d 07 0f 00 0b 01 05 0d 0b 07 04 0d 03 03 09 02 02 0d 0f 01
    # Six runs of eight grow the queue past the length where the index
    # starts; inserts among them, a push, erases, the order reversed through
    # a CompareDataFn, pops, a run of ties and an insert in the new order.
    add_bytes ordered_queue 01 0d 07 0f 0d 07 0d 07 0d 07 0d 07 0d 07 01 03 01 09 01 0c 00 05 01 07 \
        03 05 0e 02 01 08 01 03 02 02 03 06 0d 0f 01 0a

    # int_queue: one byte per operation, modulo 8: 00 push v, 01 insert v,
    # 02 pop, 03 erase v, 04 item_at i, 05 size, 06 clear, 07 insert run s
    # (1 + (s & 7) inserts, each below the tail, or equal to it when s & 8;
    # the first into an empty queue takes a byte b for b % 20). A value byte below
    # fa stands for (b % 20) - 4; fa to ff are INT32_MIN, INT32_MIN + 1, -1, 0,
    # INT32_MAX - 1, INT32_MAX. An index byte is signed, 80 and 7f the extremes.
    # Push 5, 1, 9 and pop past empty.
    add_bytes int_queue 00 09 00 05 00 0d 02 02 02 02
    # Insert 5, 1, 9, 9; refuse -3 and -1 both ways; pop in order.
    add_bytes int_queue 01 09 01 05 01 0d 01 0d 01 01 00 fc 01 fc 02 02 02 02 02
    # 7, 7, 3, 7: erase 7 leaves 3 alone; push after; indexes around the ends.
    add_bytes int_queue 00 0b 00 0b 00 07 00 0b 03 0b 05 00 06 04 00 04 01 04 ff 04 80 04 7f
    # Extremes, erase of a negative, clear and reuse.
    add_bytes int_queue 00 fa 00 ff 01 fe 01 fd 03 fa 03 ff 03 fc 06 05 01 08 02
    # A run of eight inserts in order, a push that breaks it, an insert that
    # must scan, a run of ties, pops down to one value and a run after it.
    add_bytes int_queue 07 07 13 00 13 01 11 07 0b 02 02 02 02 02 02 02 02 02 02 02 02 02 07 03
    # Six runs of eight, down to a tail of zeros, grow the queue past the
    # length where the index starts; inserts among them, a push, erases and
    # pops, then a run of ties.
    add_bytes int_queue 07 07 13 07 07 07 07 07 07 07 07 07 07 01 05 01 0f 00 08 01 03 03 05 02 02 \
        01 09 03 04 07 0f 02
}

# original_sums DIR: the checksums of the model seeds in DIR.
original_sums() {
    (cd "$1" && find . -maxdepth 1 -type f -name 'model-*' -exec sha1sum {} + | sort -k2)
}

# check: compares fuzz/corpus with a fresh copy of the originals.
check_originals() {
    local fresh target status=0
    fresh=$(mktemp -d)
    write_originals "$fresh" >/dev/null
    for target in "${models[@]}"; do
        if ! diff <(original_sums "$fresh/$target") <(original_sums "$root/fuzz/corpus/$target")
        then
            echo "fuzz/corpus/$target: model seeds differ from make_corpus.sh originals"
            status=1
        fi
    done
    rm -rf "$fresh"
    return $status
}

usage() {
    echo "usage: $0 e2e PROGRAMS OUT_DIR [CASE_DIR] | originals PROGRAMS [OUT_DIR] |" \
        "check PROGRAMS" >&2
    exit 2
}
(($# >= 2)) || usage
read_programs "$2"
case $1 in
    e2e)
        (($# == 3 || $# == 4)) || usage
        shift 2
        write_e2e "$@"
        ;;
    originals)
        write_originals "${3:-$root/fuzz/corpus}"
        for target in "${models[@]}"; do
            echo "$target: $(find "$corpus/$target" -type f | wc -l) seeds"
        done
        ;;
    check) check_originals ;;
    *) usage ;;
esac
