#!/bin/bash
# One program on odd standard streams.
#   odd_streams.sh PROGRAM BINARY SCRIPT_DIR [WRAPPER...]
#
# Standard input closed, empty, /dev/null, an empty pipe or a directory
# (reads fail with EISDIR) is end of input: nothing written, status 0.
# Standard output on /dev/full or closed: the writes fail, which the program
# does not check, so each script of SCRIPT_DIR (<name>.in, .status) still
# ends with its own status and only its own message on standard error.
# Standard output into a pipe whose reader has gone: the default action of
# SIGPIPE (status 141) or the script's own status, no other crash, and no
# standard error beyond the script's message.
# The WRAPPER words go in front of every run but two kinds: those with a
# closed descriptor, which a wrapper's own files (valgrind's log) would
# fill, and the broken-pipe one, whose process dies mid-run with its memory
# still held.
set -euo pipefail

program=$1
binary=$2
script_dir=$3
shift 3
wrapper=("$@")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $program: $*"
    failures=$((failures + 1))
}

# shellcheck source=tests/reliability/messages.sh
source "$(dirname "$0")/messages.sh"

# expect LABEL STATUS EXPECTED_STATUS EXPECTED_ERR_FILE [EXPECT_NO_OUTPUT]
expect() {
    local label=$1 status=$2 expected_status=$3 expected_err=$4
    [[ $status == "$expected_status" ]] || fail "$label: exit status $status, expected $expected_status"
    if ! cmp -s "$work/err" "$expected_err"; then
        fail "$label: unexpected standard error:"
        sed 's/^/    /' "$work/err" | head -20
    fi
    if [[ ${5-} == no-output && -s $work/out ]]; then
        fail "$label: wrote to standard output:"
        head -5 "$work/out" | sed 's/^/    /'
    fi
}

: >"$work/nothing"
mkdir "$work/directory"

# Standard input that ends at once, one way or another.
status=0
"$binary" <&- >"$work/out" 2>"$work/err" || status=$?
expect "standard input closed" "$status" 0 "$work/nothing" no-output
for source in "$work/nothing" /dev/null "$work/directory"; do
    status=0
    "${wrapper[@]}" "$binary" <"$source" >"$work/out" 2>"$work/err" || status=$?
    expect "standard input from $source" "$status" 0 "$work/nothing" no-output
done
status=0
: | "${wrapper[@]}" "$binary" >"$work/out" 2>"$work/err" || status=$?
expect "standard input from an empty pipe" "$status" 0 "$work/nothing" no-output

# Standard output that cannot be written.
for script in "$script_dir"/*.in; do
    name=$(basename "$script" .in)
    expected_status=0
    [[ -f ${script%.in}.status ]] && expected_status=$(tr -d '[:space:]' <"${script%.in}.status")
    message_for "$expected_status" >"$work/message"
    status=0
    "${wrapper[@]}" "$binary" <"$script" >/dev/full 2>"$work/err" || status=$?
    expect "$name to /dev/full" "$status" "$expected_status" "$work/message"
    status=0
    "$binary" <"$script" >&- 2>"$work/err" || status=$?
    expect "$name with standard output closed" "$status" "$expected_status" "$work/message"
done

# A pipe whose reader exits at once: far more output than the pipe holds,
# so the program meets the broken pipe long before its final unknown
# command.
case $program in
    pair_driver) item='5 w' ;;
    text_driver) item='w' ;;
    *) item='5' ;;
esac
awk -v item="$item" 'BEGIN { for (i = 0; i < 20000; i++) print "a " item; print "z" }' >"$work/long.in"
message_for 102 >"$work/message"
set +e
"$binary" <"$work/long.in" 2>"$work/err" | true
status=${PIPESTATUS[0]}
set -e
case $status in
    141) [[ -s $work/err ]] && fail "broken pipe: standard error after SIGPIPE: $(head -c 200 "$work/err")" ;;
    102) cmp -s "$work/err" "$work/message" || fail "broken pipe: standard error is not the script's message" ;;
    *) fail "broken pipe: exit status $status, expected 141 (SIGPIPE) or 102" ;;
esac

if ((failures == 0)); then
    echo "$program: odd streams handled"
fi
((failures == 0))
