#!/bin/bash
# One program on odd standard streams.
#   odd_streams.sh PROGRAM BINARY SCRIPT_DIR [WRAPPER...]
#
# Standard input empty, /dev/null or an empty pipe is end of input: nothing
# written, status 0. Standard input closed or a directory (reads fail with
# EBADF, EISDIR) is a failed read: status 100 and its message only.
# Standard output on /dev/full or closed: each script of SCRIPT_DIR
# (<name>.in, .out, .status, written by the build from the reliability rows
# of tests/e2e/case_tables.py) that writes anything ends with status 1, its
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

# shellcheck source=tests/reliability/common.sh
source "$(dirname "$0")/common.sh"
program=$1 binary=$2 script_dir=$3
wrapper=("${@:4}")

: >"$work/nothing"
mkdir "$work/directory"

# Standard input that ends at once, or that cannot be read at all.
unreadable=$(status_of unexpected_input)
message_for "$unreadable" >"$work/unreadable"
status=0
"$binary" <&- >"$work/out" 2>"$work/err" || status=$?
expect "standard input closed" "$status" "$unreadable" "$work/unreadable" "$work/nothing"
status=0
"${wrapper[@]}" "$binary" <"$work/directory" >"$work/out" 2>"$work/err" || status=$?
expect "standard input from a directory" "$status" "$unreadable" "$work/unreadable" "$work/nothing"
for source in "$work/nothing" /dev/null; do
    status=0
    "${wrapper[@]}" "$binary" <"$source" >"$work/out" 2>"$work/err" || status=$?
    expect "standard input from $source" "$status" 0 "$work/nothing" "$work/nothing"
done
status=0
: | "${wrapper[@]}" "$binary" >"$work/out" 2>"$work/err" || status=$?
expect "standard input from an empty pipe" "$status" 0 "$work/nothing" "$work/nothing"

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
        expected_status=$(status_of output_lost)
        message_for "$expected_status" "$reason" >>"$work/message"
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
item=$(operand 5)
awk -v item="$item" 'BEGIN { for (i = 0; i < 20000; i++) print "a " item; print "z" }' >"$work/long.in"
expected_status=141
: >"$work/message"
# SIGPIPE, signal 13, is bit 12 of the mask of ignored signals.
if (((0x$(sed -n 's/^SigIgn:[[:space:]]*//p' /proc/self/status) >> 12) & 1)); then
    expected_status=$(status_of output_lost)
    {
        message_for "$(status_of unknown_command)"
        message_for "$expected_status" "Broken pipe"
    } >"$work/message"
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
