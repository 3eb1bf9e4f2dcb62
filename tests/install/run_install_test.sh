#!/bin/bash
# Installs one variant of the project into PREFIX (emptied first), checks
# what landed there, runs the installed programs on the examples, and builds
# and runs the consumers against the prefix through find_package: C++, C and
# the typed facade. The prefix stays for the tests that use it after this
# one (the pkg-config consumers, the manual pages, the two variants in one
# prefix).
#   run_install_test.sh MODE TREE CMAKE CONFIG CXX CC CXX_FLAGS C_FLAGS
#                       GENERATOR LIBDIR VERSION INSTALL_TESTS_DIR
#                       EXAMPLES_DIR SANITIZE PREFIX
# MODE "installed": TREE is a build tree, installed as it is. MODE "static"
# or "shared": TREE is the source tree, configured and built afresh (the
# libraries and programs only) with BUILD_SHARED_LIBS off or on.
set -euo pipefail
mode=$1 tree=$2 cmake=$3 config=$4 cxx=$5 cc=$6 cxx_flags=$7 c_flags=$8 generator=$9
libdir=${10} version=${11} tests=${12} examples=${13} sanitize=${14} prefix=${15}
major=${version%%.*}

source "$(dirname "$0")/scratch.sh"
rm -rf "$prefix"

build=$tree
if [[ $mode != installed ]]; then
    shared=OFF
    [[ $mode == shared ]] && shared=ON
    build=$work/build
    quiet "$cmake" -S "$tree" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE="$config" \
        -DCMAKE_CXX_COMPILER="$cxx" -DBUILD_SHARED_LIBS="$shared" -DQUEUE_SANITIZE="$sanitize" \
        -DQUEUE_BUILD_TESTS=OFF -DQUEUE_BUILD_BENCH=OFF -DQUEUE_BUILD_FUZZ=OFF -DQUEUE_WERROR=ON
    quiet "$cmake" --build "$build" --config "$config" --parallel 4
fi
quiet "$cmake" --install "$build" --prefix "$prefix" --config "$config"
variant=static
[[ -e $prefix/$libdir/libordered_queue.so ]] && variant=shared
echo "installed the $variant variant"

