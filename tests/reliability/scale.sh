#!/bin/bash
# Large scripts, run with a small stack so that nothing may recurse with the
# queue's length.
#   scale.sh check PROGRAM BINARY million|print|refill
#   scale.sh generate PROGRAM million|print|refill   (the script on standard output)
#
# million: a million items, nine in ten pushed and one in ten inserted with
#   a value above every earlier one, so that each insert stops at the head;
#   then one pop, one erase of the very first item (a walk over the whole
#   queue) and the size; end of input releases the rest.
# print: the same million items, then a print of all of them and the size.
#   The inserts stand at the head, greatest first, and the pushes follow in
#   their order, so every print line is known from its position alone.
# refill: twenty times fifty thousand pushes, the size and a clear; then the
#   size of the emptied queue.
# No timing is checked: the run must end with status 0, nothing on standard
# error, and exactly the lines those commands write.
# The scripts are shaped so that every expected line follows from its
# position, and awk checks a million lines as they stream past. This is one
# of the four models of the programs' output; tests/e2e/long_cases.py says
# what each is kept for.
set -euo pipefail

readonly ITEMS=1000000
readonly ROUNDS=20
readonly ROUND_ITEMS=50000
readonly STACK_KIB=256

usage() {
    echo "usage: scale.sh check PROGRAM BINARY million|print|refill | generate PROGRAM million|print|refill" >&2
    exit 2
}
mode=${1-}
case $mode in
    check) (($# == 4)) || usage; program=$2 binary=$3 kind=$4 ;;
    generate) (($# == 3)) || usage; program=$2 kind=$3 ;;
    *) usage ;;
esac
case $kind in
    million | print | refill) ;;
    *) usage ;;
esac
# shellcheck source=tests/reliability/common.sh
source "$(dirname "$0")/common.sh"

# The trace form of item number N, as the program writes its operand back:
# the item's format with its text filled in.
item_format() {
    local format
    case $program in
        text_driver) format=$(line_format text_item) && echo "${format/\%s/$(operand_format)}" ;;
        pair_driver) format=$(line_format pair_item) && echo "${format/\%s/w}" ;;
        *) line_format int_item ;;
    esac
}

# The awk programs build the expected lines from these formats, the item's
# as item_format.
mapfile -t line_formats < <(awk_formats result pop print size clear)
line_formats+=(-v "item_format=$(item_format)")

generate() {
    case $kind in
        million | print)
            awk -v n="$ITEMS" -v f="$(operand_format)" -v kind="$kind" 'BEGIN {
                for (i = 0; i < n; i++) {
                    command = i % 10 == 0 ? "i " : "a "
                    printf command f "\n", i
                }
                if (kind == "print") {
                    print "p"
                } else {
                    print "g"
                    printf "r " f "\n", 0
                }
                print "s"
            }'
            ;;
        refill)
            awk -v rounds="$ROUNDS" -v n="$ROUND_ITEMS" -v f="$(operand_format)" 'BEGIN {
                for (r = 0; r < rounds; r++) {
                    for (i = 0; i < n; i++)
                        printf "a " f "\n", i
                    print "s"
                    print "c"
                }
                print "s"
            }'
            ;;
    esac
}

# Reads the program's output and prints nothing when it is the expected one,
# else what differs.
verify() {
    case $kind in
        million)
            # The head holds the last insert: the greatest multiple of ten.
            awk -v n="$ITEMS" "${line_formats[@]}" '
                function item(number) { return sprintf(item_format, number) }
                BEGIN {
                    last = n - 1 - (n - 1) % 10
                    want_pop = sprintf(pop_format, item(last))
                    want_erase = sprintf(result_format, "ERASE", item(0), 1)
                    want_size = sprintf(size_format, n - 2)
                }
                NR <= n {
                    command = NR % 10 == 1 ? "INSERT" : "PUSH"
                    want = sprintf(result_format, command, item(NR - 1), 1)
                    if ($0 != want && bad++ < 5) print "line " NR ": " $0 " (expected " want ")"
                    next
                }
                NR == n + 1 && $0 != want_pop { print "pop line: " $0; bad++ }
                NR == n + 2 && $0 != want_erase { print "erase line: " $0; bad++ }
                NR == n + 3 && $0 != want_size { print "size line: " $0; bad++ }
                END { if (NR != n + 3) print NR " lines, expected " n + 3 }'
            ;;
        print)
            # Position p < n / 10 holds insert number n / 10 - 1 - p, that is
            # item 10 (n / 10 - 1 - p); the rest hold the pushed items, the
            # numbers that are not multiples of ten, in increasing order.
            awk -v n="$ITEMS" "${line_formats[@]}" '
                function item(number) { return sprintf(item_format, number) }
                function push_line(line, number) {
                    number = line - 1
                    want = sprintf(result_format, number % 10 == 0 ? "INSERT" : "PUSH", item(number), 1)
                }
                function print_line(line, position, inserts, k, number) {
                    position = line - n - 1
                    inserts = n / 10
                    if (position < inserts) {
                        number = 10 * (inserts - 1 - position)
                    } else {
                        k = position - inserts
                        number = 10 * int(k / 9) + k % 9 + 1
                    }
                    want = sprintf(print_format, position, item(number))
                }
                {
                    if (NR <= n)
                        push_line(NR)
                    else if (NR <= 2 * n)
                        print_line(NR)
                    else
                        want = sprintf(size_format, n)
                    if ($0 != want && bad++ < 5) print "line " NR ": " $0 " (expected " want ")"
                }
                END { if (NR != 2 * n + 1) print NR " lines, expected " 2 * n + 1 }'
            ;;
        refill)
            awk -v rounds="$ROUNDS" -v n="$ROUND_ITEMS" "${line_formats[@]}" '
                {
                    position = (NR - 1) % (n + 2)
                    if (NR == rounds * (n + 2) + 1)
                        want = sprintf(size_format, 0)
                    else if (position < n)
                        want = sprintf(result_format, "PUSH", sprintf(item_format, position), 1)
                    else if (position == n)
                        want = sprintf(size_format, n)
                    else
                        want = clear_format
                    if ($0 != want && bad++ < 5) print "line " NR ": " $0 " (expected " want ")"
                }
                END { if (NR != rounds * (n + 2) + 1) print NR " lines, expected " rounds * (n + 2) + 1 }'
            ;;
    esac
}

check() {
    generate >"$work/script"
    local status=0
    (
        ulimit -s "$STACK_KIB"
        exec "$binary" <"$work/script" >"$work/out" 2>"$work/err"
    ) || status=$?
    ((status == 0)) || fail "$kind: exit status $status, expected 0"
    if [[ -s $work/err ]]; then
        fail "$kind: standard error:"
        head -20 "$work/err"
    fi
    verify <"$work/out" >"$work/differences"
    if [[ -s $work/differences ]]; then
        fail "$kind: standard output:"
        cat "$work/differences"
    fi
    ((failures == 0)) && echo "$program $kind: $(wc -l <"$work/out") lines as expected"
    ((failures == 0))
}

"$mode"
