#!/bin/bash
# The set-ups that the README's Quick start promises, each from scratch:
# GoogleTest, Google Benchmark and Python 3 missing one at a time and all
# together. Each runs in a fresh copy of the source tree (what a clone
# holds), with the two Quick start commands as the README prints them, the
# configure step given the set-up's flags. The first must end with the
# transcript of examples/text_driver.out; the test command must pass where
# docs/install.md says it passes, and elsewhere fail with the one failing test
# setup.missing_packages, which names the missing Debian packages.
#
#   .ci/setups.sh [NAME...]   (the names of the table below; all by default)
#   .ci/setups.sh --judge TEST_LOG STATUS OUTCOME PACKAGES
#       the verdict on one test command's log and exit status alone, as a
#       set-up judges it: fails, saying why, where the set-up would
set -euo pipefail
cd "$(dirname "$0")/.."

# judge_tests TEST_LOG STATUS OUTCOME PACKAGES: what is wrong with a test
# command that exited STATUS and wrote TEST_LOG, for a set-up whose test
# command "passes" or "fails" (OUTCOME) with setup.missing_packages alone,
# naming PACKAGES; nothing when all is as the README says.
judge_tests() {
    local log=$1 status=$2 outcome=$3 packages=$4 failed package problem=""
    failed=$(awk '/^The following tests FAILED:/ { list = 1; next }
                  list && /^[ \t]+[0-9]+ - / { print $3; next } { list = 0 }' "$log")
    if [[ $outcome == passes ]]; then
        ((status == 0)) || problem="the test command exited $status; failed: ${failed:-none listed}"
    elif ((status == 0)); then
        problem="the test command passed"
    elif [[ $failed != setup.missing_packages ]]; then
        problem="failed tests are '${failed//$'\n'/ }', not setup.missing_packages alone"
    else
        for package in $packages; do
            grep -Eq "^ +$package " "$log" ||
                problem+="setup.missing_packages does not name $package; "
        done
    fi
    printf '%s' "$problem"
}

if [[ ${1:-} == --judge ]]; then
    (($# == 5)) || { echo "usage: .ci/setups.sh --judge TEST_LOG STATUS OUTCOME PACKAGES" >&2; exit 2; }
    problem=$(judge_tests "$2" "$3" "$4" "$5")
    if [[ -n $problem ]]; then
        echo "setups: $problem"
        exit 1
    fi
    echo "setups: the test command $4 as the README says"
    exit 0
fi
source_dir=$PWD
work=$source_dir/build-setups

# Rows: name | configure flags | the test command's outcome | the packages
# that setup.missing_packages names. "none" also takes python3 off PATH,
# since a disabled find_package is not the same as an absent program.
setups=(
    "gtest|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON|fails|libgtest-dev"
    "benchmark|-DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON|passes|"
    "python|-DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON|fails|python3"
    "none|-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON|fails|libgtest-dev python3"
)

# The Quick start's commands: the lines of its section that configure the
# folder build.
mapfile -t quick < <(awk '/^## / { inside = ($0 == "## Quick start") } inside' README.md |
    grep -E '^cmake -S \. -B build ')
if ((${#quick[@]} != 2)); then
    echo "setups: expected the README's Quick start to hold two commands that start with" \
        "'cmake -S . -B build', found ${#quick[@]}"
    exit 1
fi

# path_without_python SHIM: PATH with every folder that holds a python3
# replaced by a folder of links to its other programs.
path_without_python() {
    local shim=$1 folder entry index=0 kept=()
    local -a folders
    IFS=: read -ra folders <<<"$PATH"
    for folder in "${folders[@]}"; do
        if [[ -e $folder/python3 ]]; then
            index=$((index + 1))
            mkdir -p "$shim/$index"
            for entry in "$folder"/*; do
                [[ ${entry##*/} == python* ]] || ln -s "$entry" "$shim/$index/"
            done
            folder=$shim/$index
        fi
        kept+=("$folder")
    done
    (IFS=:; echo "${kept[*]}")
}

# run_setup NAME FLAGS OUTCOME PACKAGES
run_setup() {
    local name=$1 flags=$2 outcome=$3 packages=$4
    local tree=$work/$name start=$SECONDS status
    rm -rf "$tree"
    mkdir -p "$tree/src"
    git ls-files -z --cached --others --exclude-standard |
        tar -c --null -T - -f - | tar -x -C "$tree/src" -f -
    local path=$PATH
    if [[ $name == none ]]; then
        path=$(path_without_python "$tree/path")
        if PATH=$path command -v python3 >/dev/null; then
            echo "setups: $name: python3 is still on PATH"
            return 1
        fi
    fi
    local commands=() command
    for command in "${quick[@]}"; do
        commands+=("${command/#cmake -S . -B build /cmake -S . -B build $flags }")
    done

    # The first command: its output ends with the example's transcript.
    local expected=$source_dir/examples/text_driver.out
    status=0
    (cd "$tree/src" && PATH=$path bash -c "${commands[0]}") >"$tree/first.log" 2>&1 || status=$?
    if ((status != 0)) ||
        ! cmp -s <(tail -n "$(wc -l <"$expected")" "$tree/first.log") "$expected"; then
        tail -n 40 "$tree/first.log"
        echo "setups: $name: the first Quick start command exited $status and did not end" \
            "with examples/text_driver.out (log: $tree/first.log)"
        return 1
    fi
    # It builds the programs alone: no test, benchmark or fuzz target.
    if grep -E 'Building [A-Z+]+ object (tests|bench|fuzz)/|Seeding the fuzz' "$tree/first.log"; then
        echo "setups: $name: the first Quick start command built more than the programs"
        return 1
    fi
    local built
    built=$(sed -n 's/.*Built target //p' "$tree/first.log" | sort | tr '\n' ' ')

    # The test command: passes, or fails with setup.missing_packages alone,
    # naming the missing packages.
    status=0
    (cd "$tree/src" && PATH=$path bash -c "${commands[1]}") >"$tree/test.log" 2>&1 || status=$?
    local summary problem
    summary=$(grep -E '^[0-9]+% tests passed' "$tree/test.log" || echo "no test summary")
    problem=$(judge_tests "$tree/test.log" "$status" "$outcome" "$packages")
    if [[ -n $problem ]]; then
        tail -n 60 "$tree/test.log"
        echo "setups: $name: $problem (log: $tree/test.log)"
        return 1
    fi
    echo "setups: $name: the first command built ${built}and printed the example;" \
        "the test command $outcome as the README says ($summary) in $((SECONDS - start)) s"
}

# The set-ups run at once, each in its own tree, their reports printed in
# the table's order. Each command's "$(nproc)" then sees a half of the cores
# (nproc reads OMP_NUM_THREADS), so that together they keep every core busy
# without crowding it.
selected=("$@")
failed_setups=()
names=()
pids=()
mkdir -p "$work"
share=$(( ($(nproc) + 1) / 2 ))
for row in "${setups[@]}"; do
    IFS='|' read -r name flags outcome packages <<<"$row"
    if ((${#selected[@]})) && [[ " ${selected[*]} " != *" $name "* ]]; then
        continue
    fi
    OMP_NUM_THREADS=$share run_setup "$name" "$flags" "$outcome" "$packages" \
        >"$work/$name.report" 2>&1 &
    names+=("$name")
    pids+=($!)
done
for index in "${!names[@]}"; do
    status=0
    wait "${pids[index]}" || status=$?
    cat "$work/${names[index]}.report"
    ((status == 0)) || failed_setups+=("${names[index]}")
done
if ((${#failed_setups[@]})); then
    echo "setups: failed: ${failed_setups[*]}"
    exit 1
fi
echo "setups: every set-up as the README promises"
