#!/bin/bash
# Every operation's name opens its page through the MANPATH of the unpacked
# development package, where the pages are compressed and the aliases are
# links to them. Exits 77 (skipped) where man is not installed.
#   check_package_man.sh PACKAGE_DIR BUILD_DIR VERSION
set -euo pipefail
packages=$1 build=$2 version=$3
source "$(dirname "$0")/unpack_dev_package.sh"
"$(dirname "$0")/../support/check_man_aliases.sh" "$work/usr/share/man" .gz
