#!/bin/bash
# Builds the two libraries afresh, shared and static with QUEUE_STATIC_HIDDEN,
# and checks their binary interface against the manual pages:
#   - each shared library's SONAME is lib<name>.so.<major>, it defines the
#     version node <NAME>_<major> (readelf -V), and every operation of its
#     page's NAME line is exported at that version and nothing else is
#     (objdump -T);
#   - each static archive defines the same operations, all hidden.
#   check_abi.sh SOURCE_DIR CMAKE CXX GENERATOR VERSION
set -euo pipefail
source_dir=$1 cmake=$2 cxx=$3 generator=$4 version=$5
major=${version%%.*}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if ! "$cmake" -S "$source_dir" -B "$work/build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_SHARED_LIBS=ON -DQUEUE_STATIC_HIDDEN=ON \
    -DQUEUE_BUILD_TESTS=OFF -DQUEUE_BUILD_BENCH=OFF -DQUEUE_BUILD_FUZZ=OFF >"$work/log" 2>&1 ||
    ! "$cmake" --build "$work/build" --parallel 4 --target ordered_queue ordered_queue_shared \
        int_queue int_queue_shared >>"$work/log" 2>&1; then
    cat "$work/log"
    echo "the fresh build of the libraries failed"
    exit 1
fi

# The names of a page's NAME line, one a line, sorted.
documented() {
    sed -n '/^\.SH NAME/,/^\.SH/p' "$source_dir/man/$1.3" | sed '1d;$d' | tr '\n' ' ' |
        sed 's/ \\-.*//' | tr ',' '\n' | tr -d ' ' | grep . | LC_ALL=C sort
}
status=0
fail() {
    echo "$*"
    status=1
}
for library in ordered_queue int_queue; do
    node=$(tr '[:lower:]' '[:upper:]' <<<"$library")_$major
    shared=$(find "$work/build" -name "lib$library.so.$version" -print -quit)
    archive=$(find "$work/build" -name "lib$library.a" -print -quit)
    [[ -n $shared && -n $archive ]] || { fail "$library: no lib$library.so.$version or .a built"; continue; }
    wanted=$(documented "$library")

    soname=$(readelf -d "$shared" | sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
    [[ $soname == "lib$library.so.$major" ]] || fail "$library: SONAME '$soname'"
    definitions=$(readelf -V "$shared" | sed -n '/\.gnu\.version_d/,/^$/p')
    if ! grep -q "Name: $node\$" <<<"$definitions"; then
        readelf -V "$shared"
        fail "$library: readelf -V shows no version node $node"
    fi
    # Defined dynamic symbols other than the version node's own entry, each
    # as "name version".
    exported=$(objdump -T "$shared" | awk '$4 != "*UND*" && $NF != "'"$node"'" && NF >= 7 {print $NF, $(NF-1)}' |
        LC_ALL=C sort)
    expected=$(sed "s/\$/ $node/" <<<"$wanted")
    if [[ $exported != "$expected" ]]; then
        fail "$library: objdump -T differs from the page's operations at $node (expected, actual):"
        diff <(echo "$expected") <(echo "$exported") || true
    fi

    # readelf -s on an archive: Num Value Size Type Bind Vis Ndx Name.
    hidden=$(readelf -sW "$archive" | awk '$5 == "GLOBAL" && $7 != "UND" && $6 == "HIDDEN" {print $8}' |
        LC_ALL=C sort)
    visible=$(readelf -sW "$archive" | awk '$5 == "GLOBAL" && $7 != "UND" && $6 != "HIDDEN" {print $8}')
    if [[ $hidden != "$wanted" || -n $visible ]]; then
        fail "$library: the hidden archive's operations are not all and only hidden (expected, hidden):"
        diff <(echo "$wanted") <(echo "$hidden") || true
        [[ -z $visible ]] || echo "visible: $visible"
    fi
    ((status != 0)) || echo "$library: $soname, every operation at $node; the archive's hidden"
done
exit $status
