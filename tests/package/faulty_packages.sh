#!/bin/bash
# Runs a package check on a copy of package.build's packages whose
# development package has one fault, for the check to reject:
#   stray_file     a header that no install holds
#   missing_file   int_queue.h left out
#   pc_absolute    ordered_queue.pc with another absolute prefix than the
#                  package's own
#   alias_missing  the link of int_queue_item_at's page left out
#   no_copyright   its copyright file left out
# The package is unpacked with its control files, changed, its md5sums made
# anew and packed again under the same name; the rest are copied as they are.
#   faulty_packages.sh FAULT PACKAGE_DIR BUILD_DIR VERSION CHECK [ARGUMENT...]
# runs CHECK on the faulty copy of PACKAGE_DIR, then the ARGUMENTs.
set -euo pipefail
fault=$1 packages=$2 build=$3 version=$4 check=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dev_package=$(awk '$1 == "dev" { print $2 }' "$build/queue_packages.txt")
debs=("$packages/${dev_package}_${version}"_*.deb)
if [[ ! -f ${debs[0]} ]]; then
    echo "faulty_packages.sh: no .deb of $dev_package $version in $packages"
    exit 2
fi
mkdir "$work/packages"
cp "$packages"/*.deb "$packages"/*.tar.gz "$work/packages/"
tree=$work/tree
dpkg-deb -R "${debs[0]}" "$tree"
usr=$tree/usr
libdir=$(cd "$usr" && dirname "$(find . -name ordered_queue.pc | sed 's|^\./||')")
libdir=${libdir%/pkgconfig}
case $fault in
    stray_file) echo '/* in no install */' >"$usr/include/queue/stray.h" ;;
    missing_file) rm "$usr/include/int_queue/int_queue.h" ;;
    pc_absolute)
        pc=$usr/$libdir/pkgconfig/ordered_queue.pc
        # A package for /usr says prefix=/usr, any other ${pcfiledir}/...
        # shellcheck disable=SC2016 # the .pc file's own variable
        grep -Eq '^prefix=(\$\{pcfiledir\}|/usr$)' "$pc" || { cat "$pc"; echo "faulty_packages.sh: no prefix of the package's own to change"; exit 2; }
        sed -i 's|^prefix=.*|prefix=/usr/local|' "$pc"
        ;;
    alias_missing) rm "$usr/share/man/man3/int_queue_item_at.3.gz" ;;
    no_copyright) rm "$usr/share/doc/$dev_package/copyright" ;;
    *)
        echo "faulty_packages.sh: no fault '$fault'"
        exit 2
        ;;
esac
(cd "$tree" && find usr -type f | LC_ALL=C sort | xargs md5sum) >"$tree/DEBIAN/md5sums"
dpkg-deb --root-owner-group -b "$tree" "$work/packages/${debs[0]##*/}" >/dev/null
status=0
"$check" "$work/packages" "$@" || status=$?
exit $status
