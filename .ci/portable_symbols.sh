#!/bin/bash
# Fails when a linked program names a GNU-only stdio call among its
# undefined symbols: the portable stdio build may use ISO C's stdio and
# POSIX's getc_unlocked only. __uflow, which glibc's own inline
# getc_unlocked calls, is the library's business.
#   .ci/portable_symbols.sh PROGRAM...
set -euo pipefail
gnu_stdio='^((clearerr|feof|ferror|fflush|fgetc|fgets|fileno|fputc|fputs|fread|fwrite)_unlocked'
gnu_stdio+='|fopencookie|__fsetlocking)(@|$)'
for program in "$@"; do
    symbols=$(nm -u --format=just-symbols "$program")
    if grep -E "$gnu_stdio" <<<"$symbols"; then
        echo "${program##*/}: GNU-only stdio calls in the portable build (above)"
        exit 1
    fi
done
echo "portable build: no GNU-only stdio call in ${*##*/}"
