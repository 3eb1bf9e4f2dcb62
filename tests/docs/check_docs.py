#!/usr/bin/env python3
"""Keeps what the documents show true to the programs.

  check_docs.py transcripts BUILD_DIR SOURCE_DIR DOCUMENT
      Runs every terminal transcript of DOCUMENT (a Markdown file or a manual
      page): each "$ command" line, followed by what the terminal showed and,
      where the document shows it, "$ echo $?" and the status. Standard
      output, standard error (the lines that start with "ERROR: ", unless
      the command itself sends it to standard output with 2>&1) and the
      status are compared each, and then the two streams in the order a
      terminal shows them, on a pseudo-terminal. A command without a shown
      status must exit with 0. Commands run in a scratch folder where build/
      is BUILD_DIR and examples/ the shipped examples, with the programs on
      PATH, and read nothing from the keyboard.

  check_docs.py lines LINES_TSV DOCUMENT
      Every trace line and message that DOCUMENT shows, as a format
      ("QUEUE SIZE: %d"), with placeholders ("QUEUE SIZE: <n>", an italic
      word in a manual page) or as written by a run, must fit a row of
      LINES_TSV, so that a format changed in the programs and that table
      fails for each document that still shows the old one. DOCUMENT may be
      Markdown, a manual page or C++ source (its string literals and the
      quoted formats of its comments).

  check_docs.py walkthrough BUILD_DIR SOURCE_DIR DOCUMENT SKIP_REASON SECTION...
      Follows the named sections of a Markdown DOCUMENT as a reader would,
      in one scratch folder laid out as for the transcripts that is also
      HOME: a block right below a line "`path`:" is written to that file, a
      block of sh commands is run and must succeed, and a console block is
      checked as a transcript. With a SKIP_REASON other than "" it says why
      nothing is run and exits 77 (skipped).

  check_docs.py commands BUILD_DIR SOURCE_DIR DOCUMENT
      The commands of DOCUMENT's code blocks that run the benchmarks, too
      long to run here, are held to what they name: every option of
      bench/run.sh, bench/peers.sh and a benchmark program must be one that
      its --help lists (BUILD_DIR's programs answer for build-bench's; one
      that this configuration does not build is passed over),
      every program under build-bench/ a target of bench/, every preset one
      of CMakePresets.json, and every script of the source tree must exist.

  check_docs.py changelog CHANGELOG VERSION
      The newest section of CHANGELOG, its first "## " heading, must be the
      release VERSION with its date, "## VERSION (YYYY-MM-DD...)": the
      changes of a version that the programs report are never filed under
      another heading, nor under none.

Each fails when it finds nothing to check, so that a document whose
transcripts, lines or steps have moved out of reach cannot pass unnoticed.
"""
import difflib
import os
import pty
import re
import select
import subprocess
import sys
import tempfile

PLACEHOLDER = "\x00"


def roff_text(text):
    """The characters a roff escape stands for, for the escapes the pages use."""
    for escape, character in (("\\(aq", "'"), ("\\(rs", "\\"), ("\\(dq", '"'), ("\\-", "-"),
                              ("\\e", "\\"), ("\\&", ""), ("\\fB", ""), ("\\fR", ""),
                              ("\\fP", "")):
        text = text.replace(escape, character)
    return text


def roff_words(arguments):
    """The arguments of a roff request, split as roff splits them."""
    return [quoted if quoted or not bare else bare
            for quoted, bare in re.findall(r'"((?:[^"]|"")*)"|(\S+)', arguments)]


# Transcripts.
def markdown_code(text):
    """The fenced code blocks of a Markdown text, as lists of lines, each
    without the indentation of its fence (blocks inside list items are
    indented)."""
    blocks, block, indent = [], None, ""
    for line in text.split("\n"):
        fence = re.match(r"(\s*)```", line)
        if fence and (block is None or fence.group(1) == indent):
            if block is None:
                block, indent = [], fence.group(1)
            else:
                blocks.append(block)
                block = None
        elif block is not None:
            block.append(line[len(indent):] if line.startswith(indent) else line.lstrip())
    return blocks


