#!/bin/bash
# One program on odd standard streams.
#   odd_streams.sh PROGRAM BINARY SCRIPT_DIR [WRAPPER...]
#
# Standard input empty, /dev/null or an empty pipe is end of input: nothing
# written, status 0. Standard input closed or a directory (reads fail with
# EBADF, EISDIR) is a failed read: status 100 and its message only.
# Standard output on /dev/full or closed: each script of SCRIPT_DIR
# (<name>.in, .out, .status) that writes anything ends with status 1, its
# own message, if any, and then the lost-output message; one that writes
# nothing keeps its own status and message.
# Standard output into a pipe whose reader has gone: killed by SIGPIPE
# (status 141) with nothing on standard error, or, when this script was
# started with SIGPIPE ignored (which the program inherits), status 1 after
# the whole script: its final unknown command's message, then the
# lost-output message for EPIPE.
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

# Standard input that ends at once, or that cannot be read at all.
message_for 100 >"$work/unreadable"
status=0
"$binary" <&- >"$work/out" 2>"$work/err" || status=$?
expect "standard input closed" "$status" 100 "$work/unreadable" no-output
status=0
"${wrapper[@]}" "$binary" <"$work/directory" >"$work/out" 2>"$work/err" || status=$?
expect "standard input from a directory" "$status" 100 "$work/unreadable" no-output
for source in "$work/nothing" /dev/null; do
    status=0
    "${wrapper[@]}" "$binary" <"$source" >"$work/out" 2>"$work/err" || status=$?
    expect "standard input from $source" "$status" 0 "$work/nothing" no-output
done
status=0
: | "${wrapper[@]}" "$binary" >"$work/out" 2>"$work/err" || status=$?
expect "standard input from an empty pipe" "$status" 0 "$work/nothing" no-output

# Standard output that cannot be written: the script's own message stays,
# and a lost transcript adds its own and takes the status.
# lost_output_expectation SCRIPT REASON: sets expected_status and writes
# the expected standard error to $work/message.
lost_output_expectation() {
    local script=$1 reason=$2
    expected_status=0
    [[ -f ${script%.in}.status ]] && expected_status=$(tr -d '[:space:]' <"${script%.in}.status")
    message_for "$expected_status" >"$work/message"
    if [[ -s ${script%.in}.out ]]; then
        message_for 1 "$reason" >>"$work/message"
        expected_status=1
    fi
}
for script in "$script_dir"/*.in; do
    name=$(basename "$script" .in)
    lost_output_expectation "$script" "No space left on device"
    status=0
    "${wrapper[@]}" "$binary" <"$script" >/dev/full 2>"$work/err" || status=$?
    expect "$name to /dev/full" "$status" "$expected_status" "$work/message"
    lost_output_expectation "$script" "Bad file descriptor"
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
expected_status=141
: >"$work/message"
# SIGPIPE, signal 13, is bit 12 of the mask of ignored signals.
if (((0x$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status) >> 12) & 1)); then
    expected_status=1
    { message_for 102 && message_for 1 "Broken pipe"; } >"$work/message"
fi
set +e
"$binary" <"$work/long.in" 2>"$work/err" | true
status=${PIPESTATUS[0]}
set -e
expect "broken pipe" "$status" "$expected_status" "$work/message"

if ((failures == 0)); then
    echo "$program: odd streams handled"
fi
((failures == 0))
