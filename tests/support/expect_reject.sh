#!/bin/bash
# Runs a checker on an input that it exists to reject: passes when the
# checker fails (an exit status other than 0, and other than 77, which
# CTest takes for a skip) and says why in words that match REGEX, so that a
# checker that accepts the input, or fails for another reason (a missing
# file, a usage error), fails the test.
#   expect_reject.sh REGEX COMMAND [ARGUMENT...]
set -uo pipefail
(($# >= 2)) || { echo "usage: expect_reject.sh REGEX COMMAND [ARGUMENT...]" >&2; exit 2; }
regex=$1
shift
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if ((status == 0 || status == 77)); then
    echo "expect_reject: the checker exited $status on an input that it must reject: $*"
    exit 1
fi
if ! grep -Eq -- "$regex" <<<"$output"; then
    echo "expect_reject: the checker failed (status $status), but its output does not match '$regex'"
    exit 1
fi
echo "expect_reject: rejected as it must be (status $status)"
