#!/bin/bash
# Runs an install check on a small build tree made for it to reject
# (rejects/NAME): the tree is configured in a scratch folder, and every
# argument "@tree@" is replaced by that folder.
#   faulty_tree.sh NAME CMAKE GENERATOR CHECK [ARGUMENT...]
set -euo pipefail
name=$1 cmake=$2 generator=$3 check=$4
shift 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$cmake" -S "$(dirname "$0")/rejects/$name" -B "$work/tree" -G "$generator" >/dev/null
arguments=()
for argument in "$@"; do
    arguments+=("${argument//@tree@/$work/tree}")
done
"$check" "${arguments[@]}"
