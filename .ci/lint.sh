#!/bin/bash
# Formatting and static analysis of the project's own sources. Fails on any
# clang-format difference and on any clang-tidy finding; both stages run, so
# one run shows every finding.
#   .ci/lint.sh
#   .ci/lint.sh --format FILE...
#       clang-format's check alone, on the FILEs
#   .ci/lint.sh --compile-commands DATABASE FILE...
#       the check that each FILE, relative to the source folder, has a
#       compile command in the compilation database DATABASE
set -euo pipefail
cd "$(dirname "$0")/.."
failed=0

# check_format FILE...: shows what clang-format would change in each FILE;
# fails when it would change any.
check_format() {
    local file unformatted=()
    for file in "$@"; do
        if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
            unformatted+=("$file")
            diff -u "$file" <(clang-format "$file") --label "$file" --label "$file (formatted)" |
                head -40 || true
        fi
    done
    if ((${#unformatted[@]})); then
        echo "clang-format: ${#unformatted[@]} of $# files differ; fix with:"
        echo "  clang-format -i ${unformatted[*]}"
        return 1
    fi
    echo "clang-format: $# files clean"
}

# check_compile_commands DATABASE FILE...: fails, naming them, when a FILE
# has no compile command in DATABASE, so that clang-tidy would never see it.
check_compile_commands() {
    local database=$1 file missing=0
    shift
    for file in "$@"; do
        if ! grep -qF "\"file\": \"$PWD/$file\"" "$database"; then
            echo "clang-tidy: $file has no compile command in ${database%/*}; add it to a target"
            missing=1
        fi
    done
    return $missing
}

case ${1:-} in
    --format)
        shift
        command -v clang-format >/dev/null || { echo "clang-format is not installed: skipped"; exit 77; }
        check_format "$@"
        exit
        ;;
    --compile-commands)
        shift
        check_compile_commands "$@"
        exit
        ;;
esac

# Leaves out clang's per-file count of warnings it suppressed in system
# headers, which is no finding.
drop_counts() { grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' || true; }

mapfile -t formatted < <(find queue int_queue skip_index drivers tests bench fuzz examples -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' \) 2>/dev/null | LC_ALL=C sort)
check_format "${formatted[@]}" || failed=1

# clang-tidy: the lint preset builds the tree with clang++ and runs
# clang-tidy on every source as it compiles it (CMAKE_CXX_CLANG_TIDY), with
# every warning an error, so that any finding fails that source's build; the
# headers are checked through the sources that include them, as .clang-tidy
# says. Tests and benchmarks are built in, so that every source in tests/,
# bench/ and fuzz/ is analysed: the fuzz targets' sources come with their
# replay drivers, whose flags differ from the libFuzzer build's only by
# instrumentation.
build="build-lint"
mkdir -p "$build"
if ! cmake --preset lint >"$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    exit 1
fi

# Every source of the project's own must be compiled by a target, or
# clang-tidy never sees it; the install test's consumers and the embedding
# test's host project, which stand outside the build, come after.
mapfile -t analysed < <(find queue int_queue drivers tests bench fuzz examples -type f -name '*.cpp' \
    -not -path 'tests/install/*' -not -path 'tests/embed/host/*' | LC_ALL=C sort)
tidy_failed=0
check_compile_commands "$build/compile_commands.json" "${analysed[@]}" || tidy_failed=1
# A clean rebuild, so that every source is analysed again; the build keeps
# going past a failed source, so one run shows every finding; CI has the
# machine to itself, so it builds on every core.
keep_going=(-k)
if grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja' "$build/CMakeCache.txt"; then
    keep_going=(-k 0)
fi
# The build takes minutes and its log goes to build.log: each tenth of the
# way a line says how far it has come.
progress() {
    local line percent shown=0 start=$SECONDS
    : >"$build/build.log"
    while IFS= read -r line; do
        printf '%s\n' "$line" >>"$build/build.log"
        if [[ $line =~ ^\[\ *([0-9]+)%\] ]]; then
            percent=${BASH_REMATCH[1]}
        elif [[ $line =~ ^\[([0-9]+)/([0-9]+)\] ]]; then
            percent=$((100 * BASH_REMATCH[1] / BASH_REMATCH[2]))
        else
            continue
        fi
        if ((percent >= shown + 10)); then
            shown=$((percent - percent % 10))
            echo "clang-tidy: lint build ${shown}% done after $((SECONDS - start)) s"
        fi
    done
}
echo "clang-tidy: building the lint preset in $build (log: $build/build.log)"
cmake --build --preset lint --clean-first -j "$(nproc)" -- "${keep_going[@]}" 2>&1 | progress ||
    tidy_failed=1
if ((tidy_failed)); then
    drop_counts <"$build/build.log"
fi
# The install test's consumer stands outside the build; it sees the headers
# as an installed tree would, the version headers written by the build
# beside them, and the version the install test tells it to expect.
# The C consumer is analysed as C11.
consumer_flags=(-I. -I"$build/generated" '-DQUEUE_EXPECTED_VERSION="0"')
consumers=(tests/install/consumer/*.cpp tests/install/c_consumer/*.c tests/embed/host/*.cpp)
for consumer in tests/install/consumer/*.cpp tests/embed/host/*.cpp; do
    clang-tidy --quiet --warnings-as-errors='*' "$consumer" -- -std=c++17 "${consumer_flags[@]}" \
        -Itests/embed/host 2>&1 | drop_counts || tidy_failed=1
done
for consumer in tests/install/c_consumer/*.c; do
    clang-tidy --quiet --warnings-as-errors='*' "$consumer" -- -std=c11 "${consumer_flags[@]}" 2>&1 |
        drop_counts || tidy_failed=1
done
if ((tidy_failed)); then
    echo "clang-tidy: findings above"
    failed=1
else
    echo "clang-tidy: $((${#analysed[@]} + ${#consumers[@]})) files clean, with the headers they include"
fi
exit $failed
