#!/bin/bash
# Checks a program's two options and that every other argument list is
# ignored: --help or --version alone answers on standard output, status 0,
# without reading the script waiting on standard input; anything else runs
# it, after one line on standard error for each argument.
# The whole --help text must equal the program's PROGRAM.help beside this
# script.
#   check_options.sh PROGRAM BINARY VERSION
set -euo pipefail
program=$1 binary=$2 version=$3
expected_help=$(dirname "$0")/$program.help
# shellcheck source=../reliability/messages.sh
source "$(dirname "$0")/../reliability/messages.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAILED: $program $*"
    failed=1
}

# A script that writes a line as soon as it is read.
printf 's\n' >"$work/script"
run() {
    status=0
    "$binary" "$@" <"$work/script" >"$work/out" 2>"$work/err" || status=$?
}

run --version
[[ $status == 0 ]] || fail "--version: status $status"
[[ $(cat "$work/out") == "$program (ordered_queue) $version" ]] ||
    fail "--version: wrote '$(cat "$work/out")'"
[[ $(wc -l <"$work/out") == 1 ]] || fail "--version: not one line"
[[ -s $work/err ]] && fail "--version: wrote to standard error"

run --help
[[ $status == 0 ]] || fail "--help: status $status"
[[ -s $work/err ]] && fail "--help: wrote to standard error"
help=$(cat "$work/out")
if ! diff -u --label "expected $expected_help" --label "$program --help" "$expected_help" "$work/out"
then
    fail "--help: the text differs from $expected_help (above)"
fi
[[ $(head -n 1 "$work/out") == "Usage: $program < SCRIPT" ]] || fail "--help: first line"
grep -qx "Full manual: man 1 $program" "$work/out" || fail "--help: no pointer to the manual"
statuses=(0 1 100 101 102)
case $program in
    text_driver) grep -q '^  103 ' "$work/out" && fail "--help: lists status 103, which it never returns" ;;
    *) statuses+=(103) ;;
esac
for code in "${statuses[@]}"; do
    grep -q "^  $code " <<<"$help" || fail "--help: exit status $code missing"
done
for command in a i r g p s c q; do
    grep -q "^  $command " <<<"$help" || fail "--help: command $command missing"
done

# Neither option read the script: its size line never appeared.
grep -q 'QUEUE SIZE' <<<"$help" && fail "--help read standard input"

# Written output that cannot be written out fails the option.
if [[ -w /dev/full ]]; then
    for option in --help --version; do
        status=0
        "$binary" "$option" </dev/null >/dev/full 2>"$work/err" || status=$?
        [[ $status == 1 ]] || fail "$option to a full device: status $status, not 1"
        [[ $(cat "$work/err") == "$(message_for 1 "No space left on device")" ]] ||
            fail "$option to a full device: wrote '$(cat "$work/err")' to standard error"
    done
fi

# ignored SHOWN...: the lines that name arguments as ignored, each shown as
# given (escaped and cut already).
ignored() {
    local shown
    for shown; do
        printf "%s: the argument '%s is ignored; the script is read from standard input\n" \
            "$program" "$shown"
    done
}

# run_ignored ARGUMENT... -- SHOWN...: the script runs as always, and
# standard error names each argument, as SHOWN (with its closing quote).
# Counts the argument lists in lists.
lists=0
run_ignored() {
    local arguments=() label
    while [[ $1 != -- ]]; do
        arguments+=("$1")
        shift
    done
    shift
    label=$(printf "'%s' " "${arguments[@]}")
    lists=$((lists + 1))
    run "${arguments[@]}"
    [[ $status == 0 && $(cat "$work/out") == "QUEUE SIZE: 0" ]] ||
        fail "$label: not run as a script (status $status, output '$(cat "$work/out")')"
    if ! diff -u --label expected --label "standard error" <(ignored "$@") "$work/err"; then
        fail "$label: the ignored arguments are not named as above"
    fi
}

# Any other argument list is ignored and the script runs as always.
# An argument that only begins with an option's name is no option either.
other_arguments=("-h" "-v" "--HELP" "--help=1" "--helpx" "--versions" "--version=2" "help"
                 "--help --version" "--version extra" "script.txt")
for arguments in "${other_arguments[@]}"; do
    read -ra words <<<"$arguments"
    shown=()
    for word in "${words[@]}"; do shown+=("$word'"); done
    run_ignored "${words[@]}" -- "${shown[@]}"
done
# An empty argument is an argument too.
run_ignored "" -- "'"
# Control bytes, a backslash and bytes of 0x80 and above are escaped; an
# argument is shown up to its 64th byte, and "..." says that more followed.
run_ignored "$(printf 'a\tb\nc')" 'c:\dir' "$(printf 'caf\xc3\xa9\x7f')" -- \
    "a\\x09b\\x0ac'" "c:\\x5cdir'" "caf\\xc3\\xa9\\x7f'"
long=$(printf 'x%.0s' {1..64})
run_ignored "$long" "${long}y" "$(printf '\x01%.0s' {1..70})" -- \
    "$long'" "$long'..." "$(printf '\\x01%.0s' {1..64})'..."

((failed == 0)) && echo "$program: --help, --version and $lists other argument lists as expected"
exit $failed
