#!/bin/bash
# Unpacks the .deb that package.build made with dpkg-deb into a scratch
# root, checks its control fields and every kind of file it must hold, checks
# that it holds what an install of the build tree holds and that the
# .tar.gz holds the same, then runs the unpacked programs on the examples.
#   check_package.sh PACKAGE_DIR BUILD_DIR LIBDIR VERSION DEB_NAME LICENSE EXAMPLES_DIR
set -euo pipefail
packages=$1 build=$2 libdir=$3 version=$4 name=$5 license=$6 examples=$7

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

shopt -s nullglob
debs=("$packages"/"$name"_"$version"_*.deb)
tarballs=("$packages"/*-"$version"-*.tar.gz)
shopt -u nullglob
if ((${#debs[@]} != 1 || ${#tarballs[@]} != 1)); then
    echo "expected one .deb and one .tar.gz of version $version in $packages; found:"
    ls "$packages"
    exit 1
fi
deb=${debs[0]}
tarball=${tarballs[0]}

# Control fields: the package's name and version, a maintainer and a
# summary that names the licence.
field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == "$name" ]] || fail "Package is '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "Version is '$(field Version)'"
[[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
    fail "Maintainer '$(field Maintainer)' is not 'name <address>'"
[[ -n $(field Description) ]] || fail "no Description"
grep -q 'MIT licence' <<<"$(field Description)" || fail "the Description does not name the licence"
# The run-time dependencies that dpkg-shlibdeps derives from the programs:
# libc, perhaps the C++ runtime, and in a sanitizer build the sanitizers'
# runtimes; nothing else.
depends=$(field Depends)
grep -Eq '(^|, )libc6( |,|$)' <<<"$depends" || fail "Depends '$depends' lacks libc6"
IFS=',' read -ra dependencies <<<"$depends"
for dependency in "${dependencies[@]}"; do
    read -r package _ <<<"$dependency"
    [[ $package =~ ^(libc6|libstdc\+\+6|libgcc-s1|libasan[0-9]+|libubsan[0-9]+)$ ]] ||
        fail "unexpected dependency $package in '$depends'"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
usr=$root/usr
mapfile -t programs <"$build/queue_programs.txt"
mapfile -t pages <"$build/man/installed_pages.txt"

# Each kind of file, by name.
expected=(include/queue/ordered_queue.h include/int_queue/int_queue.h
          include/queue/ordered_queue_version.h include/int_queue/int_queue_version.h
          "$libdir/libordered_queue.a" "$libdir/libint_queue.a"
          "$libdir/cmake/ordered_queue/ordered_queue-config.cmake"
          "$libdir/cmake/ordered_queue/ordered_queue-config-version.cmake"
          "$libdir/cmake/ordered_queue/ordered_queue-targets.cmake"
          "$libdir/pkgconfig/ordered_queue.pc" "$libdir/pkgconfig/int_queue.pc"
          "share/doc/$name/copyright" "share/doc/$name/changelog.gz")
for program in "${programs[@]}"; do
    [[ -x $usr/bin/$program ]] || fail "program bin/$program missing or not executable"
done
for file in "${expected[@]}"; do
    [[ -f $usr/$file ]] || fail "$file missing"
done
# Manual pages are compressed, aliases are links to their pages.
for page in "${pages[@]}"; do
    [[ -f $usr/share/man/$page.gz ]] || fail "share/man/$page.gz missing"
done

# The licence is the project's, whole, under Debian's name for it.
copyright=$usr/share/doc/$name/copyright
if [[ -f $copyright ]] && ! grep -qF "$(sed -n 3p "$license")" "$copyright"; then
    fail "share/doc/$name/copyright does not hold the licence's copyright line"
fi
if [[ -f $copyright ]] && ! diff -q <(tail -n +3 "$license") <(tail -n "$(($(wc -l <"$license") - 2))" "$copyright") >/dev/null; then
    fail "share/doc/$name/copyright does not end with the licence text"
fi

# The same files as an install of the build tree, but for Debian's
# documentation folder and compressed pages, and the same as the .tar.gz.
cmake --install "$build" --prefix "$work/install" >/dev/null
normalise() { sed -E -e "s|^share/doc/[^/]+/LICENSE$|share/doc/LICENCE|" \
    -e "s|^share/doc/[^/]+/copyright$|share/doc/LICENCE|" -e "\|^share/doc/[^/]+/changelog.gz$|d" \
    -e "s|^(share/man/.*)\.gz$|\1|"; }
files_of() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | normalise | LC_ALL=C sort); }
files_of "$usr" >"$work/deb-files"
files_of "$work/install" >"$work/install-files"
if ! cmp -s "$work/deb-files" "$work/install-files"; then
    fail "the .deb and an install differ (install, .deb):"
    diff "$work/install-files" "$work/deb-files" || true
fi
mkdir "$work/tar"
tar -xzf "$tarball" -C "$work/tar"
tar_top=("$work"/tar/*)
files_of "${tar_top[0]}" >"$work/tar-files"
if ! cmp -s "$work/tar-files" "$work/install-files"; then
    fail "the .tar.gz and an install differ (install, .tar.gz):"
    diff "$work/install-files" "$work/tar-files" || true
fi

# pkg-config reads the unpacked files, version and licence included.
if command -v pkg-config >/dev/null; then
    for module in ordered_queue int_queue; do
        pc=$usr/$libdir/pkgconfig/$module.pc
        [[ $(PKG_CONFIG_PATH=${pc%/*} pkg-config --modversion "$module") == "$version" ]] ||
            fail "pkg-config --modversion $module"
        grep -qx 'License: MIT' "$pc" || fail "$module.pc names no licence"
    done
fi

# Every operation's name opens its page through the unpacked MANPATH, where
# the aliases are links to compressed pages.
"$(dirname "$0")/../support/check_man_aliases.sh" "$usr/share/man" .gz || failed=1

# The unpacked programs are the working ones.
for program in "${programs[@]}"; do
    "$usr/bin/$program" <"$examples/$program.in" >"$work/$program.out" || true
    cmp -s "$work/$program.out" "$examples/$program.out" ||
        fail "unpacked $program: output differs from $examples/$program.out"
    [[ $("$usr/bin/$program" --version) == "$program (ordered_queue) $version" ]] ||
        fail "unpacked $program --version"
done

if ((failed == 0)); then
    echo "$(basename "$deb"): $(wc -l <"$work/deb-files") files as installed, ${#programs[@]} programs run on the examples; $(basename "$tarball") alike"
fi
exit $failed
