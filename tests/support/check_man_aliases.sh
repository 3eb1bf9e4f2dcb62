#!/bin/bash
# Checks that operations' names open their library's page through an
# installed manual tree: man -w follows each alias (a .so page or a link) to
# the page that documents it, and man renders that page.
#   check_man_aliases.sh MANDIR [SUFFIX]
# SUFFIX is the pages' compression suffix, as in a Debian package (.gz).
# Exits 77 (skipped) where man is not installed.
set -euo pipefail
mandir=$1 suffix=${2:-}
if ! command -v man >/dev/null; then
    echo "man is not installed (Debian package man-db): skipped"
    exit 77
fi
aliases=(queue_push:ordered_queue queue_set_release:ordered_queue int_queue_pop:int_queue
         int_queue_item_at:int_queue)
for entry in "${aliases[@]}"; do
    alias=${entry%:*} page=${entry#*:}
    found=$(MANPATH=$mandir man -w "$alias" 2>&1) || true
    if [[ $found != "$mandir/man3/$page.3$suffix" ]]; then
        echo "man -w $alias: '$found', not $page.3$suffix in $mandir"
        exit 1
    fi
    rendered=$(MANPATH=$mandir MANWIDTH=80 man -P cat 3 "$alias" 2>&1) || true
    if ! grep -q '^LIBRARY' <<<"$rendered"; then
        echo "man 3 $alias does not open the page of its library"
        exit 1
    fi
done
echo "man -w: ${#aliases[@]} operations open their pages in $mandir"
