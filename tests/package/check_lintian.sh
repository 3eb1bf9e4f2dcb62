#!/bin/bash
# Checks the .debs that package.build made against Debian's policy with
# lintian: any error or warning fails the test; the rest is shown. Exits 77
# (skipped) where lintian is not installed (Debian package lintian).
#   check_lintian.sh PACKAGE_DIR BUILD_DIR VERSION MULTIARCH
# MULTIARCH is ON when the build installs its libraries into the multiarch
# folder (lib/<tuple>, GNUInstallDirs' choice for the prefix /usr). A build
# for another prefix puts its .pc files in lib/pkgconfig, where a cross
# build's pkg-config does not look: that warning alone is expected there,
# and said so.
set -euo pipefail
if ! command -v lintian >/dev/null; then
    echo "lintian is not installed (Debian package lintian): skipped"
    exit 77
fi
packages=$1 build=$2 version=$3 multiarch=$4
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
suppressed=()
if [[ $multiarch != ON ]]; then
    suppressed=(--suppress-tags pkg-config-unavailable-for-cross-compilation)
    echo "this build installs its libraries outside the multiarch folder" \
        "(configure with -DCMAKE_INSTALL_PREFIX=/usr for that):" \
        "pkg-config-unavailable-for-cross-compilation is not counted"
fi
status=0
report=$(lintian --fail-on error,warning --tag-display-limit 0 "${suppressed[@]}" "${debs[@]}" 2>&1) ||
    status=$?
echo "${report:-lintian: no findings}"
if ((status != 0)); then
    echo "lintian failed (status $status)"
    exit 1
fi
echo "lintian: no errors and no warnings in ${#debs[@]} packages"
