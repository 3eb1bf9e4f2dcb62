#!/bin/bash
# pkg-config on the packages' .pc files. The development .deb installs under
# /usr, so its files say prefix=/usr and `pkg-config --cflags --libs` gives
# the library alone, the system folders left out. The .tar.gz, and an
# install of the same build tree into another prefix, keep the files that
# find their prefix from where they lie: every -I and -L leads into the
# unpacked or installed tree. The version and the licence are checked on
# each. Exits 77 (skipped) where pkg-config is not installed (Debian package
# pkgconf).
#   check_package_pkg_config.sh PACKAGE_DIR BUILD_DIR LIBDIR VERSION
set -euo pipefail
packages=$1 build=$2 libdir=$3 version=$4
if ! command -v pkg-config >/dev/null; then
    echo "pkg-config is not installed (Debian package pkgconf): skipped"
    exit 77
fi
source "$(dirname "$0")/unpack_dev_package.sh"
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

# check_tree WHAT ROOT: the .pc files under ROOT/LIBDIR/pkgconfig, as pkg-config
# reads them there; for the .deb, whose .pc files name /usr, its unpacked usr/.
check_tree() {
    local what=$1 root=$2 module pc flags expected word path
    for module in ordered_queue int_queue; do
        pc=$root/$libdir/pkgconfig/$module.pc
        [[ $(PKG_CONFIG_PATH=${pc%/*} pkg-config --modversion "$module") == "$version" ]] ||
            fail "$what: pkg-config --modversion $module"
        grep -qx 'License: MIT' "$pc" || fail "$what: $module.pc names no licence"
        flags=$(PKG_CONFIG_PATH=${pc%/*} pkg-config --cflags --libs "$module")
        flags=${flags% }
        if [[ $what == .deb ]]; then
            grep -qx 'prefix=/usr' "$pc" || fail "$what: $module.pc does not say prefix=/usr"
            [[ $flags == "-l$module" ]] ||
                fail "$what: pkg-config --cflags --libs $module gives '$flags', not '-l$module'"
            continue
        fi
        grep -q '^prefix=${pcfiledir}/' "$pc" || fail "$what: $module.pc does not use \${pcfiledir}"
        expected="-I$root/include -L$root/$libdir -l$module"
        local resolved=()
        for word in $flags; do
            case $word in
                -I* | -L*) path=$(realpath -m "${word:2}"); resolved+=("${word:0:2}$path") ;;
                *) resolved+=("$word") ;;
            esac
        done
        [[ ${resolved[*]} == "$expected" ]] ||
            fail "$what: pkg-config --cflags --libs $module gives '$flags', not the tree's '$expected'"
    done
}

check_tree .deb "$work/usr"
mkdir "$work/tar"
tar -xzf "$packages"/*-"$version"-*.tar.gz -C "$work/tar"
tar_top=("$work"/tar/*)
check_tree .tar.gz "$(cd "${tar_top[0]}" && pwd -P)"
cmake --install "$build" --prefix "$work/elsewhere" --component dev >/dev/null
check_tree "install into another prefix" "$(cd "$work/elsewhere" && pwd -P)"
((failed == 0)) &&
    echo "pkg-config: $dev_package says /usr (flags: $(PKG_CONFIG_PATH=$work/usr/$libdir/pkgconfig pkg-config --cflags --libs ordered_queue)); the .tar.gz and another prefix keep their own"
exit $failed
