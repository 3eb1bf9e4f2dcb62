#!/bin/bash
# Checks a program's two options and that every other argument list is
# ignored: --help or --version alone answers on standard output, status 0,
# without reading the script waiting on standard input; anything else runs it.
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
    boxed_int_driver | int_driver) statuses+=(103) ;;
    *) grep -q '^  103 ' "$work/out" && fail "--help: lists status 103, which it never returns" ;;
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

# Any other argument list is ignored and the script runs as always.
# An argument that only begins with an option's name is no option either.
other_arguments=("-h" "-v" "--HELP" "--help=1" "--helpx" "--versions" "--version=2" "help"
                 "--help --version" "--version extra" "script.txt" "")
for arguments in "${other_arguments[@]}"; do
    read -ra words <<<"$arguments"
    run "${words[@]}"
    [[ $status == 0 && $(cat "$work/out") == "QUEUE SIZE: 0" && ! -s $work/err ]] ||
        fail "'$arguments': not run as a script (status $status, output '$(cat "$work/out")')"
done
# An empty argument is an argument too.
run ""
[[ $(cat "$work/out") == "QUEUE SIZE: 0" ]] || fail "'': not run as a script"

((failed == 0)) && echo "$program: --help, --version and ${#other_arguments[@]} other argument lists as expected"
exit $failed
