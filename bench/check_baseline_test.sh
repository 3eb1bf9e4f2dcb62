#!/bin/bash
# The callgrind gate's verdict (check_baseline.sh) on runs made from the
# recorded baseline: each case changes one count, one script's size or one
# toolchain line, and the gate must pass or fail as its row says, failing
# for the reason given. The rises it must fail sit just above the limit
# (3 %), the ones it must pass just below, so a wrong threshold or a count
# compared with the wrong base (totals for counts per command, another
# script's or another program's line) turns a row.
#   check_baseline_test.sh BASELINE
set -uo pipefail
export LC_ALL=C
here=$(cd "$(dirname "$0")" && pwd)
baseline=${1:?usage: check_baseline_test.sh BASELINE}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Rows: name | outcome (passes, fails) | the line's key and program to
# change, "-" for none | factor on its instructions | factor on its
# commands | a sed expression for the other lines, "-" for none | what the
# gate's output must say.
cases=(
    "unchanged|passes|-|1|1|-|gate passed"
    "mix rise below the limit|passes|program int_driver|1.025|1|-|gate passed"
    "mix rise above the limit|fails|program int_driver|1.035|1|-|mix:int_driver rose by more than 3 %"
    "deep rise of 5 %|fails|deep-program text_driver|1.05|1|-|deep:text_driver rose by more than 3 %"
    "deep rise above the limit|fails|deep-program int_driver|1.035|1|-|deep:int_driver rose by more than 3 %"
    "deep rise below the limit|passes|deep-program int_driver|1.025|1|-|gate passed"
    "same cost per command, twice the commands|passes|program text_driver|2|2|-|gate passed"
    "same total, fewer commands|fails|program pair_driver|1|0.95|-|mix:pair_driver rose by more than 3 %"
    "a gain|passes|program boxed_int_driver|0.9|1|-|below -3 %: record the baseline again"
    "a rise of 18 % on another toolchain|passes|deep-program int_driver|1.18|1|s/^valgrind .*/valgrind valgrind-0.0.0/|not checked: deep:int_driver rose"
    "another deep script|fails|-|1|1|s/^deep .*/deep 1000 items, seed 1/|the baseline's deep script is"
    "a program without a baseline|fails|-|1|1|\$a program new_driver 100001 1000|mix:new_driver has no baseline"
)

failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r name outcome target ir_factor commands_factor edit expected <<<"$row"
    measured=$work/measured.txt
    awk -v target="$target" -v fi="$ir_factor" -v fc="$commands_factor" '
        /^#/ { next }
        ($1 " " $2) == target { printf "%s %s %.0f %.0f\n", $1, $2, $3 * fc, $4 * fi; next }
        { print }
    ' "$baseline" >"$measured"
    [[ $edit == - ]] || sed -i -e "$edit" "$measured"
    status=0
    output=$("$here/check_baseline.sh" "$baseline" "$measured" 2>&1) || status=$?
    got=passes
    ((status == 0)) || got=fails
    if [[ $got != "$outcome" ]] || ! grep -qF -- "$expected" <<<"$output"; then
        echo "FAILED: $name: the gate $got (status $status), expected it to $outcome" \
            "saying '$expected':"
        sed 's/^/    /' <<<"$output"
        failures=$((failures + 1))
    else
        echo "ok: $name: $outcome"
    fi
done
if ((failures)); then
    echo "$failures of ${#cases[@]} cases wrong"
    exit 1
fi
echo "all ${#cases[@]} cases as expected"
