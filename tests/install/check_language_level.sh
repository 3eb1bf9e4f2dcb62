#!/bin/bash
# The facade's language level, for a consumer that includes
# <queue/ordered_queue.hpp> from the installed PREFIX. Through find_package,
# in a project that sets no level of its own or asks for C++14, the
# package's target raises the level to C++17 and the facade compiles. A
# compiler run at -std=c++14 on the installed headers stops with the
# header's message as its first error. Each case runs with the build's C++
# compiler and with clang++ where one is installed (clang 14's default
# level is C++14; clang 16 and later default to C++17).
#   check_language_level.sh PREFIX CMAKE GENERATOR CXX [CLANGXX]
set -euo pipefail
prefix=$1 cmake=$2 generator=$3
shift 3
if [[ ! -d $prefix/include/queue ]]; then
    echo "no install in $prefix: the install test that makes it failed or did not run"
    exit 1
fi
source "$(dirname "$0")/scratch.sh"
tests=$(cd "$(dirname "$0")" && pwd)
message="queue/ordered_queue.hpp needs C++17 or later"

# Rows: name | how: "cmake" options of the consumer project, or "direct"
# compiler flags | builds, or stops with the message.
cases=(
    "find_package, no level set|cmake|builds"
    "find_package, the project asks for C++14|cmake -DCMAKE_CXX_STANDARD=14|builds"
    "-std=c++14 on the installed headers|direct -std=c++14|stops"
)
failed=0
index=0
for compiler in "$@"; do
    for row in "${cases[@]}"; do
        IFS='|' read -r name how outcome <<<"$row"
        read -ra options <<<"${how#* }"
        [[ $how == *" "* ]] || options=()
        index=$((index + 1))
        build=$work/$index
        what="$(basename "$compiler"), $name"
        status=0
        if [[ $how == cmake* ]]; then
            quiet "$cmake" -S "$tests/language_level" -B "$build" -G "$generator" \
                -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_PREFIX_PATH="$prefix" "${options[@]}"
            "$cmake" --build "$build" >"$build/build.log" 2>&1 || status=$?
        else
            mkdir -p "$build"
            "$compiler" "${options[@]}" -I"$prefix/include" -fsyntax-only \
                "$tests/consumer/facade_main.cpp" >"$build/build.log" 2>&1 || status=$?
        fi
        if [[ $outcome == builds ]] && ((status != 0)); then
            cat "$build/build.log"
            echo "FAILED: $what: the facade does not compile"
            failed=1
        elif [[ $outcome == stops ]] && ((status == 0)); then
            echo "FAILED: $what: the facade compiled"
            failed=1
        elif [[ $outcome == stops && $(grep -m1 'error:' "$build/build.log") != *"$message"* ]]; then
            cat "$build/build.log"
            echo "FAILED: $what: the first error is not the header's message"
            failed=1
        else
            echo "$what: $outcome"
        fi
    done
done
exit $failed
