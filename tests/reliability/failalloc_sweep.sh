#!/bin/bash
# Allocation-failure sweep of one program over its reliability scripts.
#   failalloc_sweep.sh PROGRAM FAILALLOC_BINARY PLAIN_BINARY SCRIPT_DIR [WRAPPER...]
#
# Each SCRIPT_DIR/<name>.in holds one command per line, operands on the same
# line; <name>.out and <name>.status are its expected output and status (a
# missing file means empty or 0). The build writes them from the reliability
# rows of tests/e2e/case_tables.py. For every script:
#
#  1. The unfailed run must give exactly the expected streams and status.
#     Runs of every prefix of the script learn how many allocations each line
#     makes, which must match what that command allocates (the queue record
#     at start-up; text buffer and node for text a/i, ...), and so which
#     allocation site the kth allocation is.
#  2. For every allocation k, the run with FAIL_ALLOC_AT=k and the run with
#     FAIL_ALLOC_FROM=k must really fail an allocation (the fault report),
#     end without a signal with a status the program may give, write only
#     that status's message on standard error, and match exactly an oracle:
#     the unfailed run of the script rewritten to what the failure means.
#
# What a failure means, by allocation site:
#  - queue record: a null queue. Every command reads its operand as before,
#    so the output is the unfailed one with push, insert and erase results 0,
#    no print lines, sizes 0 and every pop 'NULL'.
#  - text buffer (text and pair): the reader gives up before reading, so the
#    bytes after the command letter are read as commands: the line loses its
#    first byte.
#  - pair record, integer cell: the operand is consumed and the command
#    dropped: the line goes.
#  - node: the item is refused: the line goes, and its trace line comes back
#    in its place with the result 0. In int_driver a refused value behaves
#    as a negative one, which is never stored: the oracle pushes the stand-in
#    -1000000000 - N and shows N again in its output (operands stay small).
# From a FAIL_ALLOC_FROM failure on, no allocation succeeds. Then a/i/r in
# text_driver and pair_driver consume only their letter (the buffer comes
# first), so the rest of the script is read as single-letter commands with
# those letters deleted; in boxed_int_driver a/i consume their operand and
# drop the command; in int_driver every a/i of a value is refused.
#
# The WRAPPER words (valgrind ...) go in front of the program on the unfailed
# run and on every failing run; the oracle runs use the plain binary bare.
set -euo pipefail

# shellcheck source=tests/reliability/common.sh
source "$(dirname "$0")/common.sh"
program=$1 failalloc=$2 plain=$3 script_dir=$4
wrapper=("${@:5}")
runs=0

# The statuses a failing run may end with: 0, a byte that is no command
# letter, an unknown command, and in the integer programs an operand that
# cannot be read.
status_allowed() {
    local allowed=(0 "$(status_of non_alpha)" "$(status_of unknown_command)")
    [[ $program == *int_driver ]] && allowed+=("$(status_of not_parsed)")
    [[ " ${allowed[*]} " == *" $1 "* ]]
}

# run BASE INPUT [NAME=VALUE...] -- COMMAND...: BASE.out, BASE.err, BASE.status
run() {
    local base=$1 input=$2
    shift 2
    local assignments=()
    while [[ $1 != -- ]]; do
        assignments+=("$1")
        shift
    done
    shift
    local status=0
    rm -f "$work/report"
    env "${assignments[@]}" "$@" <"$input" >"$base.out" 2>"$base.err" || status=$?
    echo "$status" >"$base.status"
}

# The allocation sites of one script line, in the order the program reaches
# them; "-" when the line allocates nothing.
line_sites() {
    local line=$1
    local letter=${line:0:1}
    case $program:$letter in
        text_driver:[ai]) echo "buffer node" ;;
        text_driver:r) echo "buffer" ;;
        pair_driver:[ai]) echo "buffer pair node" ;;
        pair_driver:r) echo "buffer pair" ;;
        boxed_int_driver:[ai]) echo "cell node" ;;
        int_driver:[ai])
            # Negative values are refused before any allocation; the
            # scripts write operands in plain decimal.
            if [[ $line =~ ^[ai][[:space:]]+[0-9] ]]; then echo "node"; else echo "-"; fi
            ;;
        *) echo "-" ;;
    esac
}

