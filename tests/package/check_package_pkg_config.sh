#!/bin/bash
# pkg-config reads the .pc files of the unpacked development package: the
# version, the licence, and paths that lead into the unpacked tree, since the
# files find their prefix from where they lie. Exits 77 (skipped) where
# pkg-config is not installed (Debian package pkgconf).
#   check_package_pkg_config.sh PACKAGE_DIR BUILD_DIR LIBDIR VERSION
set -euo pipefail
packages=$1 build=$2 libdir=$3 version=$4
if ! command -v pkg-config >/dev/null; then
    echo "pkg-config is not installed (Debian package pkgconf): skipped"
    exit 77
fi
source "$(dirname "$0")/unpack_dev_package.sh"
usr=$(cd "$work/usr" && pwd -P)
export PKG_CONFIG_PATH=$usr/$libdir/pkgconfig
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}
for module in ordered_queue int_queue; do
    pc=$usr/$libdir/pkgconfig/$module.pc
    [[ $(pkg-config --modversion "$module") == "$version" ]] || fail "pkg-config --modversion $module"
    grep -qx 'License: MIT' "$pc" || fail "$module.pc names no licence"
    for variable in libdir:"$libdir" includedir:include; do
        name=${variable%%:*}
        value=$(pkg-config --variable="$name" "$module")
        resolved=$(realpath -m "$value")
        [[ $resolved == "$usr/${variable#*:}" ]] ||
            fail "$module.pc: $name is $value, not in the unpacked $usr/${variable#*:}"
    done
    libs=$(pkg-config --libs "$module")
    [[ $libs == *"-l$module"* ]] || fail "$module.pc: --libs '$libs' does not link $module"
done
((failed == 0)) && echo "pkg-config: both modules read from the unpacked $dev_package"
exit $failed
