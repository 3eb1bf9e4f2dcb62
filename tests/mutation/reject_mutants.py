"""Mutants that must not apply, for run.py --check-applies: each one is a
way in which a mutant of mutants.py can go stale (tests/mutation/CMakeLists.txt
runs the check on each and expects it to fail for that reason)."""


def mutant(id, file, text, replacement):
    return {"id": id, "file": file, "text": text, "replacement": replacement,
            "breaks": "nothing: a stale mutant"}


MUTANTS = [
    mutant("moved", "queue/ordered_queue.cpp",
           "queue->count = queue->count + 0;", "queue->count = 1;"),
    mutant("twice", "queue/ordered_queue.cpp", "return false;", "return true;"),
    mutant("comment", "queue/ordered_queue.cpp", "// ", "//"),
    mutant("unchanged", "queue/ordered_queue.cpp",
           "queue_version_number", "queue_version_number"),
    mutant("no-file", "queue/no_such_file.cpp", "return 0;", "return 1;"),
    mutant("named-twice", "queue/ordered_queue.cpp",
           "queue_version_number", "queue_version_numbers"),
    mutant("named-twice", "queue/ordered_queue.cpp",
           "queue_version_number", "queue_version_numbers"),
]
