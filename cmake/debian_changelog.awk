# Writes a package's Debian changelog from CHANGELOG.md, for deb_layout.cmake:
#   awk -v package=NAME -v version=X.Y.Z -v maintainer='Name <address>' \
#       -f debian_changelog.awk CHANGELOG.md
# Each release section, "## X.Y.Z (YYYY-MM-DD)" or, for a day of more than
# one release, "## X.Y.Z (YYYY-MM-DD HH:MM UTC)", newest first, becomes one
# entry of that version and time; each of its bullets (and each paragraph
# under the heading itself) one "*" item, led by the kind of its "###"
# group ("Breaking: ..."), as plain text, wrapped at 80 columns: code spans
# lose their backticks and keep what they hold as it is; elsewhere strong
# and emphasis marks (* and _ at a word's edge, ** and __) and backslashes
# before a character go, and a link [text](target) becomes "text (target)". A section without a version ("Unreleased") is left out. The
# newest release must be VERSION, the one packaged; anything else fails.

function fail(message) {
    print "debian_changelog: " message > "/dev/stderr"
    failed = 1
    exit 1
}

# The day of the week of a date, 0 for Sunday.
function weekday(year, month, day, offsets) {
    split("0 3 2 5 0 3 5 1 4 6 2 4", offsets, " ")
    if (month < 3) {
        year -= 1
    }
    return (year + int(year / 4) - int(year / 100) + int(year / 400) + offsets[month] + day) % 7
}

# "YYYY-MM-DD" or "YYYY-MM-DD HH:MM UTC" as Debian writes a date.
function rfc2822(date, parts, days, months, time) {
    time = "00:00"
    if (date ~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] [0-2][0-9]:[0-5][0-9] UTC$/) {
        time = substr(date, 12, 5)
    } else if (date !~ /^[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$/) {
        fail("'" date "' is not a date YYYY-MM-DD or YYYY-MM-DD HH:MM UTC")
    }
    split(substr(date, 1, 10), parts, "-")
    split("Sun Mon Tue Wed Thu Fri Sat", days, " ")
    split("Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec", months, " ")
    return sprintf("%s, %02d %s %04d %s:00 +0000",
                   days[weekday(parts[1] + 0, parts[2] + 0, parts[3] + 0) + 1], parts[3] + 0,
                   months[parts[2] + 0], parts[1] + 0, time)
}

function is_word_char(character) {
    return character ~ /[A-Za-z0-9]/
}

# Markdown prose outside code spans as plain text.
function plain_prose(text, out, link, inner, character, index_, previous, next_) {
    while (match(text, /\[[^]]*\]\([^)]*\)/)) {
        link = substr(text, RSTART, RLENGTH)
        inner = index(link, "](")
        text = substr(text, 1, RSTART - 1) substr(link, 2, inner - 2) " (" \
               substr(link, inner + 2, length(link) - inner - 2) ")" substr(text, RSTART + RLENGTH)
    }
    out = ""
    for (index_ = 1; index_ <= length(text); index_++) {
        character = substr(text, index_, 1)
        if (character == "\\" && index_ < length(text)) {
            index_++
            out = out substr(text, index_, 1)
            continue
        }
        previous = index_ > 1 ? substr(text, index_ - 1, 1) : ""
        next_ = substr(text, index_ + 1, 1)
        # An asterisk with blanks on both sides ("a * b") marks nothing; an
        # underscore inside a word (snake_case) neither.
        if (character == "*" && !(previous ~ /^ ?$/ && next_ ~ /^ ?$/)) {
            continue
        }
        if (character == "_" && !(is_word_char(previous) && is_word_char(next_))) {
            continue
        }
        out = out character
    }
    return out
}

# A Markdown item as plain text: code spans as they are, without their
# backticks; the prose around them through plain_prose.
function plain_text(text, out, start) {
    out = ""
    while ((start = index(text, "`")) > 0) {
        out = out plain_prose(substr(text, 1, start - 1))
        text = substr(text, start + 1)
        start = index(text, "`")
        if (start == 0) {
            return out text
        }
        out = out substr(text, 1, start - 1)
        text = substr(text, start + 1)
    }
    return out plain_prose(text)
}

# Writes the item gathered so far, if any, as "  * " lines of 80 columns.
function flush_item(words, count, index_, line) {
    if (item == "") {
        return
    }
    item = plain_text(item)
    count = split(item, words, " ")
    line = "  *"
    for (index_ = 1; index_ <= count; index_++) {
        if (length(line) + 1 + length(words[index_]) > 80 && line != "  *" && line != "   ") {
            print line
            line = "   "
        }
        line = line " " words[index_]
    }
    print line
    item = ""
}

function close_entry() {
    flush_item()
    if (in_release) {
        print ""
        print " -- " maintainer "  " date
    }
    in_release = 0
}

/^## / {
    close_entry()
    if (match($0, /^## [0-9]+\.[0-9]+\.[0-9]+ \(/)) {
        release = substr($0, 4, RLENGTH - 5)
        rest = substr($0, RLENGTH + 1)
        if (rest !~ /\)$/) {
            fail("'" $0 "' is not '## X.Y.Z (date)'")
        }
        date = rfc2822(substr(rest, 1, length(rest) - 1))
        if (entries == 0 && release != version) {
            fail("the newest release in CHANGELOG.md is " release ", not the packaged " version)
        }
        if (entries > 0) {
            print ""
        }
        entries++
        in_release = 1
        kind = ""
        print package " (" release ") unstable; urgency=medium"
        print ""
    }
    next
}
!in_release { next }
/^### / { flush_item(); kind = substr($0, 5) ": "; next }
/^- / { flush_item(); item = kind substr($0, 3); next }
/^$/ { flush_item(); next }
/^  +[^ ]/ && item != "" { sub(/^ +/, ""); item = item " " $0; next }
{
    if (item == "") {
        item = kind $0
    } else {
        item = item " " $0
    }
}
END {
    if (failed) {
        exit 1
    }
    close_entry()
    if (entries == 0) {
        fail("CHANGELOG.md holds no release section '## X.Y.Z (YYYY-MM-DD)'")
    }
}
