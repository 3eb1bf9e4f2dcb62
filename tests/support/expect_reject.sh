#!/bin/bash
# Runs a checker on an input that it exists to reject: passes when the
# checker fails and says why in words that match REGEX, so that a checker
# that accepts the input, or fails for another reason (a missing file, a
# usage error), fails the test. A checker that skips (status 77) is passed
# on as a skip, which fails a test that does not expect one.
#   expect_reject.sh REGEX COMMAND [ARGUMENT...]
set -uo pipefail
(($# >= 2)) || { echo "usage: expect_reject.sh REGEX COMMAND [ARGUMENT...]" >&2; exit 2; }
regex=$1
shift
output=$("$@" 2>&1)
status=$?
printf '%s\n' "$output"
if ((status == 77)); then
    echo "expect_reject: the checker skipped (status 77): $*"
    exit 77
fi
if ((status == 0)); then
    echo "expect_reject: the checker passed an input that it must reject: $*"
    exit 1
fi
if ! grep -Eq -- "$regex" <<<"$output"; then
    echo "expect_reject: the checker failed (status $status), but its output does not match '$regex'"
    exit 1
fi
echo "expect_reject: rejected as it must be (status $status)"
