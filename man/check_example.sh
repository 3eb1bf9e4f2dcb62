#!/bin/bash
# Compiles and runs an example of a section-3 page exactly as printed.
#   check_example.sh [--std=STANDARD] [--block=N] PAGE CC [ARG...]
# The Nth .EX block after .SH EXAMPLES (the first by default) is the
# program, the next one what it prints. The program is compiled with CC and the ARGs (include folders,
# libraries, sanitizer flags) as strict C11, or as STANDARD (c++17 for a C++
# page, with a C++ compiler as CC), run, and its standard output compared
# with the page; it must exit 0 and write nothing to standard error. Only the
# escapes the examples use are undone (\- \e \(aq \(dq \&); any other one
# fails, so that the text compiled is the text a reader sees.
set -euo pipefail
standard=c11
if [[ $1 == --std=* ]]; then
    standard=${1#--std=}
    shift
fi
first=1
if [[ $1 == --block=* ]]; then
    first=${1#--block=}
    shift
fi
suffix=c
if [[ $standard == c++* ]]; then
    suffix=cpp
fi
page=$1 cc=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# block N: the lines of the Nth .EX block of EXAMPLES.
block() {
    awk -v wanted="$1" '
        /^\.SH / { in_examples = ($0 == ".SH EXAMPLES") }
        in_examples && /^\.EX$/ { count += 1; inside = 1; next }
        in_examples && /^\.EE$/ { inside = 0; next }
        inside && count == wanted { print }
    ' "$page"
}
unescape() {
    if grep -n '\\' "$1" | grep -vE '^[0-9]+:([^\\]|\\-|\\e|\\\(aq|\\\(dq|\\&)*$' >&2; then
        echo "$page: an escape other than \\- \\e \\(aq \\(dq \\& in the example" >&2
        exit 1
    fi
    sed -e 's/\\-/-/g' -e 's/\\(aq/'"'"'/g' -e 's/\\(dq/"/g' -e 's/\\&//g' -e 's/\\e/\\/g' "$1"
}
block "$first" >"$work/raw.$suffix"
block "$((first + 1))" >"$work/raw.out"
if [[ ! -s $work/raw.$suffix || ! -s $work/raw.out ]]; then
    echo "$page: EXAMPLES lacks the program or its output"
    exit 1
fi
unescape "$work/raw.$suffix" >"$work/example.$suffix"
unescape "$work/raw.out" >"$work/expected"

"$cc" -std="$standard" -Wall -Wextra -Wpedantic -Werror "$work/example.$suffix" "$@" -o "$work/example"
status=0
"$work/example" >"$work/actual" 2>"$work/err" || status=$?
if ((status != 0)) || [[ -s $work/err ]] || ! cmp -s "$work/expected" "$work/actual"; then
    echo "$page: the example exits $status; expected output, then actual:"
    diff "$work/expected" "$work/actual" || true
    cat "$work/err"
    exit 1
fi
echo "$(basename "$page"): the example of block $first compiles as $standard with $(basename "$cc") and prints what the page shows"
