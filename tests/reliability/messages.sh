# shellcheck shell=bash
# Sourced by the reliability scripts: the programs' messages and trace-line
# formats, read from tests/support/lines.tsv (the one table of them that the
# case generator reads too).
declare -A queue_line_format=() queue_line_status=() queue_message=()
queue_lines_load() {
    local name status format
    while IFS=$'\t' read -r name status format; do
        if [[ -n $name && $name != '#'* ]]; then
            queue_line_format[$name]=$format
            if [[ $status != - ]]; then
                queue_line_status[$name]=$status
                queue_message[$status]=$format
            fi
        fi
    done <"$(dirname "${BASH_SOURCE[0]}")/../support/lines.tsv"
}
queue_lines_load

# message_for STATUS [REASON]: prints the message (nothing for 0); fails for
# a status the programs never give. A message with a %s (standard output
# lost) takes the C library's text for the error as REASON.
message_for() {
    if [[ $1 == 0 ]]; then
        return 0
    fi
    [[ -n ${queue_message[$1]+set} ]] || return 1
    if [[ ${queue_message[$1]} == *%s* ]]; then
        # shellcheck disable=SC2059 # the format comes from lines.tsv
        printf "${queue_message[$1]}\n" "${2:?message_for $1 needs a reason}"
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

# status_of NAME: prints the exit status of a message row of lines.tsv;
# fails for a trace line or an unknown name.
status_of() {
    [[ -n ${queue_line_status[$1]+set} ]] || return 1
    printf '%s' "${queue_line_status[$1]}"
}

# format_line NAME VALUE...: prints the line of row NAME with the VALUEs
# filled in, line end included.
format_line() {
    local format
    format=$(line_format "$1") || return 1
    shift
    # shellcheck disable=SC2059 # the format comes from lines.tsv
    printf "$format\n" "$@"
}

# format_regex FORMAT [PATTERN...]: prints an extended regular expression
# that matches what FORMAT writes. Each conversion becomes a group: the next
# PATTERN where one is given, else any text for %s and any integer for %d.
# Every other character matches only itself.
format_regex() {
    local format=$1 regex='' char
    shift
    while [[ -n $format ]]; do
        case $format in
            %s* | %d*)
                if (($#)); then
                    regex+="($1)"
                    shift
                elif [[ $format == %s* ]]; then
                    regex+='(.*)'
                else
                    regex+='(-?[0-9]+)'
                fi
                format=${format:2}
                continue
                ;;
            %%*) char=% format=${format:2} ;;
            *) char=${format:0:1} format=${format:1} ;;
        esac
        case $char in
            [[:alnum:]] | ' ') regex+=$char ;;
            ^) regex+='\^' ;;
            *) regex+="[$char]" ;;
        esac
    done
    printf '%s' "$regex"
}

# line_regex NAME [PATTERN...]: format_regex of row NAME, anchored to match
# a whole line (without its line end). For [[ LINE =~ REGEX ]], after which
# BASH_REMATCH holds the values; format_line NAME with them gives LINE back.
line_regex() {
    local format
    format=$(line_format "$1") || return 1
    shift
    printf '^%s$' "$(format_regex "$format" "$@")"
}

# awk_formats NAME...: prints the awk options that set NAME_format to the
# format of each row NAME, one word a line, for mapfile:
#   mapfile -t options < <(awk_formats size clear); awk "${options[@]}" ...
awk_formats() {
    local name format
    for name; do
        format=$(line_format "$name") || return 1
        # awk -v reads escape sequences: a backslash stands for itself.
        printf -- '-v\n%s_format=%s\n' "$name" "${format//\\/\\\\}"
    done
}
