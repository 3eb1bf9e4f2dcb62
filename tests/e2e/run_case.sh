#!/bin/bash
# Runs one end-to-end case and compares standard output, standard error and
# exit status with the expectations byte for byte. A failure shows a diff of
# each stream that differs, the case, both statuses and the command that
# reruns it.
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

env_words=()
if [[ -f $base.env ]]; then
    while IFS= read -r line || [[ -n $line ]]; do
        if [[ -n $line ]]; then
            export "${line?}"
            env_words+=("$line")
        fi
    done <"$base.env"
fi

"$@" "$program" <"$base.in" >"$work/out" 2>"$work/err"
status=$?

expected_status=0
[[ -f $base.status ]] && expected_status=$(tr -d '[:space:]' <"$base.status")
[[ -f $base.out ]] && cp "$base.out" "$work/expected_out" || : >"$work/expected_out"
[[ -f $base.err ]] && cp "$base.err" "$work/expected_err" || : >"$work/expected_err"

# compare STREAM: a unified diff of the expected and actual bytes, shown as
# cat -A shows them (^X and M- for bytes that do not print, $ at each line
# end, so that a missing final line feed shows too).
compare() {
    cmp -s "$work/$1" "$work/expected_$1" && return 0
    echo "standard $2 differs (cat -A notation: ^X and M-x non-printing, \$ line end):"
    diff -u --label "expected $2" --label "actual $2" <(cat -A "$work/expected_$1") \
        <(cat -A "$work/$1") | head -60
    return 1
}
failed=0
compare out output || failed=1
compare err error || failed=1
[[ $status == "$expected_status" ]] || failed=1
if ((failed)); then
    echo "case: $base.in"
    echo "exit status: $status, expected $expected_status"
    echo "rerun: $(printf '%q ' "${env_words[@]}" "$@" "$program")< $(printf '%q' "$base.in")"
fi
exit $failed
