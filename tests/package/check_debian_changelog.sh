#!/bin/bash
# The packages' Debian changelog is plain text: cmake/debian_changelog.awk
# turns each Markdown form that CHANGELOG.md may hold into plain words (a
# table of items, each converted alone), no Markdown survives the
# conversion of CHANGELOG.md itself, and the search for Markdown finds each
# form in raw Markdown, so that it cannot pass by finding nothing.
#   check_debian_changelog.sh SOURCE_DIR VERSION
set -uo pipefail
source_dir=${1:?usage: check_debian_changelog.sh SOURCE_DIR VERSION}
version=${2:?usage: check_debian_changelog.sh SOURCE_DIR VERSION}
converter=$source_dir/cmake/debian_changelog.awk
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

convert() {
    awk -v package=queue-programs -v version="$version" -v maintainer='Queue <queue@example.org>' \
        -f "$converter" "$1"
}

# The lines of Markdown left in a Debian changelog, with their numbers:
# code spans, strong marks, links, emphasis around words, escapes.
markdown_left() {
    grep -nE '`|\*\*|__|\]\(|\\[[:punct:]]|(^|[^[:alnum:]*_])([*_])[^ *_]([^*_]*[^ *_])?\2([^[:alnum:]*_]|$)' "$1"
}

# Rows: the Markdown of one item | the plain text it must become.
items=(
    '**Strong** words|Strong words'
    '__strong__ too|strong too'
    '*emphasis* and _emphasis_|emphasis and emphasis'
    'a `code_span(*p, q)` kept whole|a code_span(*p, q) kept whole'
    'see [the page](https://example.org/page).|see the page (https://example.org/page).'
    'snake_case and 2 * 3 stay|snake_case and 2 * 3 stay'
    '1\. not a list|1. not a list'
)
for row in "${items[@]}"; do
    markdown=${row%%|*} expected=${row#*|}
    printf '# Changes\n\n## %s (2026-01-02)\n\n- %s\n' "$version" "$markdown" >"$work/item.md"
    if ! convert "$work/item.md" >"$work/item.txt"; then
        fail "'$markdown': the conversion failed"
        continue
    fi
    got=$(sed -n 's/^  \* //p' "$work/item.txt")
    [[ $got == "$expected" ]] || fail "'$markdown' became '$got', not '$expected'"
done

# The search finds raw Markdown of every kind, and nothing in plain text.
for markdown in '`code`' '**strong**' '__strong__' '*emphasis*' '_emphasis_' '[text](target)' '1\. list'; do
    printf '  * a %s here\n' "$markdown" >"$work/raw.txt"
    markdown_left "$work/raw.txt" >/dev/null || fail "the search for Markdown misses '$markdown'"
done
printf '  * snake_case, 2 * 3, T* and *p\n' >"$work/plain.txt"
! markdown_left "$work/plain.txt" >/dev/null || fail "the search for Markdown finds some in plain text"

# CHANGELOG.md, converted whole.
if convert "$source_dir/CHANGELOG.md" >"$work/changelog.txt"; then
    if left=$(markdown_left "$work/changelog.txt"); then
        fail "Markdown left in the Debian changelog made from CHANGELOG.md:"
        printf '%s\n' "$left"
    fi
else
    fail "CHANGELOG.md could not be converted"
fi

if ((failures)); then
    echo "$failures findings"
    exit 1
fi
echo "the Debian changelog is plain text: ${#items[@]} forms converted," \
    "$(wc -l <"$work/changelog.txt") lines made from CHANGELOG.md"
