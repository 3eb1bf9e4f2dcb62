# shellcheck shell=bash
# Sourced by the reliability scripts: the standard-error message that goes
# with each run status.
# message_for STATUS: prints the message (nothing for 0); fails for a status
# the programs never give.
message_for() {
    case $1 in
        0) ;;
        100) printf 'ERROR: Unexpected input\n' ;;
        101) printf 'ERROR: Unexpected non-aplha character\n' ;;
        102) printf 'ERROR: unknown command, terminate parsing\n' ;;
        103) printf 'ERROR: expected int value has not been parsed\n' ;;
        *) return 1 ;;
    esac
}
