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
set -euo pipefail

readonly ITEMS=1000000
readonly ROUNDS=20
readonly ROUND_ITEMS=50000
readonly STACK_KIB=256

# The operand of item number N, as each program reads it: increasing with N
# in the program's own order.
operand_format() {
    case $1 in
        text_driver) echo 'w%07d' ;;
        pair_driver) echo '%d w' ;;
        *) echo '%d' ;;
    esac
}

# The trace form of that operand, as the program writes it back.
trace_format() {
    case $1 in
        text_driver) echo "'w%07d'" ;;
        pair_driver) echo "(%d, 'w')" ;;
        *) echo '%d' ;;
    esac
}

generate() {
    local program=$1 kind=$2
    local format
    format=$(operand_format "$program")
    case $kind in
        million | print)
            awk -v n="$ITEMS" -v f="$format" -v kind="$kind" 'BEGIN {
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
            awk -v rounds="$ROUNDS" -v n="$ROUND_ITEMS" -v f="$format" 'BEGIN {
                for (r = 0; r < rounds; r++) {
                    for (i = 0; i < n; i++)
                        printf "a " f "\n", i
                    print "s"
                    print "c"
                }
                print "s"
            }'
            ;;
        *)
            echo "unknown script kind $kind" >&2
            return 1
            ;;
    esac
}

# Reads the program's output and prints nothing when it is the expected one,
# else what differs.
verify() {
    local program=$1 kind=$2
    local item
    item=$(trace_format "$program")
    case $kind in
        million)
            # The head holds the last insert: the greatest multiple of ten.
            awk -v n="$ITEMS" -v item="$item" '
                BEGIN {
                    last = n - 1 - (n - 1) % 10
                    want_pop = sprintf("QUEUE POP VALUE " item, last)
                    want_erase = sprintf("QUEUE ERASE " item " RETURN VALUE 1", 0)
                    want_size = "QUEUE SIZE: " (n - 2)
                }
                NR <= n {
                    command = NR % 10 == 1 ? "INSERT " : "PUSH "
                    want = sprintf("QUEUE " command item " RETURN VALUE 1", NR - 1)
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
            awk -v n="$ITEMS" -v item="$item" '
                function push_line(line, number) {
                    number = line - 1
                    want = sprintf("QUEUE " (number % 10 == 0 ? "INSERT " : "PUSH ") item \
                                   " RETURN VALUE 1", number)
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
                    want = sprintf("QUEUE PRINT ITEM[%d] = " item, position, number)
                }
                {
                    if (NR <= n)
                        push_line(NR)
                    else if (NR <= 2 * n)
                        print_line(NR)
                    else
                        want = "QUEUE SIZE: " n
                    if ($0 != want && bad++ < 5) print "line " NR ": " $0 " (expected " want ")"
                }
                END { if (NR != 2 * n + 1) print NR " lines, expected " 2 * n + 1 }'
            ;;
        refill)
            awk -v rounds="$ROUNDS" -v n="$ROUND_ITEMS" -v item="$item" '
                {
                    position = (NR - 1) % (n + 2)
                    if (NR == rounds * (n + 2) + 1)
                        want = "QUEUE SIZE: 0"
                    else if (position < n)
                        want = sprintf("QUEUE PUSH " item " RETURN VALUE 1", position)
                    else if (position == n)
                        want = "QUEUE SIZE: " n
                    else
                        want = "QUEUE CLEAR"
                    if ($0 != want && bad++ < 5) print "line " NR ": " $0 " (expected " want ")"
                }
                END { if (NR != rounds * (n + 2) + 1) print NR " lines, expected " rounds * (n + 2) + 1 }'
            ;;
    esac
}

check() {
    local program=$1 binary=$2 kind=$3
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    generate "$program" "$kind" >"$work/script"
    local status=0
    (
        ulimit -s "$STACK_KIB"
        exec "$binary" <"$work/script" >"$work/out" 2>"$work/err"
    ) || status=$?
    local failed=0
    if ((status != 0)); then
        echo "FAIL: $program $kind: exit status $status, expected 0"
        failed=1
    fi
    if [[ -s $work/err ]]; then
        echo "FAIL: $program $kind: standard error:"
        head -20 "$work/err"
        failed=1
    fi
    verify "$program" "$kind" <"$work/out" >"$work/differences"
    if [[ -s $work/differences ]]; then
        echo "FAIL: $program $kind: standard output:"
        cat "$work/differences"
        failed=1
    fi
    ((failed == 0)) && echo "$program $kind: $(wc -l <"$work/out") lines as expected"
    return "$failed"
}

case ${1-} in
    generate) generate "$2" "$3" ;;
    check) check "$2" "$3" "$4" ;;
    *)
        echo "usage: scale.sh check PROGRAM BINARY million|print|refill | generate PROGRAM million|print|refill" >&2
        exit 2
        ;;
esac
