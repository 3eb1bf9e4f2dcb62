#!/usr/bin/env python3
"""Writes the end-to-end cases and the reliability scripts of the four
programs, the rows of case_tables.py, as files. The build runs

    python3 tests/e2e/make_cases.py E2E_DIR RELIABILITY_DIR

at configure time, and registers every case as a test. An end-to-end case
goes to E2E_DIR/<program>/<case>.in, with .out, .err, .status and .env where
they are not empty, zero or absent; the .err file holds the message of its
status, from tests/support/lines.tsv. The reliability scripts, one command
per line for the allocation-failure sweeps and the odd-stream checks, go to
RELIABILITY_DIR/<program>/<name>.in with .out and .status (no .err: those
checks take each message from lines.tsv themselves). Any other case file in
a written folder is removed, so that the folders always match the tables.
"""

import pathlib
import sys

# The build runs this on the source tree: leave no byte-code folder in it.
sys.dont_write_bytecode = True
from case_lines import MESSAGES  # noqa: E402
from case_tables import CASES  # noqa: E402

EXTENSIONS = (".in", ".out", ".err", ".status", ".env")


def case_files(suite, name, script, out, status, env):
    files = {name + ".in": script}
    if out:
        files[name + ".out"] = out
    if status:
        if suite == "e2e":
            files[name + ".err"] = MESSAGES[status]
        files[name + ".status"] = b"%d\n" % status
    if env:
        files[name + ".env"] = env.encode() + b"\n"
    return files


def write_folder(folder, files):
    folder.mkdir(parents=True, exist_ok=True)
    for path in folder.iterdir():
        if path.suffix in EXTENSIONS and path.name not in files:
            path.unlink()
    for file_name, data in files.items():
        path = folder / file_name
        # Unchanged files keep their time stamps, so that a reconfigure
        # rebuilds nothing that depends on them.
        if not path.exists() or path.read_bytes() != data:
            path.write_bytes(data)


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: make_cases.py E2E_DIR RELIABILITY_DIR")
    roots = {"e2e": pathlib.Path(sys.argv[1]), "reliability": pathlib.Path(sys.argv[2])}
    wanted = {}
    for suite, program, name, script, out, status, env in CASES:
        files = wanted.setdefault((suite, program), {})
        if name + ".in" in files:
            sys.exit("duplicate %s case %s/%s" % (suite, program, name))
        files.update(case_files(suite, name, script, out, status, env))
    for (suite, program), files in wanted.items():
        write_folder(roots[suite] / program, files)


if __name__ == "__main__":
    main()
