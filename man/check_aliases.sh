#!/bin/bash
# Installs the build tree into a scratch prefix and checks there that every
# operation's name opens its library's page through man(1)
# (tests/support/check_man_aliases.sh). Exits 77 (skipped) where man is not
# installed.
#   check_aliases.sh BUILD_DIR
set -euo pipefail
build=$1
if ! command -v man >/dev/null; then
    echo "SKIPPED: man is not installed (Debian package man-db)"
    exit 77
fi
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
    { cat "$prefix/install.log"; exit 1; }
"$(dirname "$0")/../tests/support/check_man_aliases.sh" "$prefix/share/man"
