# shellcheck shell=bash
# Sourced by the install tests' scripts: a scratch folder, $work, removed on
# exit, and quiet, which runs a command and shows its output only when it
# fails.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
quiet() {
    if ! "$@" >"$work/log" 2>&1; then
        cat "$work/log"
        echo "FAILED: $*"
        return 1
    fi
}
