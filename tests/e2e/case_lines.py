"""What the programs write, as the case tables spell it: the messages and
trace-line formats of tests/support/lines.tsv (which the reliability suite's
shell scripts read too), and the item lines of each kind of item."""

import pathlib
from types import SimpleNamespace

LINES = pathlib.Path(__file__).resolve().parent.parent / "support" / "lines.tsv"


def read_lines(path):
    """Maps each row name of lines.tsv to its (status or None, format)."""
    rows = {}
    for raw in path.read_bytes().splitlines():
        if raw and not raw.startswith(b"#"):
            name, status, text = raw.split(b"\t")
            rows[name.decode()] = (None if status == b"-" else int(status), text)
    return rows


ROWS = read_lines(LINES)
MESSAGES = {status: text + b"\n" for status, text in ROWS.values() if status is not None}


def line(name, *values):
    return ROWS[name][1] % values + b"\n"


def status_of(name):
    return ROWS[name][0]


NON_ALPHA = status_of("non_alpha")
UNKNOWN = status_of("unknown_command")
NOT_PARSED = status_of("not_parsed")

EXIT = line("exit")
CLEAR = line("clear")
POP_NULL = line("pop_null")
POP_EMPTY = line("pop_empty")


def size(count):
    return line("size", count)


def trace_lines(item_format):
    """The item lines of one kind of item: `item_format` is the item's row in
    lines.tsv, and an item is given as the values it is formatted from (a
    tuple where there are several)."""
    def item(value):
        return ROWS[item_format][1] % value

    def result(operation):
        return lambda *args: line("result", operation, item(args[:-1]), args[-1])

    def items(*values):
        return b"".join(line("print", position, item(value))
                        for position, value in enumerate(values))

    return SimpleNamespace(push=result(b"PUSH"), insert=result(b"INSERT"),
                           erase=result(b"ERASE"), pop=lambda *value: line("pop", item(value)),
                           items=items)


T = trace_lines("text_item")
P = trace_lines("pair_item")
I = trace_lines("int_item")
