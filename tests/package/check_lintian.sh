#!/bin/bash
# Checks the .deb that package.build made against Debian's policy with
# lintian. Errors fail the test; warnings and the rest are shown. Exits 77
# (skipped) where lintian is not installed (Debian package lintian).
#   check_lintian.sh PACKAGE_DIR DEB_NAME VERSION
set -euo pipefail
if ! command -v lintian >/dev/null; then
    echo "lintian is not installed: skipped"
    exit 77
fi
shopt -s nullglob
debs=("$1/$2_$3"_*.deb)
if ((${#debs[@]} != 1)); then
    echo "expected one .deb of $2 $3 in $1"
    exit 1
fi
status=0
report=$(lintian --fail-on error --tag-display-limit 0 "${debs[0]}" 2>&1) || status=$?
echo "${report:-lintian: no findings}"
if ((status != 0)); then
    echo "lintian failed (status $status)"
    exit 1
fi
