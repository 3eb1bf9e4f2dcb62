# shellcheck shell=bash
# Sourced by the reliability scripts: the programs' messages and trace-line
# formats, read from tests/support/lines.tsv (the one table of them that the
# case generator reads too).
declare -A queue_line_format=() queue_message=()
queue_lines_load() {
    local name status format
    while IFS=$'\t' read -r name status format; do
        if [[ -n $name && $name != '#'* ]]; then
            queue_line_format[$name]=$format
            if [[ $status != - ]]; then
                queue_message[$status]=$format
            fi
        fi
    done <"$(dirname "${BASH_SOURCE[0]}")/../support/lines.tsv"
}
queue_lines_load

# message_for STATUS [REASON]: prints the message (nothing for 0); fails for
# a status the programs never give. Status 1 (standard output lost) takes the
# C library's text for the error as REASON, for the %s of its format.
message_for() {
    if [[ $1 == 0 ]]; then
        return 0
    fi
    [[ -n ${queue_message[$1]+set} ]] || return 1
    if [[ $1 == 1 ]]; then
        # shellcheck disable=SC2059 # the format comes from lines.tsv
        printf "${queue_message[1]}\n" "${2:?message_for 1 needs a reason}"
    else
        printf '%s\n' "${queue_message[$1]}"
    fi
}

# line_format NAME: prints the printf format of a row of lines.tsv, without
# its line end; fails for an unknown name.
line_format() {
    [[ -n ${queue_line_format[$1]+set} ]] || return 1
    printf '%s' "${queue_line_format[$1]}"
}
