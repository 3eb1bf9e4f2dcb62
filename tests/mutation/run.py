#!/usr/bin/env python3
"""Mutation runner: proves that the test suite notices small, plausible faults.

Each mutant of mutants.py is one exact text replacement in one source file.
The runner copies the tree (without build folders) into scratch folders, one
per worker, builds it twice there (the ordinary build and the sanitizer
build, so that leaks and memory errors count), checks that the unmutated
tree passes, and then, for each mutant: applies it, rebuilds, runs the tests
of the ordinary build and, when they all pass, those of the sanitizer build.
A mutant that no test notices is a survivor. The mutant is undone before the
next one, so every worker reuses its incremental builds.

    tests/mutation/run.py [--jobs N] [--threads N] [--keep] [ID ...]
    tests/mutation/run.py --check-applies [--mutants FILE] [ID ...]

The scratch folders go where TMPDIR says (/tmp by default).

Exit status 0 when every mutant chosen was killed; 1 when any survived or
could not be applied (its exact text holds a comment or is not in the file
exactly once, its replacement is the same text, or it does not build); 2
for a broken baseline.

--check-applies builds and runs nothing: it checks, in seconds, that every
mutant chosen still applies to the source tree as it stands, so that a
change that moves code names the mutants to move with it; exit status 1
when any does not. --mutants takes the list from another file laid out as
mutants.py.
"""

import argparse
import concurrent.futures
import importlib.util
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from mutants import MUTANTS  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]

# The suites that check behaviour; packaging and install tests only repeat
# what the others prove about the code, at a much higher cost per mutant.
EXCLUDED_TESTS = r"^(install|package|man)\."

BUILDS = {
    "plain": ["-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DQUEUE_BUILD_BENCH=OFF"],
    "sanitize": ["-DCMAKE_BUILD_TYPE=Debug", "-DQUEUE_BUILD_BENCH=OFF",
                 "-DQUEUE_SANITIZE=address,undefined"],
}
TEST_ENV = {
    "ASAN_OPTIONS": "detect_leaks=1:abort_on_error=1",
    "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
}


def run(command, cwd, env=None):
    """Runs a command quietly; True when it succeeded."""
    full_env = dict(os.environ, **(env or {}))
    # CI in the environment would make warnings errors whatever the cache
    # says, and a mutant that leaves a variable unused would then not build.
    full_env.pop("CI", None)
    result = subprocess.run(command, cwd=cwd, env=full_env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, check=False)
    return result.returncode == 0


def copy_tree(destination):
    """The tracked and untracked-but-not-ignored files of the tree."""
    listing = subprocess.run(["git", "ls-files", "-co", "--exclude-standard", "-z"], cwd=ROOT,
                             capture_output=True, check=True).stdout
    for name in filter(None, listing.decode().split("\0")):
        source = ROOT / name
        if not source.is_file():
            continue
        target = destination / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(source, target)


def build(tree, name, threads):
    return run(["cmake", "--build", str(tree / ("build-" + name)), "-j", str(threads)], tree)


# A mutant that sends a program round a broken list forever is killed by the
# timeout, well before CTest's default of 25 minutes.
TEST_TIMEOUT_SECONDS = "300"


def tests_pass(tree, name, threads):
    return run(["ctest", "--test-dir", str(tree / ("build-" + name)), "-j", str(threads),
                "--timeout", TEST_TIMEOUT_SECONDS, "--stop-on-failure", "-E", EXCLUDED_TESTS],
               tree, TEST_ENV)


def prepare(tree, threads):
    """Configures and builds both builds; True when the unmutated tree passes."""
    copy_tree(tree)
    for name, flags in BUILDS.items():
        if not run(["cmake", "-S", ".", "-B", "build-" + name, "-DQUEUE_WERROR=OFF"] + flags, tree):
            return False
        if not build(tree, name, threads) or not tests_pass(tree, name, threads):
            return False
    return True


