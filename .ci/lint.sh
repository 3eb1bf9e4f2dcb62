#!/bin/bash
# Formatting and static analysis of the project's own sources. Fails on any
# clang-format difference and on any clang-tidy finding; both stages run, so
# one run shows every finding.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
failed=0

# Leaves out clang's per-file count of warnings it suppressed in system
# headers, which is no finding.
drop_counts() { grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' || true; }

mapfile -t formatted < <(find queue int_queue drivers tests bench fuzz -type f \
    \( -name '*.cpp' -o -name '*.h' \) 2>/dev/null | LC_ALL=C sort)
unformatted=()
for file in "${formatted[@]}"; do
    if ! clang-format --dry-run -Werror "$file" >/dev/null 2>&1; then
        unformatted+=("$file")
        diff -u "$file" <(clang-format "$file") --label "$file" --label "$file (formatted)" |
            head -40 || true
    fi
done
if ((${#unformatted[@]})); then
    echo "clang-format: ${#unformatted[@]} of ${#formatted[@]} files differ; fix with:"
    echo "  clang-format -i ${unformatted[*]}"
    failed=1
else
    echo "clang-format: ${#formatted[@]} files clean"
fi

# clang-tidy needs only the compile commands, so the tree is configured, not
# built; clang++ gives it the flags it understands.
build="build-lint"
mkdir -p "$build"
if ! cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DQUEUE_BUILD_BENCH=OFF \
    -DQUEUE_BUILD_FUZZ=OFF >"$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    exit 1
fi
mapfile -t analysed < <(find queue int_queue drivers -type f -name '*.cpp' | LC_ALL=C sort)
tidy_failed=0
printf '%s\n' "${analysed[@]}" |
    xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet --warnings-as-errors='*' 2>&1 |
    drop_counts || tidy_failed=1
# The install test's consumer stands outside the build; it sees the headers
# as an installed tree would.
clang-tidy --quiet --warnings-as-errors='*' tests/install/consumer/main.cpp -- -std=c++17 -I. \
    2>&1 | drop_counts || tidy_failed=1
if ((tidy_failed)); then
    echo "clang-tidy: findings above"
    failed=1
else
    echo "clang-tidy: $((${#analysed[@]} + 1)) files clean, with the headers they include"
fi
exit $failed
