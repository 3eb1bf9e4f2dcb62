#!/bin/bash
# Input that ends and output that is lost part-way, on real descriptors.
#   io_errors.sh PROGRAM BINARY [WRAPPER...]
#
# - A pipe whose writer has gone is end of input: the script's transcript
#   and status 0, as from a file.
# - A file size limit (SIGXFSZ ignored, so writes fail with EFBIG) that a
#   long transcript passes: status 1, "File too large", and the file holds
#   exactly the transcript's first bytes up to the limit. Once with lines
#   after the failure, once with the failure on the last line, so that the
#   final flush finds nothing left to write; in pair_driver a key out of
#   range then ends the run with its own message, which comes first.
# - SIGPIPE ignored (inherited from here): a broken pipe is a write error
#   like any other, status 1 and "Broken pipe".
# The odd descriptors (closed, a directory, /dev/full) are odd_streams.sh's.
set -euo pipefail

# shellcheck source=tests/reliability/common.sh
source "$(dirname "$0")/common.sh"
program=$1 binary=$2
wrapper=("${@:3}")

# limited KIB COMMAND...: COMMAND under a file size limit of KIB KiB, with
# SIGXFSZ ignored so that a write beyond it fails instead of killing.
limited() {
    (
        trap '' XFSZ
        ulimit -f "$1"
        shift
        exec "$@"
    )
}

item=$(operand 5)
: >"$work/nothing"

# A pipe whose writer has gone before the program reads.
printf 'a %s\ns\n' "$item" >"$work/short.in"
status=0
"${wrapper[@]}" "$binary" <"$work/short.in" >"$work/expected.out" 2>"$work/err" || status=$?
[[ $status == 0 && ! -s $work/err ]] || fail "the short script fails from a file: status $status"
status=0
printf 'a %s\ns\n' "$item" | { sleep 0.1; "${wrapper[@]}" "$binary"; } >"$work/out" 2>"$work/err" || status=$?
expect "pipe whose writer has gone" "$status" 0 "$work/nothing" "$work/expected.out"

# A long transcript through a file size limit of 1 KiB.
awk -v item="$item" 'BEGIN { for (i = 0; i < 2000; i++) print "a " item; print "s" }' \
    >"$work/long.in"
"$binary" <"$work/long.in" >"$work/full.out"
head -c 1024 "$work/full.out" >"$work/expected.out"
output_lost=$(status_of output_lost)
message_for "$output_lost" "File too large" >"$work/message"
status=0
limited 1 "${wrapper[@]}" "$binary" <"$work/long.in" >"$work/out" 2>"$work/err" || status=$?
expect "file size limit passed mid-run" "$status" "$output_lost" "$work/message" "$work/expected.out"

# The same with the failure on the last line. Standard output is a file
# here, whose buffer the C library sizes by its block size, capped at 8 KiB.
# Size commands on the empty queue write lines of size_bytes each; with
# block / size_bytes + 1 of them the last line is the first that does not
# fit in the buffer, so the rest of that line is lost with it and nothing is
# left for the final flush.
block=$(stat -c %o "$work/out")
((block > 0 && block < 8192)) || block=8192
size_bytes=$(format_line size 0 | wc -c)
if ((block > 1024)); then
    {
        for ((i = 0; i <= block / size_bytes; i++)); do echo s; done
        # A key beyond 64 bits ends the run (status 103) and writes nothing
        # more.
        [[ $program == pair_driver ]] && echo 'a -99999999999999999999x'
    } >"$work/last.in"
    run_status=0
    [[ $program == pair_driver ]] && run_status=$(status_of not_parsed)
    status=0
    "$binary" <"$work/last.in" >"$work/full.out" 2>/dev/null || status=$?
    [[ $status == "$run_status" ]] || fail "the last-line script without a limit: status $status"
    head -c 1024 "$work/full.out" >"$work/expected.out"
    { message_for "$run_status" && cat "$work/message"; } >"$work/last_message"
    status=0
    limited 1 "${wrapper[@]}" "$binary" <"$work/last.in" >"$work/out" 2>"$work/err" || status=$?
    expect "file size limit passed on the last line" "$status" "$output_lost" "$work/last_message" "$work/expected.out"
else
    echo "$program: output buffer of $block bytes is within the limit; last-line case skipped"
fi

# A broken pipe with SIGPIPE ignored: nothing is read from the pipe, so the
# whole transcript is lost. The transcript is far larger than a pipe holds
# (64 KiB), so the program cannot finish writing before the reader is gone:
# it blocks on the full pipe until then, and its next write fails.
awk -v item="$item" 'BEGIN { for (i = 0; i < 40000; i++) print "a " item }' >"$work/pipe.in"
message_for "$output_lost" "Broken pipe" >"$work/message"
set +e
(
    trap '' PIPE
    "${wrapper[@]}" "$binary" <"$work/pipe.in" 2>"$work/err" | true
    exit "${PIPESTATUS[0]}"
)
status=$?
set -e
: >"$work/out"
expect "broken pipe with SIGPIPE ignored" "$status" "$output_lost" "$work/message" "$work/nothing"

if ((failures == 0)); then
    echo "$program: input and output failures handled"
fi
((failures == 0))
