#!/bin/bash
# Compiles and runs the example of a manual page exactly as the page prints
# it, and compares what it writes with the output the page shows.
#   check_example.sh PAGE SUFFIX COMPILER [FLAG...] -- [LIBRARY...]
# The example is the first .EX block of the EXAMPLES section; the output is
# the .EX block that follows the line "It prints:". The source is written as
# example.SUFFIX and built by
#   COMPILER FLAG... example.SUFFIX -o example LIBRARY...
# Anything the compiler or linker says fails the check, so -Werror is not
# even needed for a warning to count.
set -euo pipefail
page=$1
suffix=$2
shift 2
command=()
while (($#)) && [[ $1 != -- ]]; do
    command+=("$1")
    shift
done
libraries=("${@:2}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The roff escapes that a page's examples use, undone; \e last, since it
# makes the backslashes that the others start with.
unescape() { sed -e 's/\\-/-/g' -e 's/\\&//g' -e "s/\\\\(aq/'/g" -e 's/\\e/\\/g'; }
# The lines of the nth .EX block after the first line that matches start,
# within the EXAMPLES section.
block() {
    awk -v start="$1" -v wanted="$2" '
        /^\.SH / { in_examples = ($0 == ".SH EXAMPLES") }
        !in_examples { next }
        !started && $0 ~ start { started = 1 }
        !started { next }
        /^\.EX$/ { count++; inside = (count == wanted); next }
        /^\.EE$/ { inside = 0; next }
        inside { print }
    ' "$page" | unescape
}

block '^\.SH EXAMPLES$' 1 >"$work/example.$suffix"
block '^It prints:$' 1 >"$work/expected"
if [[ ! -s $work/example.$suffix || ! -s $work/expected ]]; then
    echo "$page: no example, or no output after \"It prints:\", in EXAMPLES"
    exit 1
fi
# The compiler runs in the work folder, so that what it says names the
# example as the page's reader would save it.
if ! (cd "$work" && "${command[@]}" "example.$suffix" -o example "${libraries[@]}") \
    >"$work/build" 2>&1 ||
    [[ -s $work/build ]]; then
    echo "$page: the example does not build cleanly:"
    cat "$work/build"
    exit 1
fi
"$work/example" >"$work/actual"
if ! diff -u "$work/expected" "$work/actual"; then
    echo "$page: the example prints other lines than the page shows"
    exit 1
fi
echo "$(basename "$page"): the example builds cleanly and prints the $(wc -l <"$work/expected") lines shown"