def markdown_blocks(text):
    return [block for block in markdown_code(text)
            if any(shown.startswith("$ ") for shown in block)]


def man_blocks(text):
    blocks, block = [], None
    for line in text.split("\n"):
        if line == ".EX":
            block = []
        elif line == ".EE":
            if block and any(shown.startswith("$ ") for shown in block):
                blocks.append(block)
            block = None
        elif block is not None:
            block.append(roff_text(line))
    return blocks


def commands_of(block):
    """(command, shown lines, shown status or None) for each command of a block."""
    commands = []
    for line in block:
        if line.startswith("$ "):
            command = line[2:]
            if command == "echo $?" and commands:
                commands[-1][2] = []
            else:
                commands.append([command, [], None])
        elif commands and commands[-1][2] is not None:
            commands[-1][2].append(line)
        elif commands:
            commands[-1][1].append(line)
    result = []
    for command, shown, status_lines in commands:
        status = None
        if status_lines is not None:
            status = int("".join(status_lines).strip())
        result.append((command, shown, status))
    return result


def run_on_pty(command, folder, environment):
    """What a terminal shows of the command's two streams, with \\n line ends."""
    main, secondary = pty.openpty()
    process = subprocess.Popen(["bash", "-c", command], cwd=folder, env=environment,
                               stdin=subprocess.DEVNULL, stdout=secondary, stderr=secondary)
    os.close(secondary)
    shown = b""
    while True:
        ready, _, _ = select.select([main], [], [], 30)
        if not ready:
            process.kill()
            break
        try:
            chunk = os.read(main, 65536)
        except OSError:  # the terminal closes when the last writer ends
            break
        if not chunk:
            break
        shown += chunk
    os.close(main)
    process.wait(timeout=30)
    return shown.replace(b"\r\n", b"\n").decode("utf-8", "replace")


def scratch_folder(folder, build_dir, source_dir):
    """Lays out a scratch folder as the documents' commands expect it: build/
    is BUILD_DIR and examples/ the shipped examples; gives the environment to
    run them in, with the programs on PATH."""
    os.symlink(os.path.abspath(build_dir), os.path.join(folder, "build"))
    os.symlink(os.path.join(os.path.abspath(source_dir), "examples"),
               os.path.join(folder, "examples"))
    environment = dict(os.environ)
    environment["PATH"] = os.path.join(os.path.abspath(build_dir), "drivers") + ":" + \
        environment.get("PATH", "")
    return environment


