#!/bin/bash
# Builds and installs the host project of host/ with ordered_queue taken in
# as EMBED says, and checks that the project leaves the host alone:
# - it configures beside the host's own project_warnings and programs
#   targets, and the host's build type stays unset;
# - the host's sources get no -O or -DNDEBUG, and CI=true in the
#   environment gives the project's own sources no -Werror;
# - `all` builds the two libraries and the host's targets, nothing else;
# - the host's install holds the host's own files, and the project's
#   libraries only when they are shared (QUEUE_SHARED_LIBS), which the
#   installed program then loads from there;
# - a shared library of the host links the static libraries hidden: it
#   exports none of their operations.
#   run_embed_test.sh EMBED HOST_SHARED QUEUE_SHARED SOURCE_DIR CMAKE CXX
# EMBED is subdirectory or fetchcontent; HOST_SHARED is the host's
# BUILD_SHARED_LIBS and QUEUE_SHARED the project's QUEUE_SHARED_LIBS.
set -euo pipefail
embed=$1 host_shared=$2 queue_shared=$3 source=$4 cmake=$5 cxx=$6
host=$(cd "$(dirname "$0")/host" && pwd)

source "$source/tests/install/scratch.sh"
build=$work/build prefix=$work/prefix
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

# An installed copy of the package must not stand in for the source tree.
export CI=true
quiet "$cmake" -S "$host" -B "$build" -G "Unix Makefiles" -DCMAKE_CXX_COMPILER="$cxx" \
    -DHOST_EMBED="$embed" -DHOST_QUEUE_SOURCE="$source" -DBUILD_SHARED_LIBS="$host_shared" \
    -DQUEUE_SHARED_LIBS="$queue_shared" -DFETCHCONTENT_TRY_FIND_PACKAGE_MODE=NEVER \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DCMAKE_INSTALL_PREFIX="$prefix"
echo "configured: $embed, host BUILD_SHARED_LIBS=$host_shared, QUEUE_SHARED_LIBS=$queue_shared"
build_type=$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")
[[ -z $build_type ]] || fail "the host's build type is '$build_type', which it did not set"
libdir=$(sed -n 's/^CMAKE_INSTALL_LIBDIR:[A-Z]*=//p' "$build/CMakeCache.txt")

# The compile commands of the database, one a line, each ending with its
# source as "-c FILE".
commands=$(grep '^ *"command": ' "$build/compile_commands.json")
host_commands=$(grep -F -- "-c $host/" <<<"$commands" || true)
queue_commands=$(grep -F -- "-c $source/" <<<"$commands" | grep -vF -- "-c $host/" || true)
(($(grep -c . <<<"$host_commands") == 2)) || fail "the host's two sources are not in the compile database"
[[ -n $queue_commands ]] || fail "no source of the project in the compile database"
if grep -E -- ' -O[0-9sgz]? | -DNDEBUG( |$)| -g ' <<<"$host_commands"; then
    fail "the host's sources get flags above that the host did not ask for"
fi
if grep -E -- ' -Werror( |$)' <<<"$queue_commands"; then
    fail "CI=true turned the project's warnings into errors in the host's build (above)"
fi
grep -q -- ' -Wall ' <<<"$queue_commands" || fail "the project's own sources lost their warnings"

# `all`: the libraries that the host links and the host's own targets.
quiet "$cmake" --build "$build" --parallel 4
built=$(sed -n 's/.*Built target //p' "$work/log" | LC_ALL=C sort | tr '\n' ' ')
suffix=""
[[ $queue_shared == ON ]] && suffix=_shared
expected=$(printf '%s\n' host_app host_ranks "int_queue$suffix" "ordered_queue$suffix" |
    LC_ALL=C sort | tr '\n' ' ')
[[ $built == "$expected" ]] || fail "all built '$built', not '$expected'"
shown=$("$build/host_app")
[[ $shown == "greatest 9, int_queue head 9" ]] || fail "host_app printed '$shown'"
if [[ $host_shared == ON && $queue_shared == OFF ]]; then
    exported=$(nm -D --defined-only "$build/libhost_ranks.so" | awk '{print $3}' |
        grep -E '^(queue|int_queue)_' || true)
    [[ -z $exported ]] || fail "libhost_ranks.so exports the queue's operations: $exported"
fi

# The install: the host's own files, and the project's libraries and the
# files to build against them when the libraries are shared.
quiet "$cmake" --install "$build"
installed=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
host_files="bin/host_app"
if [[ $host_shared == ON ]]; then
    host_files+=$'\n'"$libdir/libhost_ranks.so"$'\n'"$libdir/cmake/host/host-targets.cmake"
    host_files+=$'\n'"$libdir/cmake/host/host-targets-noconfig.cmake"
fi
others=$(comm -13 <(LC_ALL=C sort <<<"$host_files") <(echo "$installed"))
missing=$(comm -23 <(LC_ALL=C sort <<<"$host_files") <(echo "$installed"))
[[ -z $missing ]] || fail "the install lacks the host's $missing"
if [[ $queue_shared == OFF ]]; then
    [[ -z $others ]] || fail "the host's install holds files of the project: ${others//$'\n'/ }"
else
    unexpected=$(grep -vE "^($libdir/lib(ordered|int)_queue\.so(\.[0-9.]+)?|include/(queue|int_queue)/[a-z_]+\.h(pp)?|$libdir/cmake/ordered_queue/[a-z_-]+\.cmake|$libdir/pkgconfig/(ordered|int)_queue\.pc|share/doc/ordered_queue/LICENSE)$" <<<"$others" || true)
    [[ -z $unexpected ]] || fail "the host's install holds more than the libraries: ${unexpected//$'\n'/ }"
    for library in ordered_queue int_queue; do
        grep -qx "$libdir/lib$library.so.[0-9]*" <<<"$others" || fail "lib$library.so is not installed"
    done
    shown=$(LD_LIBRARY_PATH=$prefix/$libdir "$prefix/bin/host_app")
    [[ $shown == "greatest 9, int_queue head 9" ]] || fail "the installed host_app printed '$shown'"
    needed=$(LD_LIBRARY_PATH=$prefix/$libdir ldd "$prefix/bin/host_app")
    grep -q "libordered_queue\.so\.[0-9]* => $prefix/$libdir/" <<<"$needed" ||
        fail "the installed host_app does not load libordered_queue from the prefix"
fi
((failed == 0)) && echo "embedded by $embed: the host's flags, all and install are its own"
exit $failed