# Exactly the public files: no test helper, benchmark or internal archive.
listing() { (cd "$prefix/$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }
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
expect_files include int_queue/int_queue.h int_queue/int_queue_version.h queue/ordered_queue.h \
    queue/ordered_queue.hpp queue/ordered_queue_version.h
expect_files share/man "${pages[@]}"
config_lower=$(tr '[:upper:]' '[:lower:]' <<<"$config")
libraries=()
for library in ordered_queue int_queue; do
    if [[ $variant == shared ]]; then
        libraries+=("lib$library.so" "lib$library.so.$major" "lib$library.so.$version")
    else
        libraries+=("lib$library.a")
    fi
done
expect_files "$libdir" "${libraries[@]}" pkgconfig/int_queue.pc pkgconfig/ordered_queue.pc \
    cmake/ordered_queue/ordered_queue-config.cmake \
    cmake/ordered_queue/ordered_queue-config-version.cmake \
    "cmake/ordered_queue/ordered_queue-$variant-targets.cmake" \
    "cmake/ordered_queue/ordered_queue-$variant-targets-$config_lower.cmake"

# Each library defines exactly the operations of its manual page's NAME
# section, unmangled: nothing internal, nothing C++.
documented() {
    sed -n '/^\.SH NAME/,/^\.SH/p' "$prefix/share/man/man3/$1.3" | sed '1d;$d' | tr '\n' ' ' |
        sed 's/ \\-.*//' | tr ',' '\n' | tr -d ' ' | grep . | LC_ALL=C sort
}
for library in ordered_queue int_queue; do
    if [[ $variant == shared ]]; then
        file=$prefix/$libdir/lib$library.so.$major
        # Without the version node (an absolute symbol) and the @@ of each
        # symbol's version, which tests/abi checks.
        defined=$(nm -D --defined-only "$file" | awk '$2 != "A" {sub(/@.*/, "", $3); print $3}' |
            LC_ALL=C sort)
    else
        file=$prefix/$libdir/lib$library.a
        defined=$(nm -g --defined-only "$file" | awk 'NF == 3 {print $3}' | LC_ALL=C sort)
    fi
    if [[ $defined != "$(documented "$library")" ]]; then
        echo "$file: the defined symbols are not the documented operations (documented, defined):"
        diff <(documented "$library") <(echo "$defined") || true
        exit 1
    fi
done
echo "exported symbols: exactly the documented operations"

# The installed programs are the working ones, and self-contained: none
# needs a library of this project at run time.
for program in "${programs[@]}"; do
    if readelf -d "$prefix/bin/$program" | grep -E 'NEEDED.*lib(ordered|int)_queue'; then
        echo "installed $program needs a shared library of this project"
        exit 1
    fi
    "$prefix/bin/$program" <"$examples/$program.in" >"$work/$program.out"
    if ! cmp -s "$work/$program.out" "$examples/$program.out"; then
        echo "installed $program: output differs from $examples/$program.out"
        diff "$examples/$program.out" "$work/$program.out" | head -20
        exit 1
    fi
done

# Runs a consumer; a shared build's consumer must really load the installed
# shared library.
run_consumer() {
    local binary=$1 what=$2
    if [[ $variant == shared ]] &&
        ! grep -q "NEEDED.*libordered_queue\.so\.$major" <<<"$(readelf -d "$binary")"; then
        echo "$what does not load libordered_queue.so.$major"
        exit 1
    fi
    LD_LIBRARY_PATH=$prefix/$libdir "$binary"
    echo "$what: built and ran"
}

# find_package: the package is found in the prefix, at the installed major
# version, and the C++ consumers (C interface and facade) build and run.
quiet "$cmake" -S "$tests/consumer" -B "$work/cmake" -G "$generator" \
    -DCMAKE_BUILD_TYPE="$config" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxx_flags" \
    -DCMAKE_PREFIX_PATH="$prefix" -DQUEUE_CONSUMER_WANTS="$major.0" \
    -DQUEUE_EXPECTED_VERSION="$version"
found=$(sed -n 's/^ordered_queue_DIR:PATH=//p' "$work/cmake/CMakeCache.txt")
if [[ $found != "$prefix/$libdir/cmake/ordered_queue" ]]; then
    echo "find_package found the package in '$found', not in the prefix $prefix"
    exit 1
fi
quiet "$cmake" --build "$work/cmake" --config "$config" --parallel 2
for consumer in queue_consumer queue_facade_consumer; do
    run_consumer "$(find "$work/cmake" -type f -name "$consumer" -perm -u+x -print -quit)" \
        "find_package $consumer"
done

# The same from a project that enables C alone.
quiet "$cmake" -S "$tests/c_consumer" -B "$work/cmake-c" -G "$generator" \
    -DCMAKE_BUILD_TYPE="$config" -DCMAKE_C_COMPILER="$cc" -DCMAKE_C_FLAGS="$c_flags" \
    -DCMAKE_PREFIX_PATH="$prefix" -DQUEUE_CONSUMER_WANTS="$major.0" \
    -DQUEUE_EXPECTED_VERSION="$version"
quiet "$cmake" --build "$work/cmake-c" --config "$config"
run_consumer "$(find "$work/cmake-c" -type f -name queue_c_consumer -perm -u+x -print -quit)" \
    "find_package C consumer"

# The version file keeps to one major version: an older or newer one asked
# for is refused. Checked once, on the tree's own variant.
if [[ $mode == installed ]]; then
    for wanted in $((major - 1)) $((major + 1)); do
        ((wanted >= 0)) || continue
        if "$cmake" -S "$tests/consumer" -B "$work/cmake-$wanted" -G "$generator" \
            -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_PREFIX_PATH="$prefix" \
            -DQUEUE_CONSUMER_WANTS="$wanted.0" >"$work/log" 2>&1; then
            echo "find_package accepted version $wanted.0 of a $major.x package"
            exit 1
        fi
        echo "find_package consumer: version $wanted.0 refused"
    done
fi
