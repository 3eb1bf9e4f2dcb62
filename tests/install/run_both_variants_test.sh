#!/bin/bash
# The static and the shared install in one prefix, as two installs into the
# same folder leave them: the files both install, but for the programs (two
# builds of the same sources), are the same, so neither spoils the other. The linker and the CMake package then take the shared
# libraries; -l:lib<name>.a and ordered_queue_USE_STATIC_LIBS take the static
# ones; ordered_queue_USE_STATIC_LIBS against a prefix without them fails
# and says why.
#   run_both_variants_test.sh STATIC_PREFIX SHARED_PREFIX LIBDIR VERSION CMAKE
#                             CONFIG GENERATOR CXX CC CXX_FLAGS C_FLAGS
#                             INSTALL_TESTS_DIR
set -euo pipefail
static_prefix=$1 shared_prefix=$2 libdir=$3 version=$4 cmake=$5 config=$6 generator=$7
cxx=$8 cc=$9 cxx_flags=${10} c_flags=${11} tests=${12}
major=${version%%.*}
for prefix in "$static_prefix" "$shared_prefix"; do
    if [[ ! -d $prefix/$libdir ]]; then
        echo "no install in $prefix: the install test that makes it failed or did not run"
        exit 1
    fi
done
source "$(dirname "$0")/scratch.sh"

# The files that both variants install, but for the programs, are the same.
files_of() { (cd "$1" && find . -type f ! -path './bin/*' | sed 's|^\./||' | LC_ALL=C sort); }
common=0
while read -r file; do
    common=$((common + 1))
    if ! cmp -s "$static_prefix/$file" "$shared_prefix/$file"; then
        echo "$file differs between the static and the shared install"
        exit 1
    fi
done < <(LC_ALL=C comm -12 <(files_of "$static_prefix") <(files_of "$shared_prefix"))
# Among them the package's own files.
for file in "$libdir/cmake/ordered_queue/ordered_queue-config.cmake" \
    "$libdir/pkgconfig/ordered_queue.pc" include/queue/ordered_queue.h; do
    [[ -f $static_prefix/$file && -f $shared_prefix/$file ]] || {
        echo "$file is not in both installs"
        exit 1
    }
done
prefix=$work/prefix
mkdir "$prefix"
cp -a "$static_prefix/." "$prefix/"
cp -a "$shared_prefix/." "$prefix/"
echo "one prefix: $common files alike in both installs"

# Whether a binary loads the shared library; fails unless that is `wanted`.
check_loads() {
    local binary=$1 wanted=$2 what=$3 loads=no dynamic
    dynamic=$(readelf -d "$binary")
    grep -q "NEEDED.*libordered_queue\.so\.$major" <<<"$dynamic" && loads=yes
    if [[ $loads != "$wanted" ]]; then
        echo "$what: loads the shared library: $loads, expected $wanted"
        exit 1
    fi
    LD_LIBRARY_PATH=$prefix/$libdir "$binary"
    echo "$what: built and ran (loads the shared library: $loads)"
}

# By hand: -l<name> finds lib<name>.so first; -l:lib<name>.a names the archive.
read -ra user_c_flags <<<"$c_flags"
for choice in shared static; do
    libs=(-lordered_queue -lint_queue)
    loads=yes
    if [[ $choice == static ]]; then
        libs=(-l:libordered_queue.a -l:libint_queue.a)
        loads=no
    fi
    quiet "$cc" "${user_c_flags[@]}" -std=c11 "$tests/c_consumer/main.c" -I"$prefix/include" \
        "-DQUEUE_EXPECTED_VERSION=\"$version\"" -L"$prefix/$libdir" "${libs[@]}" -o "$work/c_$choice"
    check_loads "$work/c_$choice" $loads "C consumer with ${libs[*]}"
done

# find_package: the shared targets, unless ordered_queue_USE_STATIC_LIBS.
for use_static in OFF ON; do
    build=$work/cmake-$use_static
    quiet "$cmake" -S "$tests/consumer" -B "$build" -G "$generator" -DCMAKE_BUILD_TYPE="$config" \
        -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxx_flags" -DCMAKE_PREFIX_PATH="$prefix" \
        -Dordered_queue_USE_STATIC_LIBS=$use_static -DQUEUE_EXPECTED_VERSION="$version"
    quiet "$cmake" --build "$build" --config "$config" --parallel 2
    loads=yes
    [[ $use_static == ON ]] && loads=no
    check_loads "$(find "$build" -type f -name queue_consumer -perm -u+x -print -quit)" $loads \
        "find_package consumer, ordered_queue_USE_STATIC_LIBS=$use_static"
done
if "$cmake" -S "$tests/consumer" -B "$work/cmake-none" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_PREFIX_PATH="$shared_prefix" -Dordered_queue_USE_STATIC_LIBS=ON >"$work/log" 2>&1; then
    echo "find_package accepted ordered_queue_USE_STATIC_LIBS=ON in a prefix without static libraries"
    exit 1
fi
if ! grep -q "no static libraries are installed" "$work/log"; then
    cat "$work/log"
    echo "find_package refused ordered_queue_USE_STATIC_LIBS=ON without saying why"
    exit 1
fi
echo "find_package consumer, ordered_queue_USE_STATIC_LIBS=ON without static libraries: refused"
