#!/bin/bash
# Lints one manual page and checks that man(1) renders it.
#   check_page.sh PAGE VERSION
# The lint is mandoc -Tlint at warning level, or groff's warnings where
# mandoc is missing; any message fails. The rendering must be non-empty,
# show the NAME section, end with a footer that names the project at
# VERSION, and leave nothing on standard error. Exits 77 (skipped) where
# neither formatter is installed.
set -euo pipefail
page=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if command -v mandoc >/dev/null; then
    linter=(mandoc -Tlint -W warning "$page")
elif command -v groff >/dev/null; then
    linter=(groff -ww -z -man "$page")
else
    echo "SKIPPED: neither mandoc nor groff is installed (Debian package mandoc)"
    exit 77
fi
lint_status=0
"${linter[@]}" >"$work/lint" 2>&1 || lint_status=$?
if ((lint_status != 0)) || [[ -s $work/lint ]]; then
    echo "${linter[0]} reports (status $lint_status):"
    cat "$work/lint"
    exit 1
fi

if command -v man >/dev/null; then
    MANWIDTH=80 MANPAGER=cat man -l -P cat "$page" >"$work/page" 2>"$work/err"
else
    echo "man is not installed; rendering with ${linter[0]}"
    if [[ ${linter[0]} == mandoc ]]; then
        mandoc -Tascii "$page" >"$work/page" 2>"$work/err"
    else
        groff -man -Tascii -ww "$page" >"$work/page" 2>"$work/err"
    fi
fi
if [[ -s $work/err ]]; then
    echo "rendering wrote to standard error:"
    cat "$work/err"
    exit 1
fi
if ! grep -q '^NAME' "$work/page"; then
    echo "the rendered page has no NAME section:"
    head -20 "$work/page"
    exit 1
fi
footer=$(grep . "$work/page" | tail -n 1)
if [[ $footer != "ordered_queue $version "* ]]; then
    echo "the rendered page's footer is '$footer', not 'ordered_queue $version ...'"
    exit 1
fi
echo "$(basename "$page"): lint clean ($(basename "${linter[0]}")), $(wc -l <"$work/page") lines rendered"