def check_commands(block, folder, environment, document):
    """Runs the commands of one transcript block; (failures, commands run)."""
    failures, checked = [], 0
    for command, shown, status in commands_of(block):
        checked += 1
        run = subprocess.run(["bash", "-c", command], cwd=folder, env=environment,
                             stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        merged = "2>&1" in command  # the command sends both streams to one
        out = "".join(line + "\n" for line in shown
                      if merged or not line.startswith("ERROR: "))
        err = "".join(line + "\n" for line in shown
                      if not merged and line.startswith("ERROR: "))
        both = "".join(line + "\n" for line in shown)
        problems = []
        if run.stdout.decode("utf-8", "replace") != out:
            problems.append(("standard output", out, run.stdout.decode("utf-8", "replace")))
        if run.stderr.decode("utf-8", "replace") != err:
            problems.append(("standard error", err, run.stderr.decode("utf-8", "replace")))
        expected_status = 0 if status is None else status
        if run.returncode != expected_status:
            problems.append(("status", f"{expected_status}\n", f"{run.returncode}\n"))
        if not problems:
            terminal = run_on_pty(command, folder, environment)
            if terminal != both:
                problems.append(("terminal (both streams)", both, terminal))
        for what, expected, actual in problems:
            diff = difflib.unified_diff(expected.splitlines(), actual.splitlines(),
                                        "shown in the document", "written by the run",
                                        lineterm="")
            failures.append(f"{document}: $ {command}\n  {what} differs:\n"
                            + "".join("    " + line + "\n" for line in diff))
    return failures, checked


def check_transcripts(build_dir, source_dir, document):
    with open(document, encoding="utf-8") as source:
        text = source.read()
    blocks = man_blocks(text) if re.search(r"\.\d$", document) else markdown_blocks(text)
    failures, checked = [], 0
    with tempfile.TemporaryDirectory() as folder:
        environment = scratch_folder(folder, build_dir, source_dir)
        for block in blocks:
            block_failures, block_checked = check_commands(block, folder, environment, document)
            failures.extend(block_failures)
            checked += block_checked
    return report(failures, checked, "transcript commands", document)


# Walkthroughs.
def markdown_steps(text, sections):
    """The steps of the named sections of a Markdown text, in order: ("file",
    path, lines) for a fenced block right below a line "`path`:", ("run",
    lines) for a block of sh commands and ("transcript", lines) for a console
    block; and the names of the sections found. A section runs from its
    heading to the next heading of its level or above; only blocks that start
    at the left margin count."""
    steps, found, inside, level, label = [], set(), False, 0, None
    lines = text.split("\n")
    index = 0
    while index < len(lines):
        line = lines[index]
        heading = re.match(r"(#+) (.*)", line)
        if heading:
            if heading.group(2) in sections:
                inside, level = True, len(heading.group(1))
                found.add(heading.group(2))
            elif len(heading.group(1)) <= level:
                inside = False
            label = None
        fence = re.match(r"```(\S*)$", line)
        if fence:
            end = lines.index("```", index + 1)
            block = lines[index + 1:end]
            if inside and label is not None:
                steps.append(("file", label, block))
            elif inside and fence.group(1) == "sh":
                steps.append(("run", block))
            elif inside and fence.group(1) == "console":
                steps.append(("transcript", block))
            index, label = end + 1, None
            continue
        named = re.match(r"`([^`\s]+)`:$", line)
        if named:
            label = named.group(1)
        elif line.strip():
            label = None
        index += 1
    return steps, found


def check_walkthrough(build_dir, source_dir, document, skip_reason, *sections):
    """Follows the named sections of a document as a reader would: writes
    its files, runs its sh blocks (each must succeed) and checks its
    transcripts, all in one scratch folder that is also HOME."""
    if skip_reason:
        print(f"{document}: skipped: {skip_reason}")
        return 77
    with open(document, encoding="utf-8") as source:
        steps, found = markdown_steps(source.read(), sections)
    failures, checked = [], 0
    with tempfile.TemporaryDirectory() as folder:
        environment = scratch_folder(folder, build_dir, source_dir)
        environment["HOME"] = folder
        for variable in ("PKG_CONFIG_PATH", "CMAKE_PREFIX_PATH", "LD_LIBRARY_PATH"):
            environment.pop(variable, None)
        for step in steps:
            checked += 1
            if step[0] == "file":
                path = os.path.join(folder, step[1])
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w", encoding="utf-8") as written:
                    written.write("".join(line + "\n" for line in step[2]))
            elif step[0] == "run":
                script = "\n".join(step[1])
                run = subprocess.run(["bash", "-e", "-c", script], cwd=folder, env=environment,
                                     stdin=subprocess.DEVNULL, capture_output=True, timeout=300)
                if run.returncode != 0:
                    failures.append(f"{document}: these commands exit {run.returncode}:\n{script}\n"
                                    + run.stdout.decode("utf-8", "replace")
                                    + run.stderr.decode("utf-8", "replace"))
                    break
            else:
                block_failures, _ = check_commands(step[1], folder, environment, document)
                failures.extend(block_failures)
    failures.extend(f"{document}: no section '{section}'" for section in sections
                    if section not in found)
    return report(failures, checked, "walkthrough steps", document, failed="fail",
                  passed="followed as a reader would")


# Trace lines and messages.
def line_patterns(lines_tsv):
    """One regular expression per line the programs can write, from the table."""
    rows = {}
    with open(lines_tsv, encoding="utf-8") as table:
        for row in table:
            row = row.rstrip("\n")
            if row and not row.startswith("#"):
                name, _, line_format = row.split("\t")
                rows[name] = line_format
    value = r"(?:-?\d+|\x00)"

    def pattern(line_format, text=".*"):
        parts = re.split(r"(%[ids])", line_format)
        return "".join(value if part in ("%d", "%i") else text if part == "%s" else
                       re.escape(part) for part in parts)

    items = [pattern(rows[name]) for name in rows if name.endswith("_item")]
    item = "(?:" + "|".join(items + [PLACEHOLDER]) + ")"
    patterns = []
    for name, line_format in rows.items():
        if name.endswith("_item"):
            continue
        if name == "result":  # QUEUE <operation> <item> RETURN VALUE <result>
            operation, rest = line_format.split("%s", 1)[0], line_format.split("%s", 2)[2]
            patterns.append(re.escape(operation) + "[A-Z]+ " + item + pattern(rest))
        elif "%s" in line_format and name in ("pop", "print"):
            patterns.append(pattern(line_format, item))
        else:
            patterns.append(pattern(line_format))
    return [re.compile(p + r"\Z") for p in patterns]


def shown_line(text):
    """A document's text, with its placeholders made one mark each."""
    return re.sub(r"<[a-z ]+>|%[ids]", PLACEHOLDER, text)


def is_trace(text):
    return text.startswith(("QUEUE ", "ERROR: ")) or text == "EXIT"


def markdown_lines(text):
    found = [line for block in markdown_code(text) for line in block if is_trace(line)]
    prose = re.sub(r"^\s*```.*?^\s*```", "", text, flags=re.M | re.S)
    found.extend(span for span in re.findall(r"`([^`\n]+)`", prose) if is_trace(span))
    return found


def man_lines(text):
    found, example = [], False
    for line in text.split("\n"):
        if line in (".EX", ".EE"):
            example = line == ".EX"
            continue
        if example:
            line = roff_text(line)
            if is_trace(line):
                found.append(line)
            continue
        request = re.match(r"\.(B|BI|BR|IB|RB)\s+(.*)", line)
        if not request:
            continue
        kinds, words = request.group(1), roff_words(request.group(2))
        if kinds == "B":
            words, kinds = [" ".join(words)], "B"
        shown = "".join(PLACEHOLDER if kinds[index % len(kinds)] == "I" else roff_text(word)
                        for index, word in enumerate(words))
        if is_trace(shown):
            found.append(shown)
    return found


def source_lines(text):
    found = []
    for literal in re.findall(r'"((?:[^"\\]|\\.)*)"', text):
        literal = literal.replace("\\n", "").replace("\\'", "'").replace('\\"', '"')
        if is_trace(literal):
            found.append(literal)
    return found


def check_lines(lines_tsv, document):
    with open(document, encoding="utf-8") as source:
        text = source.read()
    if document.endswith(".md"):
        shown = markdown_lines(text)
    elif re.search(r"\.\d$", document):
        shown = man_lines(text)
    else:
        shown = source_lines(text)
    patterns = line_patterns(lines_tsv)
    failures = [f"{document}: {line!r} fits no line of {lines_tsv}"
                for line in shown
                if not any(p.match(shown_line(line)) for p in patterns)]
    return report(failures, len(shown), "trace lines and messages", document)


def report(failures, checked, what, document, failed="differ",
           passed="as the programs write them"):
    for failure in failures:
        print(failure)
    if checked == 0:
        print(f"{document}: no {what} found to check")
        return 1
    if failures:
        print(f"{document}: {len(failures)} of {checked} {what} {failed}")
        return 1
    print(f"{document}: {checked} {what} {passed}")
    return 0


def command_lines(block):
    """The commands of a code block, each continued line joined, without a
    trailing comment."""
    lines, pending = [], ""
    for line in block:
        if line.startswith("$ "):
            line = line[2:]
        pending += line.rstrip()
        if pending.endswith("\\"):
            pending = pending[:-1] + " "
            continue
        lines.append(re.sub(r"\s+#.*$", "", pending).strip())
        pending = ""
    return [line for line in lines if line]


def help_options(command):
    """The --options that a program's --help names; None when it cannot run."""
    try:
        result = subprocess.run(command + ["--help"], capture_output=True, text=True,
                                timeout=60, check=False)
    except OSError:
        return None
    return set(re.findall(r"--[a-z][a-z0-9_-]*", result.stdout + result.stderr))


def check_command(words, build_dir, source_dir, presets, targets, helps):
    """What is wrong with one command, or None; "" when it names nothing to hold."""
    while words and (re.match(r"[A-Z_]+=", words[0]) or words[0] in ("valgrind", "taskset")):
        if words[0] == "taskset":
            words = words[3:]
        elif words[0] == "valgrind":
            words = words[1:]
            while words and words[0].startswith("-"):
                words = words[1:]
        else:
            words = words[1:]
    if not words:
        return ""
    program, options = words[0], [w.split("=")[0] for w in words[1:] if w.startswith("--")]
    if program in ("cmake", "ctest") and "--preset" in words:
        preset = words[words.index("--preset") + 1]
        return None if preset in presets else f"no preset {preset!r} in CMakePresets.json"
    if program.startswith("build-bench/"):
        name = program.split("/")[-1]
        if name not in targets:
            return f"{program}: no such target in bench/CMakeLists.txt"
        key = os.path.join(build_dir, "bench", name)
        if not os.path.exists(key):
            return ""  # not built in this configuration (no Google Benchmark)
    elif program.startswith(("bench/", "tests/", ".ci/")) or "/bench/" in program:
        script = os.path.join(source_dir, program)
        if not os.path.exists(script):
            return f"{program}: no such file"
        if not program.endswith(".sh"):
            return None
        key = script
    else:
        return ""
    if key not in helps:
        helps[key] = help_options([key])
    known = helps[key]
    if known is None:
        return f"{program}: its --help could not be run"
    unknown = [option for option in options if option not in known]
    return f"{program}: no option {', '.join(unknown)} in its --help" if unknown else None


def check_commands_named(build_dir, source_dir, document):
    with open(document, encoding="utf-8") as source:
        blocks = markdown_code(source.read())
    with open(os.path.join(source_dir, "CMakePresets.json"), encoding="utf-8") as source:
        presets = set(re.findall(r'"name": "([^"]+)"', source.read()))
    with open(os.path.join(source_dir, "bench", "CMakeLists.txt"), encoding="utf-8") as source:
        targets = set(re.findall(r"add_executable\((\w+)", source.read()))
    failures, checked, helps = [], 0, {}
    for block in blocks:
        for line in command_lines(block):
            for command in re.split(r"\s*(?:&&|\|)\s*", line):
                if command.startswith("/usr/bin/python3 "):
                    command = command[len("/usr/bin/python3 "):]
                problem = check_command(command.split(), build_dir, source_dir, presets,
                                        targets, helps)
                if problem == "":
                    continue
                checked += 1
                if problem:
                    failures.append(f"{document}: {problem}")
    return report(failures, checked, "benchmark commands", document,
                  failed="name what is not there", passed="name only what is there")


def check_changelog(changelog, version):
    with open(changelog, encoding="utf-8") as source:
        headings = [line.rstrip("\n") for line in source if line.startswith("## ")]
    if not headings:
        print(f"{changelog}: no section found to check")
        return 1
    expected = re.compile(r"## " + re.escape(version) + r" \(\d{4}-\d{2}-\d{2}[^)]*\)$")
    if not expected.match(headings[0]):
        print(f"{changelog}: the newest section is {headings[0]!r}, "
              f"not the release {version} with its date")
        return 1
    print(f"{changelog}: the newest section is the release {version}")
    return 0


def main(arguments):
    if len(arguments) == 4 and arguments[0] == "transcripts":
        return check_transcripts(*arguments[1:])
    if len(arguments) >= 6 and arguments[0] == "walkthrough":
        return check_walkthrough(*arguments[1:])
    if len(arguments) == 3 and arguments[0] == "lines":
        return check_lines(*arguments[1:])
    if len(arguments) == 4 and arguments[0] == "commands":
        return check_commands_named(*arguments[1:])
    if len(arguments) == 3 and arguments[0] == "changelog":
        return check_changelog(*arguments[1:])
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
