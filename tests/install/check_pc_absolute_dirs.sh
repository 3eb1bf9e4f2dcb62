#!/bin/bash
# Configures the sources with absolute install folders and checks the .pc
# files the configure writes: each folder given as an absolute path is
# written as it is, the other one under the prefix, and neither goes through
# ${pcfiledir}, which only relative folders may use.
#   check_pc_absolute_dirs.sh SOURCE_DIR CMAKE GENERATOR CXX
set -euo pipefail
source=$1 cmake=$2 generator=$3 cxx=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
# prefix, LIBDIR, INCLUDEDIR; then the libdir= and includedir= lines expected.
cases=(
    "/usr/local|/opt/oq/lib|include|libdir=/opt/oq/lib|includedir=/usr/local/include"
    "/usr/local|lib|/opt/oq/include|libdir=/usr/local/lib|includedir=/opt/oq/include"
    "/srv/q|/opt/oq/lib64|/opt/oq/include|libdir=/opt/oq/lib64|includedir=/opt/oq/include"
)
for case in "${cases[@]}"; do
    IFS='|' read -r prefix libdir includedir want_libdir want_includedir <<<"$case"
    build=$work/build
    rm -rf "$build"
    if ! "$cmake" -S "$source" -B "$build" -G "$generator" -DCMAKE_CXX_COMPILER="$cxx" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR="$libdir" \
        -DCMAKE_INSTALL_INCLUDEDIR="$includedir" -DQUEUE_BUILD_TESTS=OFF -DQUEUE_BUILD_BENCH=OFF \
        -DQUEUE_BUILD_FUZZ=OFF >"$work/log" 2>&1; then
        cat "$work/log"
        echo "FAILED: configure with LIBDIR=$libdir INCLUDEDIR=$includedir"
        exit 1
    fi
    for module in ordered_queue int_queue; do
        pc=$build/$module.pc
        for line in "prefix=$prefix" "$want_libdir" "$want_includedir"; do
            if ! grep -qxF "$line" "$pc"; then
                echo "FAILED: LIBDIR=$libdir INCLUDEDIR=$includedir: $module.pc lacks '$line':"
                cat "$pc"
                failed=1
            fi
        done
        if grep -q 'pcfiledir' "$pc"; then
            echo "FAILED: LIBDIR=$libdir INCLUDEDIR=$includedir: $module.pc uses \${pcfiledir}"
            failed=1
        fi
    done
done
((failed == 0)) && echo "${#cases[@]} sets of absolute install folders: .pc files as given"
exit $failed
