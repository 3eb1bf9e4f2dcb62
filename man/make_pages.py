#!/usr/bin/env python3
"""Writes the programs' manual pages, man/<program>.1, from man/pages/.

  make_pages.py          writes every page whose text has changed
  make_pages.py --check  writes nothing; fails, naming each page and showing
                         the difference, when a page is not what its sources
                         make

The four pages share most of their text: the command language, the options,
the statuses, the output, the cost. That text is written once, in
man/pages/shared.in; each program's own text is in man/pages/<program>.1.in,
and the text that two programs share (the word reader's rules, the number
reader's) in a file that their sources include.

A source is a list of parts. A line "[[name]]" opens the part called name,
which runs to the next such line; blank lines at a part's end are dropped,
and so is everything above a file's first part (a comment for its editor),
except the lines ".so FILE", which include the parts of man/pages/FILE.
"{name}" in a part's text stands for the text of the part called name: a
part of one line anywhere in a line, a part of several lines as a line of its
own (an empty part leaves no line). The page is the part "page" of
shared.in; "{program}" is the program's name, "{PROGRAM}" in capitals and
"{other programs}" a SEE ALSO line for each other program of the part
"programs". A program's source, or a file it includes, may give a part of
shared.in another text; a name given twice at one of these levels, a name
used and given nowhere, and a part that no page uses all fail.

The pages are committed, so that they read in the source folder as they
install; the test docs.program_pages runs this script with --check.
"""
import difflib
import os
import re
import sys

FOLDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")
REFERENCE = re.compile(r"\{([A-Za-z][A-Za-z0-9 ]*)\}")
REGENERATE = "python3 man/make_pages.py"


class SourceError(Exception):
    pass


def read_parts(name):
    """(parts, included files) of one source file of man/pages/."""
    parts, included, current = {}, [], None
    with open(os.path.join(FOLDER, name), encoding="utf-8") as source:
        for number, line in enumerate(source.read().split("\n"), 1):
            opened = re.fullmatch(r"\[\[([A-Za-z][A-Za-z0-9 ]*)\]\]", line)
            if opened:
                current = opened.group(1)
                if current in parts:
                    raise SourceError(f"man/pages/{name}:{number}: a second part '{current}'")
                parts[current] = []
            elif current is not None:
                parts[current].append(line)
            elif line.startswith(".so "):
                included.append(line[4:].strip())
    for lines in parts.values():
        while lines and not lines[-1].strip():
            lines.pop()
    return parts, included


def page_parts(program, shared):
    """Every part that the program's page can use, with the file that gives
    it: the program's own, then its included files', then shared.in's."""
    own, included = read_parts(f"{program}.1.in")
    chosen = {name: (lines, f"{program}.1.in") for name, lines in own.items()}
    from_includes = {}
    for include in included:
        parts, nested = read_parts(include)
        if nested:
            raise SourceError(f"man/pages/{include}: an included file includes no other")
        for name, lines in parts.items():
            if name in from_includes:
                raise SourceError(f"man/pages/{include}: part '{name}' is given by "
                                  f"{from_includes[name]} too, for {program}")
            from_includes[name] = include
            chosen.setdefault(name, (lines, include))
    for name, lines in shared.items():
        chosen.setdefault(name, (lines, "shared.in"))
    return chosen


def expand(program, parts, programs, used):
    """The program's page, as text; records in used every (file, part) taken."""
    builtin = {"program": [program], "PROGRAM": [program.upper()],
               "other programs": [f".BR {other} (1)," for other in programs
                                  if other != program]}

    def lines_of(name, trail):
        if name in builtin:
            return builtin[name]
        if name not in parts:
            raise SourceError(f"{program}: '{{{name}}}' is given by no part "
                              f"(used in {' < '.join(reversed(trail))})")
        if name in trail:
            raise SourceError(f"{program}: the part '{name}' uses itself")
        lines, source = parts[name]
        used.add((source, name))
        return [expanded for line in lines for expanded in expand_line(line, trail + [name])]

    def expand_line(line, trail):
        whole = REFERENCE.fullmatch(line)
        if whole:
            return lines_of(whole.group(1), trail)

        def one_line(match):
            text = lines_of(match.group(1), trail)
            if len(text) != 1:
                raise SourceError(f"{program}: '{{{match.group(1)}}}' stands inside a line of "
                                  f"'{trail[-1]}' but has {len(text)} lines")
            return text[0]

        return [REFERENCE.sub(one_line, line)]

    return "".join(line + "\n" for line in lines_of("page", []))


def make_pages():
    """{page path: text} for every program, from the sources."""
    shared, included = read_parts("shared.in")
    if included:
        raise SourceError("man/pages/shared.in: includes no other file")
    programs = [line.strip() for line in shared.get("programs", []) if line.strip()]
    sources = sorted(name[:-len(".1.in")] for name in os.listdir(FOLDER)
                     if name.endswith(".1.in"))
    if sorted(programs) != sources:
        raise SourceError(f"man/pages/shared.in: the part 'programs' names {programs}, "
                          f"the sources *.1.in are {sources}")
    used, pages = {("shared.in", "programs")}, {}
    given = {("shared.in", name) for name in shared}
    for program in programs:
        parts = page_parts(program, shared)
        given.update((source, name) for name, (_, source) in parts.items())
        pages[os.path.join(os.path.dirname(FOLDER), f"{program}.1")] = \
            expand(program, parts, programs, used)
    for include in sorted({name for name in os.listdir(FOLDER)
                           if name.endswith(".in") and not name.endswith(".1.in")}):
        given.update((include, name) for name in read_parts(include)[0])
    unused = sorted(given - used)
    if unused:
        raise SourceError("parts that no page uses: "
                          + ", ".join(f"'{name}' of man/pages/{source}" for source, name in unused))
    return pages


def main(arguments):
    if arguments not in ([], ["--check"]):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        pages = make_pages()
    except SourceError as error:
        print(f"make_pages.py: {error}", file=sys.stderr)
        return 1
    stale = []
    for path, text in pages.items():
        try:
            with open(path, encoding="utf-8") as page:
                committed = page.read()
        except FileNotFoundError:
            committed = ""
        if committed == text:
            continue
        shown = os.path.relpath(path, os.path.dirname(os.path.dirname(path)))
        if arguments:
            stale.append(shown)
            sys.stdout.writelines(difflib.unified_diff(
                committed.splitlines(True), text.splitlines(True),
                f"{shown} (committed)", f"{shown} (made from man/pages/)"))
        else:
            with open(path, "w", encoding="utf-8") as page:
                page.write(text)
            print(f"wrote {shown}")
    if stale:
        print(f"{', '.join(stale)}: not what man/pages/ makes; edit man/pages/, "
              f"not the page, and run {REGENERATE} in the source folder")
        return 1
    if arguments:
        print(f"{len(pages)} pages are what man/pages/ makes")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
