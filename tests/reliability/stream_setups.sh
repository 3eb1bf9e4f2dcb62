#!/bin/bash
# Both standard streams on one file, one pipe and one terminal, and standard
# output line-buffered and unbuffered, for the long end-to-end cases, whose
# transcripts cross many buffer boundaries before the script error.
#   stream_setups.sh PROGRAM BINARY CASE_DIR
#
# A fully buffered stream writes whole buffers of its block size (stat's
# %o of the file or pipe), so the message lands right after the last whole
# buffer before it: never after a partial one, and never ahead of a line
# that the buffer had taken already. A terminal, `stdbuf -oL` and
# `stdbuf -o0` write every line before the next is read, so the message
# comes after all of them. No wrapper: this is about where bytes land, and
# a terminal run through script(1) cannot take one.
set -euo pipefail

# shellcheck source=tests/reliability/common.sh
source "$(dirname "$0")/common.sh"
program=$1 binary=$2 cases=$3

# merged OUT ERR BLOCK: the bytes of one stream that holds both, with
# standard output written in whole blocks of BLOCK bytes (0: line by line).
merged() {
    local out=$1 err=$2 block=$3 size cut
    size=$(stat -c %s "$out")
    cut=$size
    if ((block > 0 && size > 0)); then
        # A full buffer waits for the next byte before it is written.
        cut=$(((size - 1) / block * block))
    fi
    head -c "$cut" "$out"
    cat "$err"
    tail -c "+$((cut + 1))" "$out"
}

# check LABEL STATUS EXPECTED_STATUS EXPECTED_FILE: the one stream in $work/both.
check() {
    [[ $2 == "$3" ]] || fail "$1: exit status $2, expected $3"
    if ! cmp -s "$work/both" "$4"; then
        fail "$1: the merged streams differ from the expected bytes at $(cmp "$work/both" "$4" | head -n 1)"
    fi
}

terminal=0
if command -v script >/dev/null && script -qec true /dev/null </dev/null >/dev/null 2>&1; then
    terminal=1
else
    echo "$program: no terminal from script(1); the terminal set-up is skipped"
fi
line_buffered=0
command -v stdbuf >/dev/null && line_buffered=1

pipe_block=$(: | stat -L -c %o /dev/stdin)
shopt -s nullglob
long_cases=("$cases"/long_*.in)
((${#long_cases[@]} > 0)) || fail "no long cases in $cases"
for input in "${long_cases[@]}"; do
    name=${input%.in}
    label=$(basename "$name")
    expected_status=$(cat "$name.status")
    ((expected_status != 0)) || fail "$label: the case ends in no script error"

    status=0
    "$binary" <"$input" >"$work/both" 2>&1 || status=$?
    merged "$name.out" "$name.err" "$(stat -c %o "$work/both")" >"$work/expected"
    check "$label, one file" "$status" "$expected_status" "$work/expected"

    merged "$name.out" "$name.err" "$pipe_block" >"$work/expected"
    set +e
    "$binary" <"$input" 2>&1 | cat >"$work/both"
    status=${PIPESTATUS[0]}
    set -e
    check "$label, one pipe" "$status" "$expected_status" "$work/expected"

    merged "$name.out" "$name.err" 0 >"$work/expected"
    if ((line_buffered)); then
        for mode in -oL -o0; do
            set +e
            # stdbuf preloads its library ahead of a sanitizer's runtime.
            ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0 \
                stdbuf "$mode" "$binary" <"$input" 2>&1 | cat >"$work/both"
            status=${PIPESTATUS[0]}
            set -e
            check "$label, one pipe, stdbuf $mode" "$status" "$expected_status" "$work/expected"
        done
    fi
    if ((terminal)); then
        # The terminal turns each line feed into CR LF; the lines hold no CR.
        status=0
        script -qec "$(printf '%q <%q' "$binary" "$input")" /dev/null </dev/null |
            tr -d '\r' >"$work/both" || status=$?
        check "$label, one terminal" "$status" "$expected_status" "$work/expected"
    fi
done

if ((failures == 0)); then
    echo "$program: ${#long_cases[@]} long cases alike on a file, a pipe$( ((line_buffered)) && echo ", stdbuf -oL/-o0")$( ((terminal)) && echo ", a terminal")"
fi
((failures == 0))