def not_applicable(mutant, source):
    """Why the mutant cannot be applied to a file that reads `source`, or
    None when it can."""
    if "//" in mutant["text"] or "/*" in mutant["text"]:
        return "not applied: the text holds a comment; match code only"
    if mutant["replacement"] == mutant["text"]:
        return "not applied: the replacement is the text itself"
    found = source.count(mutant["text"]) if source is not None else 0
    if found != 1:
        return "not applied: the text occurs %d times in %s" % (found, mutant["file"])
    return None


def try_mutant(tree, mutant, threads):
    """'killed', 'survived' or a reason why the mutant could not be tried."""
    path = tree / mutant["file"]
    original = path.read_text()
    reason = not_applicable(mutant, original)
    if reason:
        return reason
    path.write_text(original.replace(mutant["text"], mutant["replacement"]))
    try:
        for name in BUILDS:
            if not build(tree, name, threads):
                return "not applied: it does not build"
            if not tests_pass(tree, name, threads):
                return "killed"
        return "survived"
    finally:
        path.write_text(original)


def load_mutants(file):
    """MUTANTS of a file laid out as mutants.py."""
    found = importlib.util.spec_from_file_location("checked_mutants", file)
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module.MUTANTS


def check_applies(chosen):
    """Every chosen mutant against the source tree as it stands; 0 when all
    apply, 1 otherwise."""
    failures = 0
    ids = [m["id"] for m in chosen]
    for duplicate in sorted({i for i in ids if ids.count(i) > 1}):
        print("%s: the id names more than one mutant" % duplicate)
        failures += 1
    for mutant in chosen:
        path = ROOT / mutant["file"]
        source = path.read_text() if path.is_file() else None
        reason = not_applicable(mutant, source)
        if source is None:
            reason = "not applied: no file %s" % mutant["file"]
        if reason:
            print("%s: %s" % (mutant["id"], reason))
            failures += 1
    print("%d mutants, %d apply to the source tree, %d do not" % (len(chosen),
                                                                  len(chosen) - failures,
                                                                  failures))
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--jobs", type=int, default=max(1, min(4, (os.cpu_count() or 2) // 2)),
                        help="scratch trees tried in parallel")
    parser.add_argument("--threads", type=int, default=os.cpu_count() or 2,
                        help="build and test threads of all trees together (all cores)")
    parser.add_argument("--keep", action="store_true", help="keep the scratch trees")
    parser.add_argument("--check-applies", action="store_true",
                        help="only check that every mutant applies to the source tree")
    parser.add_argument("--mutants", help="the mutants of another file laid out as mutants.py")
    parser.add_argument("ids", nargs="*", help="mutants to try (all by default)")
    args = parser.parse_args()

    mutants = load_mutants(args.mutants) if args.mutants else MUTANTS
    chosen = [m for m in mutants if not args.ids or m["id"] in args.ids]
    unknown = set(args.ids) - {m["id"] for m in mutants}
    if unknown:
        print("unknown mutants: " + ", ".join(sorted(unknown)))
        return 2
    if args.check_applies:
        return check_applies(chosen)
    jobs = max(1, min(args.jobs, len(chosen)))
    threads = max(1, args.threads // jobs)

    scratch = pathlib.Path(tempfile.mkdtemp(prefix="mutation-"))
    trees = [scratch / ("tree%d" % n) for n in range(jobs)]
    print("building %d scratch tree(s) in %s" % (jobs, scratch), flush=True)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        ready = list(pool.map(lambda tree: prepare(tree, threads), trees))
    if not all(ready):
        print("the unmutated tree does not build or pass its tests; nothing tried")
        return 2

    # Each worker owns one tree and takes every jobs-th mutant.
    def work(index):
        return [(m, try_mutant(trees[index], m, threads)) for m in chosen[index::jobs]]

    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        results = [r for batch in pool.map(work, range(jobs)) for r in batch]

    failures = 0
    for mutant, outcome in sorted(results, key=lambda r: r[0]["id"]):
        print("%-9s %-28s %s" % (outcome.split(":")[0], mutant["id"], mutant["breaks"]))
        if outcome != "killed":
            failures += 1
            print("          " + outcome)
    print("%d mutants, %d killed, %d not killed" % (len(results), len(results) - failures,
                                                    failures))
    if not args.keep:
        shutil.rmtree(scratch, ignore_errors=True)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
