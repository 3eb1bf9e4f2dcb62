#!/bin/bash
# Checks the .debs that package.build made against Debian's policy with
# lintian. Errors fail the test; warnings and the rest are shown. Exits 77
# (skipped) where lintian is not installed (Debian package lintian).
#   check_lintian.sh PACKAGE_DIR BUILD_DIR VERSION
set -euo pipefail
if ! command -v lintian >/dev/null; then
    echo "lintian is not installed (Debian package lintian): skipped"
    exit 77
fi
packages=$1 build=$2 version=$3
debs=()
shopt -s nullglob
while read -r _ package; do
    found=("$packages/${package}_${version}"_*.deb)
    if ((${#found[@]} != 1)); then
        echo "expected one .deb of $package $version in $packages"
        exit 1
    fi
    debs+=("${found[0]}")
done <"$build/queue_packages.txt"
status=0
report=$(lintian --fail-on error --tag-display-limit 0 "${debs[@]}" 2>&1) || status=$?
echo "${report:-lintian: no findings}"
if ((status != 0)); then
    echo "lintian failed (status $status)"
    exit 1
fi
echo "lintian: no errors in ${#debs[@]} packages"
