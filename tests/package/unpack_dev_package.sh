# shellcheck shell=bash
# shellcheck disable=SC2154 # $packages, $build and $version come from the sourcing script
# Sourced by the package tests that need only the development package:
# finds the .deb of it that package.build made, from $packages, $build and
# $version, and unpacks it into a scratch folder, $work, removed on exit.
dev_package=$(awk '$1 == "dev" { print $2 }' "$build/queue_packages.txt")
shopt -s nullglob
debs=("$packages/${dev_package}_${version}"_*.deb)
shopt -u nullglob
if ((${#debs[@]} != 1)); then
    echo "expected one .deb of $dev_package $version in $packages"
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "${debs[0]}" "$work"
