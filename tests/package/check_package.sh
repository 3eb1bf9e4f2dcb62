#!/bin/bash
# Checks the .debs and the .tar.gz that package.build made. Each .deb's
# control fields and control files, then the files each holds: unpacked
# together with dpkg-deb into a scratch root, they hold what an install of the
# build tree holds, each file in the package it belongs to, and so does the
# .tar.gz; the binaries are stripped; the unpacked programs run on the
# examples; each Debian changelog holds every release of CHANGELOG.md.
#   check_package.sh PACKAGE_DIR BUILD_DIR LIBDIR VERSION LICENSE EXAMPLES_DIR CHANGELOG
# The build's queue_packages.txt names the .debs, one "<component> <package>"
# a line: programs, dev, and in a shared build one per library.
set -euo pipefail
packages=$1 build=$2 libdir=$3 version=$4 license=$5 examples=$6 changelog=$7
major=${version%%.*}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
    echo "FAILED: $*"
    failed=1
}

declare -A package_of=()
runtime_packages=()
while read -r component package; do
    package_of[$component]=$package
    [[ $component == programs || $component == dev ]] || runtime_packages+=("$package")
done <"$build/queue_packages.txt"
programs_package=${package_of[programs]}
dev_package=${package_of[dev]}

shopt -s nullglob
all_debs=("$packages"/*.deb)
tarballs=("$packages"/*-"$version"-*.tar.gz)
shopt -u nullglob
if ((${#all_debs[@]} != ${#package_of[@]} || ${#tarballs[@]} != 1)); then
    echo "expected ${#package_of[@]} .debs (${package_of[*]}) and one .tar.gz of version $version in $packages; found:"
    ls "$packages"
    exit 1
fi
tarball=${tarballs[0]}
declare -A deb_of=()
for component in "${!package_of[@]}"; do
    package=${package_of[$component]}
    debs=("$packages/${package}_${version}"_*.deb)
    if [[ ! -f ${debs[0]} ]]; then
        echo "no .deb of $package $version in $packages"
        exit 1
    fi
    deb_of[$package]=${debs[0]}
done

# Control fields of every package: its name, version, section, a maintainer,
# and a description that names the licence in lines lintian accepts.
declare -A section_of=([$programs_package]=devel [$dev_package]=libdevel)
for package in "${runtime_packages[@]}"; do
    section_of[$package]=libs
done
for package in "${!deb_of[@]}"; do
    deb=${deb_of[$package]}
    field() { dpkg-deb --field "$deb" "$1"; }
    [[ $(field Package) == "$package" ]] || fail "$package: Package is '$(field Package)'"
    [[ $(field Version) == "$version" ]] || fail "$package: Version is '$(field Version)'"
    [[ $(field Section) == "${section_of[$package]}" ]] ||
        fail "$package: Section is '$(field Section)', not ${section_of[$package]}"
    [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
        fail "$package: Maintainer '$(field Maintainer)' is not 'name <address>'"
    description=$(field Description)
    [[ -n $description ]] || fail "$package: no Description"
    grep -q 'MIT licence' <<<"$description" || fail "$package: the Description does not name the licence"
    awk 'length > 80 { long = 1 } END { exit long }' <<<"$description" ||
        fail "$package: a Description line is longer than 80 columns"
done
# What the descriptions say they hold. Each field is read whole before it
# is searched: a grep -q that stops at the first match would leave the writer
# of a pipe to die of SIGPIPE, which pipefail reports as a failure.
description=$(dpkg-deb --field "${deb_of[$dev_package]}" Description)
grep -q "development files" <<<"$description" ||
    fail "$dev_package: the Description does not say it holds the development files"
for package in "${runtime_packages[@]}"; do
    description=$(dpkg-deb --field "${deb_of[$package]}" Description)
    grep -q "^Shared library" <<<"$description" ||
        fail "$package: the Description does not say it is a shared library"
done

# Dependencies. The programs and the shared libraries: what dpkg-shlibdeps
# derives from them, libc, perhaps the C++ runtime, and in a sanitizer build
# the sanitizers' runtimes; nothing else. The development files: the shared
# libraries at exactly this version, or nothing in a static build.
for package in "$programs_package" "${runtime_packages[@]}"; do
    depends=$(dpkg-deb --field "${deb_of[$package]}" Depends)
    grep -Eq '(^|, )libc6( |,|$)' <<<"$depends" || fail "$package: Depends '$depends' lacks libc6"
    IFS=',' read -ra dependencies <<<"$depends"
    for dependency in "${dependencies[@]}"; do
        read -r name _ <<<"$dependency"
        [[ $name =~ ^(libc6|libstdc\+\+6|libgcc-s1|libasan[0-9]+|libubsan[0-9]+)$ ]] ||
            fail "$package: unexpected dependency $name in '$depends'"
    done
done
expected_depends=""
for package in "${runtime_packages[@]}"; do
    expected_depends+="${expected_depends:+, }$package (= $version)"
done
depends=$(dpkg-deb --field "${deb_of[$dev_package]}" Depends)
[[ $depends == "$expected_depends" ]] ||
    fail "$dev_package: Depends is '$depends', not '$expected_depends'"

# No package runs a maintainer script: a shared library's package calls
# ldconfig through its trigger alone.
for package in "${!deb_of[@]}"; do
    control=$work/control-$package
    dpkg-deb --control "${deb_of[$package]}" "$control"
    for script in preinst postinst prerm postrm; do
        [[ ! -e $control/$script ]] || fail "$package: has a $script: $(cat "$control/$script")"
    done
done

# Each shared library's package: named after the SONAME of the library it
# holds, as Debian derives the name, with a shlibs file for the programs
# built against it and the ldconfig trigger.
for component in "${!package_of[@]}"; do
    [[ $component == programs || $component == dev ]] && continue
    package=${package_of[$component]}
    control=$work/control-$package
    dpkg-deb -x "${deb_of[$package]}" "$work/soname-$package"
    library=$work/soname-$package/usr/$libdir/lib$component.so.$version
    soname=$(readelf -d "$library" 2>/dev/null | sed -n 's/.*(SONAME).*\[\(.*\)\]$/\1/p')
    if [[ $soname != lib$component.so.* ]]; then
        fail "$package: no $libdir/lib$component.so.$version with a SONAME lib$component.so.<N>"
        continue
    fi
    debian_name=$(sed -E -e 's/([0-9])\.so\./\1-/; s/\.so(\.|$)//; y/_/-/' <<<"$soname")
    [[ $package == "$debian_name" ]] || fail "$package: not the name of $soname, $debian_name"
    shlibs="lib$component ${soname##*.so.} $package (>= $version)"
    [[ -f $control/shlibs && $(cat "$control/shlibs") == "$shlibs" ]] ||
        fail "$package: shlibs is '$(cat "$control/shlibs" 2>/dev/null)', not '$shlibs'"
    grep -qx 'activate-noawait ldconfig' "$control/triggers" 2>/dev/null ||
        fail "$package: no ldconfig trigger"
done

# The packages unpacked together, as if all were installed; the files of
# each, relative to usr/, kept to check where each file went.
root=$work/root
usr=$root/usr
files_of() { (cd "$1" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort); }
for package in "${!deb_of[@]}"; do
    dpkg-deb -x "${deb_of[$package]}" "$work/$package"
    files_of "$work/$package/usr" >"$work/$package.files"
    dpkg-deb -x "${deb_of[$package]}" "$root"
done
mapfile -t programs <"$build/queue_programs.txt"
mapfile -t pages <"$build/man/installed_pages.txt"

# Where each file belongs: a shared library's files in its own package, the
# programs and their pages in the programs' package, the rest with the
# development files; every package has its copyright and changelog.
owner() {
    local file=$1 component
    case $file in
        share/doc/*) return 1 ;;
        bin/* | share/man/man1/*) echo "$programs_package" ;;
        *)
            for component in "${!package_of[@]}"; do
                if [[ $file == $libdir/lib$component.so.* ]]; then
                    echo "${package_of[$component]}"
                    return
                fi
            done
            echo "$dev_package"
            ;;
    esac
}
for package in "${!deb_of[@]}"; do
    for file in "share/doc/$package/copyright" "share/doc/$package/changelog.gz"; do
        grep -qxF "$file" "$work/$package.files" || fail "$package: $file missing"
    done
    while read -r file; do
        if expected=$(owner "$file"); then
            [[ $expected == "$package" ]] || fail "$package holds $file, which belongs in $expected"
        elif [[ $file != share/doc/$package/* ]]; then
            fail "$package holds $file, another package's documentation"
        fi
    done <"$work/$package.files"
done

# Each kind of file, by name.
expected=(include/queue/ordered_queue.h include/queue/ordered_queue.hpp
          include/int_queue/int_queue.h
          include/queue/ordered_queue_version.h include/int_queue/int_queue_version.h
          "$libdir/cmake/ordered_queue/ordered_queue-config.cmake"
          "$libdir/cmake/ordered_queue/ordered_queue-config-version.cmake"
          "$libdir/pkgconfig/ordered_queue.pc" "$libdir/pkgconfig/int_queue.pc")
variant=static
((${#runtime_packages[@]})) && variant=shared
expected+=("$libdir/cmake/ordered_queue/ordered_queue-$variant-targets.cmake")
for library in ordered_queue int_queue; do
    if [[ $variant == shared ]]; then
        expected+=("$libdir/lib$library.so" "$libdir/lib$library.so.$major"
                   "$libdir/lib$library.so.$version")
    else
        expected+=("$libdir/lib$library.a")
    fi
done
for program in "${programs[@]}"; do
    [[ -x $usr/bin/$program ]] || fail "program bin/$program missing or not executable"
done
for file in "${expected[@]}"; do
    [[ -e $usr/$file ]] || fail "$file missing"
done
# Manual pages are compressed, aliases are links to their pages.
for page in "${pages[@]}"; do
    [[ -f $usr/share/man/$page.gz ]] || fail "share/man/$page.gz missing"
done

# The programs and the shared libraries are stripped; the static archives
# keep the symbol table that linking needs but no debug information.
for file in "${programs[@]/#/bin/}" "$libdir"/lib{ordered,int}_queue.so."$version"; do
    [[ -f $usr/$file ]] || continue
    kind=$(file -b "$usr/$file")
    [[ $kind == ELF* && $kind == *", stripped"* ]] || fail "$file is not a stripped ELF file: $kind"
done
for archive in "$usr/$libdir"/lib*.a; do
    [[ -f $archive ]] || continue
    members=$work/members/${archive##*/}
    mkdir -p "$members"
    (cd "$members" && ar x "$archive")
    for member in "$members"/*; do
        kind=$(file -b "$member")
        [[ $kind == ELF*relocatable* && $kind != *debug_info* ]] ||
            fail "${archive##*/}: member ${member##*/} is not a relocatable object without debug information: $kind"
    done
    [[ -n $(nm -g --defined-only "$archive" | awk 'NF == 3') ]] ||
        fail "${archive##*/} defines no symbol"
done

# The licence is the project's, whole, under Debian's name for it.
for package in "${!deb_of[@]}"; do
    copyright=$usr/share/doc/$package/copyright
    [[ -f $copyright ]] || continue
    grep -qF "$(sed -n 3p "$license")" "$copyright" ||
        fail "share/doc/$package/copyright does not hold the licence's copyright line"
    diff -q <(tail -n +3 "$license") <(tail -n "$(($(wc -l <"$license") - 2))" "$copyright") >/dev/null ||
        fail "share/doc/$package/copyright does not end with the licence text"
done

# Each package's changelog: an entry per release of CHANGELOG.md, newest
# first, the newest the packaged version, as dpkg-parsechangelog reads it.
releases=$(sed -nE 's/^## ([0-9]+\.[0-9]+\.[0-9]+) \([0-9]{4}-[0-9]{2}-[0-9]{2}( [0-9:]{5} UTC)?\)$/\1/p' "$changelog")
for package in "${!deb_of[@]}"; do
    debian_changelog=$usr/share/doc/$package/changelog.gz
    [[ -f $debian_changelog ]] || continue
    gzip -dc "$debian_changelog" >"$work/changelog-$package"
    entries=$(dpkg-parsechangelog -l "$work/changelog-$package" --all --format rfc822)
    sources=$(sed -n 's/^Source: //p' <<<"$entries" | sort -u)
    versions=$(sed -n 's/^Version: //p' <<<"$entries")
    [[ $sources == "$package" ]] || fail "$package: changelog entries of '$sources'"
    [[ $versions == "$releases" && ${versions%%$'\n'*} == "$version" ]] ||
        fail "$package: changelog versions '${versions//$'\n'/ }', not CHANGELOG.md's '${releases//$'\n'/ }' from $version"
done

# The same files as an install of the build tree, but for Debian's
# documentation folders and compressed pages, and the same as the .tar.gz.
cmake --install "$build" --prefix "$work/install" >/dev/null
normalise() { sed -E -e "s|^share/doc/[^/]+/LICENSE$|share/doc/LICENCE|" \
    -e "s|^share/doc/[^/]+/copyright$|share/doc/LICENCE|" -e "\|^share/doc/[^/]+/changelog.gz$|d" \
    -e "s|^(share/man/.*)\.gz$|\1|" | LC_ALL=C sort -u; }
files_of "$usr" | normalise >"$work/deb-files"
files_of "$work/install" | normalise >"$work/install-files"
if ! cmp -s "$work/deb-files" "$work/install-files"; then
    fail "the .debs and an install differ (install, .debs):"
    diff "$work/install-files" "$work/deb-files" || true
fi
mkdir "$work/tar"
tar -xzf "$tarball" -C "$work/tar"
tar_top=("$work"/tar/*)
files_of "${tar_top[0]}" | normalise >"$work/tar-files"
if ! cmp -s "$work/tar-files" "$work/install-files"; then
    fail "the .tar.gz and an install differ (install, .tar.gz):"
    diff "$work/install-files" "$work/tar-files" || true
fi
for program in "${programs[@]}"; do
    kind=$(file -b "${tar_top[0]}/bin/$program")
    [[ $kind == *", stripped"* ]] || fail ".tar.gz: bin/$program is not stripped: $kind"
done

# The unpacked programs are the working ones.
for program in "${programs[@]}"; do
    "$usr/bin/$program" <"$examples/$program.in" >"$work/$program.out" || true
    cmp -s "$work/$program.out" "$examples/$program.out" ||
        fail "unpacked $program: output differs from $examples/$program.out"
    [[ $("$usr/bin/$program" --version) == "$program (ordered_queue) $version" ]] ||
        fail "unpacked $program --version"
done

if ((failed == 0)); then
    echo "${!deb_of[*]}: $(wc -l <"$work/deb-files") files as installed, ${#programs[@]} programs run on the examples; $(basename "$tarball") alike"
fi
exit $failed
