#!/bin/bash
# Installs a build tree into a scratch prefix, checks what landed there, runs
# the installed programs on the examples, and builds and runs the consumer
# project against the prefix through find_package and through pkg-config.
#   run_install_test.sh CMAKE BUILD_DIR CONFIG CXX CXX_FLAGS GENERATOR
#                       LIBDIR VERSION_MAJOR CONSUMER_DIR EXAMPLES_DIR
set -euo pipefail
cmake=$1 build=$2 config=$3 cxx=$4 cxx_flags=$5 generator=$6
libdir=$7 major=$8 consumer=$9 examples=${10}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix

# Runs a command quietly; shows its output only when it fails.
quiet() {
    if ! "$@" >"$work/log" 2>&1; then
        cat "$work/log"
        echo "FAILED: $*"
        return 1
    fi
}

quiet "$cmake" --install "$build" --prefix "$prefix" --config "$config"

# Exactly the public files: no test helper, benchmark or internal archive.
listing() { (cd "$prefix/$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
expect_files() {
    local where=$1
    shift
    local expected
    expected=$(printf '%s\n' "$@" | LC_ALL=C sort)
    if [[ $(listing "$where") != "$expected" ]]; then
        echo "installed files in $where differ (expected, actual):"
        diff <(echo "$expected") <(listing "$where") || true
        return 1
    fi
}
# The build lists the programs and every manual page, aliases included.
mapfile -t programs <"$build/queue_programs.txt"
mapfile -t pages <"$build/man/installed_pages.txt"
expect_files bin "${programs[@]}"
expect_files include int_queue/int_queue.h queue/ordered_queue.h
expect_files share/man "${pages[@]}"
config_lower=$(tr '[:upper:]' '[:lower:]' <<<"$config")
expect_files "$libdir" libint_queue.a libordered_queue.a pkgconfig/int_queue.pc \
    pkgconfig/ordered_queue.pc cmake/ordered_queue/ordered_queue-config.cmake \
    cmake/ordered_queue/ordered_queue-config-version.cmake \
    cmake/ordered_queue/ordered_queue-targets.cmake \
    "cmake/ordered_queue/ordered_queue-targets-$config_lower.cmake"

# The installed programs are the working ones.
for program in "${programs[@]}"; do
    "$prefix/bin/$program" <"$examples/$program.in" >"$work/$program.out"
    if ! cmp -s "$work/$program.out" "$examples/$program.out"; then
        echo "installed $program: output differs from $examples/$program.out"
        diff "$examples/$program.out" "$work/$program.out" | head -20
        exit 1
    fi
done

# Manual page aliases, against the installed MANPATH.
"$(dirname "$0")/../support/check_man_aliases.sh" "$prefix/share/man"

# find_package: the package is found in the prefix, at the installed major
# version, and the consumer builds and runs against it.
quiet "$cmake" -S "$consumer" -B "$work/cmake" -G "$generator" -DCMAKE_BUILD_TYPE="$config" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_PREFIX_PATH="$prefix" \
    -DQUEUE_CONSUMER_WANTS="$major.0"
found=$(sed -n 's/^ordered_queue_DIR:PATH=//p' "$work/cmake/CMakeCache.txt")
if [[ $found != "$prefix/$libdir/cmake/ordered_queue" ]]; then
    echo "find_package found the package in '$found', not in the scratch prefix"
    exit 1
fi
quiet "$cmake" --build "$work/cmake" --config "$config"
consumer_binary=$(find "$work/cmake" -type f -name queue_consumer -perm -u+x | head -n 1)
"$consumer_binary"
echo "find_package consumer: built and ran"

# The version file keeps to one major version: an older or newer one asked
# for is refused.
for wanted in $((major - 1)) $((major + 1)); do
    ((wanted >= 0)) || continue
    if "$cmake" -S "$consumer" -B "$work/cmake-$wanted" -G "$generator" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
        -DQUEUE_CONSUMER_WANTS="$wanted.0" >"$work/log" 2>&1; then
        echo "find_package accepted version $wanted.0 of a $major.x package"
        exit 1
    fi
    echo "find_package consumer: version $wanted.0 refused"
done

# pkg-config: the same consumer from the .pc files alone.
if ! command -v pkg-config >/dev/null; then
    echo "SKIPPED the pkg-config half: pkg-config is not installed (Debian package pkgconf)"
    exit 0
fi
export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
read -ra pc_flags <<<"$(pkg-config --cflags --libs ordered_queue int_queue)"
read -ra user_flags <<<"$cxx_flags"
quiet "$cxx" "${user_flags[@]}" -std=c++17 -Wall -Wextra -Wpedantic -Werror \
    "$consumer/main.cpp" "${pc_flags[@]}" -o "$work/pc_consumer"
"$work/pc_consumer"
echo "pkg-config consumer: built and ran with ${pc_flags[*]}"
