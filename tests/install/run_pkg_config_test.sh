#!/bin/bash
# Builds and runs the C++ and the C consumer against an installed PREFIX
# from the .pc files alone, the C one with nothing but the C compiler in
# strict C11. Against shared libraries each consumer must load them, found
# once through LD_LIBRARY_PATH and once through an rpath taken from the .pc
# file's libdir. Exits 77 (skipped) where pkg-config is not installed.
#   run_pkg_config_test.sh PREFIX LIBDIR VERSION CXX CC CXX_FLAGS C_FLAGS INSTALL_TESTS_DIR
set -euo pipefail
prefix=$1 libdir=$2 version=$3 cxx=$4 cc=$5 cxx_flags=$6 c_flags=$7 tests=$8
major=${version%%.*}
if ! command -v pkg-config >/dev/null; then
    echo "pkg-config is not installed (Debian package pkgconf): skipped"
    exit 77
fi
if [[ ! -d $prefix/$libdir/pkgconfig ]]; then
    echo "no install in $prefix: the install test that makes it failed or did not run"
    exit 1
fi
source "$(dirname "$0")/scratch.sh"
variant=static
[[ -e $prefix/$libdir/libordered_queue.so ]] && variant=shared

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
read -ra pc_flags <<<"$(pkg-config --cflags --libs ordered_queue int_queue)"
pc_flags+=("-DQUEUE_EXPECTED_VERSION=\"$version\"")
pc_libdir=$(pkg-config --variable=libdir ordered_queue)
if [[ $(realpath "$pc_libdir") != $(realpath "$prefix/$libdir") ]]; then
    echo "ordered_queue.pc: libdir $pc_libdir is not the installed $prefix/$libdir"
    exit 1
fi
read -ra user_cxx_flags <<<"$cxx_flags"
read -ra user_c_flags <<<"$c_flags"

# Runs a consumer: a shared one must name the installed library and load it
# through the given search path ("rpath": none besides its own).
run_consumer() {
    local binary=$1 what=$2 search=$3
    if [[ $variant == shared ]] &&
        ! grep -q "NEEDED.*libordered_queue\.so\.$major" <<<"$(readelf -d "$binary")"; then
        echo "$what does not load libordered_queue.so.$major"
        exit 1
    fi
    if [[ $search == rpath ]]; then
        env -u LD_LIBRARY_PATH "$binary"
    else
        LD_LIBRARY_PATH=$prefix/$libdir "$binary"
    fi
    echo "$what: built and ran ($variant, $search)"
}

quiet "$cxx" "${user_cxx_flags[@]}" -std=c++17 -Wall -Wextra -Wpedantic -Werror \
    "$tests/consumer/main.cpp" "${pc_flags[@]}" -o "$work/pc_consumer"
run_consumer "$work/pc_consumer" "pkg-config C++ consumer" LD_LIBRARY_PATH
quiet "$cc" "${user_c_flags[@]}" -std=c11 -Wall -Wextra -Wpedantic -Werror \
    "$tests/c_consumer/main.c" "${pc_flags[@]}" -o "$work/pc_c_consumer"
run_consumer "$work/pc_c_consumer" "pkg-config C consumer ($(basename "$cc") -std=c11)" \
    LD_LIBRARY_PATH
if [[ $variant == shared ]]; then
    quiet "$cc" "${user_c_flags[@]}" -std=c11 "$tests/c_consumer/main.c" "${pc_flags[@]}" \
        -Wl,-rpath,"$pc_libdir" -o "$work/pc_c_consumer_rpath"
    run_consumer "$work/pc_c_consumer_rpath" "pkg-config C consumer with an rpath" rpath
fi
