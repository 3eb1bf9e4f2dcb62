#!/bin/bash
# A program with one fault in its options, for check_options.sh to reject:
# runs QUEUE_REAL_PROGRAM with its arguments, but for the fault that
# QUEUE_PROGRAM_FAULT names.
#   extra_help_line     --help writes one line more than the program's text
#   version_on_stderr   --version writes a line to standard error too
#   write_error_lost    --help exits 0 when its text cannot be written out
set -u
real=${QUEUE_REAL_PROGRAM:?the program to run} fault=${QUEUE_PROGRAM_FAULT:?the fault}
case "$fault:$*" in
    extra_help_line:--help)
        "$real" --help || exit
        echo "  z   a command that the program does not have"
        ;;
    version_on_stderr:--version)
        "$real" --version || exit
        echo "version $("$real" --version)" >&2
        ;;
    write_error_lost:--help)
        text=$("$real" --help </dev/null)
        printf '%s\n' "$text" 2>/dev/null
        exit 0
        ;;
    extra_help_line:* | version_on_stderr:* | write_error_lost:*) exec "$real" "$@" ;;
    *)
        echo "faulty_program.sh: no fault '$fault'" >&2
        exit 2
        ;;
esac
