#!/bin/bash
# The set-ups stage's verdict on a test command (.ci/setups.sh --judge), on
# logs of real CTest runs: a scratch project with a passing test, the
# suite's setup.missing_packages and, as each row says, a failing test
# beside it, tested by the README's test command. A set-up that must fail
# accepts setup.missing_packages alone, naming every missing package, and
# nothing else.
#   setup_verdict_test.sh SOURCE_DIR
set -uo pipefail
source_dir=${1:?usage: setup_verdict_test.sh SOURCE_DIR}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Rows: name | the tests that fail | the outcome the set-up expects | the
# packages it expects named | the verdict | what the verdict must say.
cases=(
    "missing packages alone|setup.missing_packages|fails|libgtest-dev|accepts|as the README says"
    "another test failing beside it|setup.missing_packages unit.broken|fails|libgtest-dev|rejects|not setup.missing_packages alone"
    "another test failing instead|unit.broken|fails|libgtest-dev|rejects|not setup.missing_packages alone"
    "a package not named|setup.missing_packages|fails|libgtest-dev python3|rejects|does not name python3"
    "no test failing where one must|-|fails|libgtest-dev|rejects|the test command passed"
    "no test failing where none may|-|passes||accepts|as the README says"
    "a test failing where none may|unit.broken|passes||rejects|the test command exited"
)

failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r name failing outcome packages verdict expected <<<"$row"
    project=$work/project
    rm -rf "$project"
    mkdir -p "$project"
    {
        echo "cmake_minimum_required(VERSION 3.16)"
        echo "project(setup_verdict NONE)"
        echo "enable_testing()"
        echo "add_test(NAME unit.fine COMMAND \${CMAKE_COMMAND} -E true)"
        for test in $failing; do
            case $test in
                setup.missing_packages)
                    echo "add_test(NAME setup.missing_packages COMMAND \${CMAKE_COMMAND}" \
                        "\"-Dmissing=libgtest-dev (GoogleTest: the unit tests)\"" \
                        "-P $source_dir/tests/support/missing_packages.cmake)" ;;
                unit.broken) echo "add_test(NAME unit.broken COMMAND \${CMAKE_COMMAND} -E false)" ;;
            esac
        done
    } >"$project/CMakeLists.txt"
    cmake -S "$project" -B "$project/build" >"$work/configure.log" 2>&1 ||
        { cat "$work/configure.log"; exit 1; }
    status=0
    ctest --test-dir "$project/build" --output-on-failure -j2 >"$work/test.log" 2>&1 || status=$?
    judged=0
    output=$("$source_dir/.ci/setups.sh" --judge "$work/test.log" "$status" "$outcome" "$packages" 2>&1) ||
        judged=$?
    got=accepts
    ((judged == 0)) || got=rejects
    if [[ $got != "$verdict" ]] || ! grep -qF -- "$expected" <<<"$output"; then
        echo "FAILED: $name: the verdict $got (status $judged), expected it to $verdict saying '$expected':"
        sed 's/^/    /' <<<"$output"
        sed 's/^/    log: /' "$work/test.log"
        failures=$((failures + 1))
    else
        echo "ok: $name: $verdict"
    fi
done
if ((failures)); then
    echo "$failures of ${#cases[@]} cases wrong"
    exit 1
fi
echo "all ${#cases[@]} cases as expected"
