#!/bin/bash
# Runs one end-to-end case and compares standard output, standard error and
# exit status with the expectations byte for byte.
#   run_case.sh PROGRAM CASE_BASE [WRAPPER...]
# CASE_BASE.in is standard input; CASE_BASE.out and CASE_BASE.err hold the
# expected streams (a missing file means empty), CASE_BASE.status the expected
# status (missing means 0). CASE_BASE.env, when present, holds NAME=VALUE lines
# exported for the run (the fault-injection builds read FAIL_ALLOC_AT etc.).
# Any WRAPPER words (valgrind ...) are put in front of the program.
set -u
program=$1
base=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [[ -f $base.env ]]; then
    while IFS= read -r line || [[ -n $line ]]; do
        [[ -n $line ]] && export "${line?}"
    done <"$base.env"
fi

"$@" "$program" <"$base.in" >"$work/out" 2>"$work/err"
status=$?

expected_status=0
[[ -f $base.status ]] && expected_status=$(tr -d '[:space:]' <"$base.status")
[[ -f $base.out ]] && cp "$base.out" "$work/expected_out" || : >"$work/expected_out"
[[ -f $base.err ]] && cp "$base.err" "$work/expected_err" || : >"$work/expected_err"

failed=0
if ! cmp -s "$work/out" "$work/expected_out"; then
    echo "standard output differs (expected, actual):"
    diff <(od -c "$work/expected_out") <(od -c "$work/out") | head -40
    failed=1
fi
if ! cmp -s "$work/err" "$work/expected_err"; then
    echo "standard error differs (expected, actual):"
    diff <(od -c "$work/expected_err") <(od -c "$work/err") | head -40
    failed=1
fi
if [[ $status != "$expected_status" ]]; then
    echo "exit status $status, expected $expected_status"
    failed=1
fi
exit $failed