# True when the line ends the run: the quit command, a byte that is not a
# command letter, or an integer operand that cannot be read.
line_ends_run() {
    local line=$1
    local letter=${line:0:1}
    case $letter in
        q) return 0 ;;
        [acgiprs]) ;;
        *) return 0 ;;
    esac
    if [[ $program == *int_driver && $letter == [air] ]]; then
        [[ $line =~ ^[air][[:space:]]+[-+]?[0-9] ]] || return 0
    fi
    return 1
}

# The failing world after a FAIL_ALLOC_FROM failure, applied to the rest of
# a script on standard input.
rest_without_memory() {
    case $program in
        text_driver | pair_driver) tr -d 'air' ;;
        boxed_int_driver) awk '!/^[ai][ \t]+[-+]?[0-9]/' ;;
        int_driver)
            awk '/^[ai][ \t]+[0-9]+$/ { print substr($0, 1, 1) " " (-1000000000 - $2); next }
                 { print }'
            ;;
    esac
}

# Undoes the int_driver stand-in in a push or insert line: -1000000000 - N
# shows N again.
restore_stand_ins() {
    if [[ $program != int_driver ]]; then
        cat
        return
    fi
    local stored line
    # The groups: operation, item, the item's value, result.
    stored=$(line_regex result 'PUSH|INSERT' "$(format_regex "$(line_format int_item)")")
    while IFS= read -r line; do
        if [[ $line =~ $stored ]] && ((BASH_REMATCH[3] <= -1000000000)); then
            format_line result "${BASH_REMATCH[1]}" \
                "$(format_line int_item $((-1000000000 - BASH_REMATCH[3])))" "${BASH_REMATCH[4]}"
        else
            printf '%s\n' "$line"
        fi
    done
}

# The unfailed output as a null queue writes it: push, insert and erase
# results 0, no print lines, sizes 0 and every pop 'NULL'.
null_queue_output() {
    local accepted printed size popped line
    accepted=$(line_regex result '.*' '.*' 1)
    printed=$(line_regex print)
    size=$(line_regex size)
    popped=$(line_regex pop)
    while IFS= read -r line; do
        if [[ $line =~ $accepted ]]; then
            format_line result "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" 0
        elif [[ $line =~ $size ]]; then
            format_line size 0
        elif [[ $line =~ $popped ]]; then
            format_line pop_null
        elif [[ ! $line =~ $printed ]]; then
            printf '%s\n' "$line"
        fi
    done
}

# oracle SCRIPT LINE SITE MODE BASELINE_BASE PRINTED_BEFORE EXPECTED_BASE
# Writes the expected streams and status of the failing run.
oracle() {
    local script=$1 line=$2 site=$3 mode=$4 baseline=$5 printed_before=$6 expected=$7
    local rewritten=$work/rewritten.in
    if [[ $site == queue && $mode == AT ]]; then
        null_queue_output <"$baseline.out" >"$expected.out"
        cp "$baseline.err" "$expected.err"
        cp "$baseline.status" "$expected.status"
        return
    fi
    local rest_filter=cat
    [[ $mode == FROM ]] && rest_filter=rest_without_memory
    {
        if ((line > 1)); then sed -n "1,$((line - 1))p" "$script"; fi
        if [[ $site == queue ]]; then
            $rest_filter <"$script"
        else
            case $site in
                buffer) sed -n "${line}p" "$script" | cut -c 2- | $rest_filter ;;
                node)
                    if [[ $program == int_driver ]]; then
                        sed -n "${line}p" "$script" | rest_without_memory
                    fi
                    ;;
            esac
            sed -n "$((line + 1)),\$p" "$script" | $rest_filter
        fi
    } >"$rewritten"
    run "$expected" "$rewritten" -- "$plain"
    restore_stand_ins <"$expected.out" >"$expected.restored"
    mv "$expected.restored" "$expected.out"
    if [[ $site == node && $program != int_driver ]]; then
        # The refused item's trace line, put back where the command stood.
        local refused
        refused=$(sed -n "$((printed_before + 1))p" "$baseline.out")
        if [[ $refused =~ $(line_regex result 'PUSH|INSERT' '.*' 1) ]]; then
            {
                head -n "$printed_before" "$expected.out"
                format_line result "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}" 0
                tail -n +"$((printed_before + 1))" "$expected.out"
            } >"$expected.spliced"
            mv "$expected.spliced" "$expected.out"
        else
            fail "$(basename "$script") line $line: no accepted push or insert at output line $((printed_before + 1))"
        fi
    fi
}

