#!/bin/bash
# Runs an install check on a copy of an installed PREFIX with one fault, for
# the check to reject:
#   guard_below_cxx17  the facade's header stops only below C++11, so that
#                      C++14 reaches its templates
#   pc_elsewhere       ordered_queue.pc's prefix an absolute folder, not the
#                      one it lies in
#   header_changed     ordered_queue.h with a line that the other variant's
#                      install does not have
#   faulty_prefix.sh FAULT PREFIX CHECK [ARGUMENT...]
# runs CHECK on the copy of PREFIX, then the ARGUMENTs.
set -euo pipefail
fault=$1 prefix=$2 check=$3
shift 3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -a "$prefix" "$work/prefix"
case $fault in
    guard_below_cxx17)
        header=$work/prefix/include/queue/ordered_queue.hpp
        grep -q '__cplusplus < 201703L' "$header" ||
            { echo "faulty_prefix.sh: no C++17 guard in $header"; exit 2; }
        sed -i 's/__cplusplus < 201703L/__cplusplus < 201103L/' "$header"
        ;;
    pc_elsewhere)
        pc=$(find "$work/prefix" -name ordered_queue.pc)
        # shellcheck disable=SC2016 # the .pc file's own variable
        grep -q '^prefix=${pcfiledir}' "$pc" ||
            { echo "faulty_prefix.sh: no relative prefix in $pc"; exit 2; }
        sed -i 's|^prefix=.*|prefix=/usr/local|' "$pc"
        ;;
    header_changed) echo '/* one line more */' >>"$work/prefix/include/queue/ordered_queue.h" ;;
    *)
        echo "faulty_prefix.sh: no fault '$fault'"
        exit 2
        ;;
esac
status=0
"$check" "$work/prefix" "$@" || status=$?
exit $status
