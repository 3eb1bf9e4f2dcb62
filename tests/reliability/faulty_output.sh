#!/bin/bash
# Stands in for QUEUE_REAL_PROGRAM with one fault in its standard output,
# named by QUEUE_OUTPUT_FAULT, for the stream and scale checks to reject:
#   held_back          the output is written only when the program has ended,
#                      after all of its standard error
#   last_line_dropped  the last line of the output never comes
# The exit status is the program's.
#   QUEUE_REAL_PROGRAM=BINARY QUEUE_OUTPUT_FAULT=FAULT faulty_output.sh [ARGUMENT...]
set -uo pipefail
real=${QUEUE_REAL_PROGRAM:?the program to run} fault=${QUEUE_OUTPUT_FAULT:?the fault}
held=$(mktemp)
trap 'rm -f "$held"' EXIT
case $fault in
    held_back)
        "$real" "$@" >"$held"
        status=$?
        cat "$held"
        ;;
    last_line_dropped)
        "$real" "$@" | head -n -1
        status=${PIPESTATUS[0]}
        ;;
    *)
        echo "faulty_output.sh: no fault '$fault'" >&2
        exit 2
        ;;
esac
exit "$status"