# check_run LABEL ACTUAL_BASE EXPECTED_BASE
check_run() {
    local label=$1 actual=$2 expected=$3
    local status
    status=$(cat "$actual.status")
    if ! status_allowed "$status"; then
        fail "$label: exit status $status is not one the program may give"
    fi
    if ! message_for "$status" >"$work/message" || ! cmp -s "$actual.err" "$work/message"; then
        fail "$label: standard error is not the message of status $status:"
        head -n 20 "$actual.err" | sed 's/^/    /'
    fi
    if ! cmp -s "$actual.status" "$expected.status"; then
        fail "$label: exit status $status, expected $(cat "$expected.status")"
    fi
    if ! cmp -s "$actual.out" "$expected.out"; then
        fail "$label: standard output differs (expected, actual):"
        diff "$expected.out" "$actual.out" | head -20 | sed 's/^/    /' || true
    fi
}

scripts=("$script_dir"/*.in)
[[ -f ${scripts[0]} ]] || { echo "no scripts in $script_dir"; exit 1; }

for script in "${scripts[@]}"; do
    name=$(basename "$script" .in)
    case_base=${script%.in}
    expected_status=0
    [[ -f $case_base.status ]] && expected_status=$(tr -d '[:space:]' <"$case_base.status")

    # 1. The unfailed run and the allocations of each line.
    failures_before=$failures
    baseline=$work/baseline
    run "$baseline" "$script" FAIL_ALLOC_REPORT="$work/report" -- "${wrapper[@]}" "$failalloc"
    read -r allocations failed <"$work/report"
    echo "$expected_status" >"$work/expected.status"
    message_for "$expected_status" >"$work/expected.err"
    if [[ -f $case_base.out ]]; then cp "$case_base.out" "$work/expected.out"; else : >"$work/expected.out"; fi
    check_run "$name unfailed" "$baseline" "$work/expected"
    ((failed == 0)) || fail "$name unfailed: $failed allocations failed"

    line_count=$(wc -l <"$script")
    site_of=()  # site_of[k]: "LINE SITE" of allocation k
    printed=()  # printed[c]: output lines of the first c lines
    previous=0
    ended=false
    for ((c = 0; c <= line_count; c++)); do
        head -n "$c" "$script" >"$work/prefix.in"
        run "$work/prefix" "$work/prefix.in" FAIL_ALLOC_REPORT="$work/report" -- "$failalloc"
        read -r count _ <"$work/report"
        printed[c]=$(wc -l <"$work/prefix.out")
        if ((c == 0)); then
            sites=-
            [[ $program != int_driver ]] && sites=queue
        else
            text=$(sed -n "${c}p" "$script")
            sites=-
            # The line that ends the run allocates nothing, nor do those after.
            line_ends_run "$text" && ended=true
            $ended || sites=$(line_sites "$text")
        fi
        made=$((count - previous))
        site_list=()
        [[ $sites != - ]] && read -r -a site_list <<<"$sites"
        if ((made != ${#site_list[@]})); then
            fail "$name line $c: $made allocations, expected ${#site_list[@]} ($sites)"
        fi
        for site in "${site_list[@]}"; do
            site_of+=("$c $site")
        done
        previous=$count
    done
    ((previous == allocations)) || fail "$name: prefixes allocate $previous, the whole script $allocations"
    if ((failures > failures_before)); then
        echo "$name: unfailed run or allocation map is wrong, sweep skipped"
        continue
    fi

    # 2. Every allocation failed alone, and every allocation failed onwards.
    for ((k = 1; k <= allocations; k++)); do
        read -r line site <<<"${site_of[k - 1]}"
        for mode in AT FROM; do
            label="$name FAIL_ALLOC_$mode=$k ($site of line $line)"
            run "$work/actual" "$script" "FAIL_ALLOC_$mode=$k" FAIL_ALLOC_REPORT="$work/report" \
                -- "${wrapper[@]}" "$failalloc"
            runs=$((runs + 1))
            read -r count failed <"$work/report" || { count=0; failed=0; }
            if [[ $mode == AT ]]; then
                ((failed == 1)) || fail "$label: $failed allocations failed, expected 1"
            else
                ((failed >= 1 && failed == count - k + 1)) ||
                    fail "$label: $failed of $count allocations failed"
            fi
            oracle "$script" "$line" "$site" "$mode" "$baseline" "${printed[line > 0 ? line - 1 : 0]}" \
                "$work/expected"
            check_run "$label" "$work/actual" "$work/expected"
        done
    done
    echo "$name: $allocations allocations, $((2 * allocations)) failing runs"
done

echo "$program: $runs failing runs, $failures failures"
((failures == 0))
