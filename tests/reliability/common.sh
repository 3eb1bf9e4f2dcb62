# shellcheck shell=bash
# Sourced first by each reliability script, which then sets program from
# its arguments: a scratch folder $work, removed on exit; fail, which reports
# a failure and counts it in failures; expect, the check of one run; the
# program's operands; and the programs' messages and trace lines
# (messages.sh).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    # shellcheck disable=SC2154 # every script sets program before sourcing this
    echo "FAIL: $program: $*"
    failures=$((failures + 1))
}

# expect LABEL STATUS EXPECTED_STATUS EXPECTED_ERR_FILE [EXPECTED_OUT_FILE]:
# checks a run's status, its standard error in $work/err and, when
# EXPECTED_OUT_FILE is given, its standard output in $work/out.
expect() {
    local label=$1 status=$2 expected_status=$3 expected_err=$4 expected_out=${5-}
    [[ $status == "$expected_status" ]] || fail "$label: exit status $status, expected $expected_status"
    if ! cmp -s "$work/err" "$expected_err"; then
        fail "$label: unexpected standard error:"
        head -20 "$work/err" | sed 's/^/    /'
    fi
    if [[ -n $expected_out ]] && ! cmp -s "$work/out" "$expected_out"; then
        fail "$label: standard output differs (expected, actual):"
        diff "$expected_out" "$work/out" | head -20 | sed 's/^/    /' || true
    fi
}

# operand_format: the printf format of the operand of item number N as the
# program reads it, increasing with N in the program's own order.
operand_format() {
    case $program in
        text_driver) echo 'w%07d' ;;
        pair_driver) echo '%d w' ;;
        *) echo '%d' ;;
    esac
}

# operand N: the operand of item number N.
operand() {
    # shellcheck disable=SC2059 # the format is operand_format's
    printf "$(operand_format)" "$1"
}

# shellcheck source=tests/reliability/messages.sh
source "$(dirname "${BASH_SOURCE[0]}")/messages.sh"
