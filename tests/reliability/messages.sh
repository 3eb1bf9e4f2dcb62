# shellcheck shell=bash
# Sourced by the reliability scripts: the standard-error message that goes
# with each run status.
# message_for STATUS [REASON]: prints the message (nothing for 0); fails for
# a status the programs never give. Status 1 (standard output lost) takes the
# C library's text for the error as REASON.
message_for() {
    case $1 in
        0) ;;
        1) printf 'ERROR: standard output could not be written: %s\n' "${2:?message_for 1 needs a reason}" ;;
        100) printf 'ERROR: Unexpected input\n' ;;
        101) printf 'ERROR: Unexpected non-aplha character\n' ;;
        102) printf 'ERROR: unknown command, terminate parsing\n' ;;
        103) printf 'ERROR: expected int value has not been parsed\n' ;;
        *) return 1 ;;
    esac
}
