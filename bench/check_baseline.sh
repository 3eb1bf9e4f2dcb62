#!/bin/bash
# The callgrind gate's verdict: compares a run's instruction counts with the
# recorded baseline, both in the baseline's format (bench/run.sh writes the
# run's as it would record it). Each program's instructions per command on
# each script, the mix and the deep one, are held to the baseline's: a rise
# above LIMIT percent fails on the baseline's toolchain and is only reported
# on another.
#   check_baseline.sh BASELINE MEASURED [LIMIT]   (LIMIT 3)
# Lines: "# ..." comments; "program NAME COMMANDS INSTRUCTIONS" for the mix
# and "deep-program NAME COMMANDS INSTRUCTIONS" for the deep script; "mix
# ..." and "deep ..." give each script's size and seed, which must agree;
# every other "key value" line describes the toolchain.
set -euo pipefail
export LC_ALL=C

die() {
    echo "check_baseline: $*" >&2
    exit 1
}

(($# == 2 || $# == 3)) || die "usage: check_baseline.sh BASELINE MEASURED [LIMIT]"
baseline=$1 measured=$2 limit=${3:-3}
[[ -f $baseline ]] || die "no baseline $baseline: write one with bench/run.sh BUILD --callgrind --record-baseline"
[[ -f $measured ]] || die "no measured counts $measured"
[[ $limit =~ ^[0-9]+(\.[0-9]+)?$ ]] || die "the limit is a percentage, not '$limit'"

# read_counts FILE PREFIX: fills the arrays PREFIX_setting (key to value),
# PREFIX_commands and PREFIX_ir (script:program to count), and
# PREFIX_order (script:program in the file's order).
read_counts() {
    local file=$1 prefix=$2 key value name count ir script
    local -n settings=${prefix}_setting commands=${prefix}_commands ir_of=${prefix}_ir order=${prefix}_order
    while read -r key value; do
        case $key in
            '' | '#'*) continue ;;
            program) script=mix ;;
            deep-program) script=deep ;;
            *) settings[$key]=$value; continue ;;
        esac
        read -r name count ir <<<"$value"
        [[ $count =~ ^[1-9][0-9]*$ && $ir =~ ^[0-9]+$ ]] ||
            die "$file: '$key $value' is not '$key NAME COMMANDS INSTRUCTIONS'"
        [[ -z ${commands[$script:$name]:-} ]] || die "$file: $script:$name counted twice"
        commands[$script:$name]=$count
        ir_of[$script:$name]=$ir
        order+=("$script:$name")
    done <"$file"
}
declare -A base_setting=() base_commands=() base_ir=() run_setting=() run_commands=() run_ir=()
base_order=() run_order=()
read_counts "$baseline" base
read_counts "$measured" run
((${#run_order[@]})) || die "$measured holds no count"

for script in mix deep; do
    [[ ${base_setting[$script]:-} == "${run_setting[$script]:-}" ]] ||
        die "the baseline's $script script is '${base_setting[$script]:-(none)}', this run's" \
            "'${run_setting[$script]:-(none)}': give the sizes and seed as the baseline has them"
done

same=1
echo "gate: instructions per command against $baseline"
mapfile -t keys < <(printf '%s\n' "${!run_setting[@]}" "${!base_setting[@]}" | sort -u)
for key in "${keys[@]}"; do
    [[ $key == mix || $key == deep ]] && continue
    if [[ ${base_setting[$key]:-} != "${run_setting[$key]:-}" ]]; then
        ((same)) && echo "  another toolchain than the baseline's: reported, not checked"
        same=0
        echo "  $key: baseline ${base_setting[$key]:-(none)}"
        echo "  $key: this run ${run_setting[$key]:-(none)}"
    fi
done
((same)) && echo "  the baseline's toolchain: a rise above $limit % fails"

printf '  %-24s %9s %9s %9s\n' script:program baseline 'this run' change
failed=()
for entry in "${run_order[@]}"; do
    if [[ -z ${base_ir[$entry]:-} ]]; then
        printf '  %-24s %9s\n' "$entry" '(none)'
        failed+=("$entry has no baseline")
        continue
    fi
    verdict=$(awk -v p="$entry" -v bi="${base_ir[$entry]}" -v bc="${base_commands[$entry]}" \
        -v i="${run_ir[$entry]}" -v c="${run_commands[$entry]}" -v limit="$limit" 'BEGIN {
            before = bi / bc
            now = i / c
            change = 100 * (now / before - 1)
            note = change > limit ? "  above +" limit " %" : change < -limit ? "  below -" limit " %: record the baseline again to keep the gain" : ""
            printf "%d   %-24s %9.1f %9.1f %+8.2f %%%s\n", (change > limit), p, before, now, change, note
        }')
    # The first field says whether the count rose above the limit.
    echo "${verdict#* }"
    [[ ${verdict%% *} == 1 ]] && failed+=("$entry rose by more than $limit %")
done
for entry in "${base_order[@]}"; do
    [[ -n ${run_ir[$entry]:-} ]] || echo "  $entry: in the baseline, not measured in this run"
done
if ((${#failed[@]})); then
    findings=$(printf '%s; ' "${failed[@]}")
    ((same)) && die "gate failed: ${findings%; }"
    echo "  not checked: ${findings%; }"
fi
((same)) && echo "  gate passed"
exit 0
