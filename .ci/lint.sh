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

mapfile -t formatted < <(find queue int_queue drivers tests bench fuzz examples -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' \) 2>/dev/null | LC_ALL=C sort)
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
# built; clang++ gives it the flags it understands. Tests and benchmarks are
# configured in, so that every source in tests/, bench/ and fuzz/ has its
# command: the fuzz targets' sources come with their replay drivers, whose
# flags differ from the libFuzzer build's only by instrumentation.
build="build-lint"
mkdir -p "$build"
if ! cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DQUEUE_BUILD_TESTS=ON \
    -DQUEUE_BUILD_BENCH=ON -DQUEUE_BUILD_FUZZ=OFF -DQUEUE_SANITIZE= \
    >"$build/configure.log" 2>&1; then
    cat "$build/configure.log"
    exit 1
fi

# A source built into several targets has a command for each (replay.cpp
# has six), and clang-tidy would analyse it once per command. The database
# in $database keeps one command per source and set of flags, and $database/files
# lists the sources it covers.
database="$build/tidy"
mkdir -p "$database"
cat >"$database/unique.cmake" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
file(READ "${input}" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(seen "")
set(kept "")
set(files "")
foreach(index RANGE ${last})
  string(JSON entry GET "${commands}" ${index})
  string(JSON file GET "${entry}" file)
  string(JSON command GET "${entry}" command)
  # Commands that differ only in the object they write are the same.
  string(REGEX REPLACE " -o [^ ]+" "" flags "${file} ${command}")
  string(MD5 key "${flags}")
  if(NOT key IN_LIST seen)
    list(APPEND seen ${key})
    if(NOT kept STREQUAL "")
      string(APPEND kept ",\n")
    endif()
    string(APPEND kept "${entry}")
    string(APPEND files "${file}\n")
  endif()
endforeach()
file(WRITE "${output}/compile_commands.json" "[\n${kept}\n]\n")
file(WRITE "${output}/files" "${files}")
CMAKE
cmake -Dinput="$build/compile_commands.json" -Doutput="$database" -P "$database/unique.cmake"

# Every source of the project's own, the largest first so that no long one
# starts last; the install test's consumer comes after them.
mapfile -t analysed < <(find queue int_queue drivers tests bench fuzz examples -type f \
    -name '*.cpp' -not -path 'tests/install/*' -printf '%s %p\n' | LC_ALL=C sort -k1,1nr -k2 |
    cut -d ' ' -f 2-)
tidy_failed=0
# Without a command of its own, clang-tidy would guess a source's flags
# from a neighbour's; a source outside the build is an error instead.
for file in "${analysed[@]}"; do
    if ! grep -qxF "$PWD/$file" "$database/files"; then
        echo "clang-tidy: $file has no compile command in $build; add it to a target"
        tidy_failed=1
    fi
done
printf '%s\n' "${analysed[@]}" |
    xargs -P "$jobs" -n 1 clang-tidy -p "$database" --quiet --warnings-as-errors='*' 2>&1 |
    drop_counts || tidy_failed=1
# The install test's consumer stands outside the build; it sees the headers
# as an installed tree would.
# The C consumer is analysed as C11.
consumers=(tests/install/consumer/*.cpp tests/install/c_consumer/*.c)
for consumer in tests/install/consumer/*.cpp; do
    clang-tidy --quiet --warnings-as-errors='*' "$consumer" -- -std=c++17 -I. 2>&1 |
        drop_counts || tidy_failed=1
done
for consumer in tests/install/c_consumer/*.c; do
    clang-tidy --quiet --warnings-as-errors='*' "$consumer" -- -std=c11 -I. 2>&1 |
        drop_counts || tidy_failed=1
done
if ((tidy_failed)); then
    echo "clang-tidy: findings above"
    failed=1
else
    echo "clang-tidy: $((${#analysed[@]} + ${#consumers[@]})) files clean, with the headers they include"
fi
exit $failed
