#!/usr/bin/env python3
"""Writes the end-to-end cases of boxed_int_driver and int_driver.

Each case is one row below: the script, the transcript expected on standard
output, and, when they are not the defaults, the expected standard error, exit
status and fault-injection environment. The transcripts are written out by
hand; the helpers only spell the trace-line formats. Every file in the two
case folders is produced here, so the folders are emptied first and a run
always yields the same files:

    python3 tests/e2e/make_int_cases.py
"""

import pathlib

HERE = pathlib.Path(__file__).resolve().parent


def push(value, result):
    return f"QUEUE PUSH {value} RETURN VALUE {result}\n"


def insert(value, result):
    return f"QUEUE INSERT {value} RETURN VALUE {result}\n"


def erase(value, result):
    return f"QUEUE ERASE {value} RETURN VALUE {result}\n"


def pop(value):
    return f"QUEUE POP VALUE {value}\n"


def items(*values):
    """The print lines of a queue holding `values`, head first."""
    return "".join(f"QUEUE PRINT ITEM[{i}] = {v}\n" for i, v in enumerate(values))


def size(count):
    return f"QUEUE SIZE: {count}\n"


CLEAR = "QUEUE CLEAR\n"
EXIT = "EXIT\n"
POP_NULL = "QUEUE POP VALUE 'NULL'\n"
POP_EMPTY = "QUEUE POP VALUE IS NEGATIVE, QUEUE SEEMS TO BE EMPTY\n"

NON_ALPHA = "ERROR: Unexpected non-aplha character\n"
UNKNOWN = "ERROR: unknown command, terminate parsing\n"
NOT_PARSED = "ERROR: expected int value has not been parsed\n"


def case(name, script, out, err="", status=0, env=""):
    return {"name": name, "in": script, "out": out, "err": err, "status": status, "env": env}


def shared_cases(empty_pop):
    """Scripts whose transcripts are the same in both programs, but for the
    line of a pop from an empty queue."""
    return [
        # Every command once; q ends the run with an item still queued, and
        # nothing after it is read, not even bytes that would be errors.
        case("commands", "a 5\ni 9\ns\np\ng\ns\nc\ns\na 3\np\nq\nz 08\n",
             push(5, 1) + insert(9, 1) + size(2) + items(9, 5) + pop(9) + size(1)
             + CLEAR + size(0) + push(3, 1) + items(3) + EXIT),
        case("empty_queue", "g p s r 7 c s c",
             empty_pop + size(0) + erase(7, 0) + CLEAR + size(0) + CLEAR),
        # Pops in arrival order, then the empty line; the queue is reusable.
        case("pop_lines", "a 5 a 1 a 9 g g g g s a 4 g",
             push(5, 1) + push(1, 1) + push(9, 1) + pop(5) + pop(1) + pop(9) + empty_pop
             + size(0) + push(4, 1) + pop(4)),
        # Insertion stops at the first value not greater than the new one,
        # whatever follows it: ties go in front (new 2 before old 2), a value
        # below all others is appended, and a push then appends after it.
        case("insert_walk", "a 2 a 8 a 5 i 4 i 1 a 0 i 2 p",
             push(2, 1) + push(8, 1) + push(5, 1) + insert(4, 1) + insert(1, 1) + push(0, 1)
             + insert(2, 1) + items(4, 2, 2, 8, 5, 1, 0)),
        # Duplicates at the head, inside and at the tail all go; the tail then
        # is the 3, so the push lands after it.
        case("erase_duplicates", "a 7 a 7 a 3 a 7 r 7 s a 5 p r 4 s",
             push(7, 1) + push(7, 1) + push(3, 1) + push(7, 1) + erase(7, 1) + size(1)
             + push(5, 1) + items(3, 5) + erase(4, 0) + size(2)),
        # Erasing the tail moves it back; erasing everything leaves a queue
        # that a push fills again from scratch.
        case("erase_tail_then_push", "a 1 a 2 a 3 r 3 a 4 p r 1 r 4 r 2 s a 9 p",
             push(1, 1) + push(2, 1) + push(3, 1) + erase(3, 1) + push(4, 1) + items(1, 2, 4)
             + erase(1, 1) + erase(4, 1) + erase(2, 1) + size(0) + push(9, 1) + items(9)),
        # 08: "%i" reads the 0 as octal and leaves the 8, a non-letter.
        case("octal_08", "a 7\na 08\ns\n", push(7, 1) + push(0, 1), NON_ALPHA, 101),
        # 12x: the x after the number is the next command letter.
        case("trailing_x", "a 3\na12x\ns\n", push(3, 1) + push(12, 1), UNKNOWN, 102),
        # "%i" takes 0x as a 0 whose hex digits are missing: the x is consumed
        # and the byte after it is the next one the loop reads.
        case("lone_0x", "a 2\na0xg\na 0X s\na 0x",
             push(2, 1) + push(0, 1) + pop(2) + push(0, 1) + size(2) + push(0, 1)),
        case("lone_0x_then_unknown", "a 1\na0xz\ns\n", push(1, 1) + push(0, 1), UNKNOWN, 102),
        # A letter where the operand should be.
        case("push_letter_operand", "a 4\na q\ns\n", push(4, 1), NOT_PARSED, 103),
        case("insert_letter_operand", "a 4\ni\nx\n", push(4, 1), NOT_PARSED, 103),
        case("erase_letter_operand", "a 4\nr g\n", push(4, 1), NOT_PARSED, 103),
        # A sign with no digit after it converts nothing.
        case("sign_without_digits", "a 4\na - 5\n", push(4, 1), NOT_PARSED, 103),
        # End of input inside an operand is an error, not a normal end.
        case("eof_after_push", "a 4\na", push(4, 1), NOT_PARSED, 103),
        case("eof_after_insert_space", "a 4\ni ", push(4, 1), NOT_PARSED, 103),
        case("eof_after_erase_newline", "a 4\nr\t\n", push(4, 1), NOT_PARSED, 103),
    ]


# Operand forms: 31, 31, 8, -8 (refused by int_driver), 7, 0, 5 from the next
# line, 5 and 6 with no white space, 9 after every kind of white space, and 12
# from 0xc, whose c is a hex digit rather than the clear command.
OPERAND_SCRIPT = ("a 0x1f\na0X1F\na 010\na -010\na +7\na -0\na\n5\na5a6\n"
                  "a \t\v\f\r\n 9\na0xc\n")


def operand_syntax(negative_result):
    return (push(31, 1) + push(31, 1) + push(8, 1) + push(-8, negative_result) + push(7, 1)
            + push(0, 1) + push(5, 1) + push(5, 1) + push(6, 1) + push(9, 1) + push(12, 1))


# Operands past 32 bits: "%i" converts through a long that saturates at
# LONG_MIN / LONG_MAX and stores its low 32 bits into the int.
BEYOND_SCRIPT = (
    "a 2147483647\n"                          # 2^31 - 1
    "a 2147483648\n"                          # 2^31 -> -2^31
    "a 4294967295\n"                          # 2^32 - 1 -> -1
    "a 4294967296\n"                          # 2^32 -> 0
    "a 4294967301\n"                          # 2^32 + 5 -> 5
    "a -2147483649\n"                         # -2^31 - 1 -> 2^31 - 1
    "a 9223372036854775806\n"                 # LONG_MAX - 1 -> -2
    "a 9223372036854775808\n"                 # 2^63 saturates -> -1
    "a 18446744073709551621\n"                # 2^64 + 5 saturates -> -1
    "a 123456789012345678901234567890123\n"   # saturates -> -1
    "a -9223372036854775809\n"                # saturates at LONG_MIN -> 0
    "a -99999999999999999999999999999999\n"   # saturates at LONG_MIN -> 0
    "a 0xffffffff\n"                          # -1
    "a 0x100000007\n"                         # 7
    "a 0xfffffffffffffffffffff\n"             # saturates -> -1
    "a 040000000003\n"                        # octal 2^32 + 3 -> 3
    "a -0x80000001\n"                         # -2^31 - 1 -> 2^31 - 1
    "s\n"
)

BOXED_BEYOND = (
    push(2147483647, 1) + push(-2147483648, 1) + push(-1, 1) + push(0, 1) + push(5, 1)
    + push(2147483647, 1) + push(-2, 1) + push(-1, 1) + push(-1, 1) + push(-1, 1)
    + push(0, 1) + push(0, 1) + push(-1, 1) + push(7, 1) + push(-1, 1) + push(3, 1)
    + push(2147483647, 1) + size(17))

INT_BEYOND = (
    push(2147483647, 1) + push(-2147483648, 0) + push(-1, 0) + push(0, 1) + push(5, 1)
    + push(2147483647, 1) + push(-2, 0) + push(-1, 0) + push(-1, 0) + push(-1, 0)
    + push(0, 1) + push(0, 1) + push(-1, 0) + push(7, 1) + push(-1, 0) + push(3, 1)
    + push(2147483647, 1) + size(9))

BOXED_CASES = shared_cases(POP_NULL) + [
    case("operand_syntax", OPERAND_SCRIPT, operand_syntax(1)),
    # A value past 32 bits is no error: the run goes on to the size.
    case("beyond_32_bits", BEYOND_SCRIPT, BOXED_BEYOND),
    # The extremes in both orders: a subtracting comparison would overflow
    # and put -2^31 first.
    case("insert_order",
         "i 1 i 3 i 2 p c i -2147483648 i 2147483647 p c i 2147483647 i -2147483648 p",
         insert(1, 1) + insert(3, 1) + insert(2, 1) + items(3, 2, 1) + CLEAR
         + insert(-2147483648, 1) + insert(2147483647, 1) + items(2147483647, -2147483648)
         + CLEAR + insert(2147483647, 1) + insert(-2147483648, 1)
         + items(2147483647, -2147483648)),
    # The probe is the operand's value, whatever its spelling.
    case("erase_operand_value", "a 16\na 3\nr 0x10\ns\np\na -1\nr 4294967295\np\nr -0\n",
         push(16, 1) + push(3, 1) + erase(16, 1) + size(1) + items(3) + push(-1, 1)
         + erase(-1, 1) + items(3) + erase(0, 0)),
    # Allocation 1 is the queue record: the run goes on with no queue, and
    # ends as the script says.
    case("no_queue", "a 5\ni 6\nr 5\ng\np\ns\nc\ns\na",
         push(5, 0) + insert(6, 0) + erase(5, 0) + POP_NULL + size(0) + CLEAR + size(0),
         NOT_PARSED, 103, "FAIL_ALLOC_AT=1\n"),
    # Allocations: 1 record, then cell and node per accepted operand. The cell
    # of "a 2" (4th) fails: the command vanishes, its operand consumed.
    case("cell_alloc_fails", "a 1\na 2\na 3\np\n",
         push(1, 1) + push(3, 1) + items(1, 3), env="FAIL_ALLOC_AT=4\n"),
    # The node of the first push (3rd) fails: result 0, the cell is released.
    case("push_node_alloc_fails", "a 1\na 2\np\n",
         push(1, 0) + push(2, 1) + items(2), env="FAIL_ALLOC_AT=3\n"),
    # The node of "i 2" (5th) fails while the queue is not empty.
    case("insert_node_alloc_fails", "a 1\ni 2\ni 3\np\n",
         push(1, 1) + insert(2, 0) + insert(3, 1) + items(3, 1), env="FAIL_ALLOC_AT=5\n"),
]

INT_CASES = shared_cases(POP_EMPTY) + [
    case("operand_syntax", OPERAND_SCRIPT, operand_syntax(0)),
    case("beyond_32_bits", BEYOND_SCRIPT, INT_BEYOND),
    case("insert_order", "i 1 i 3 i 2 p c i 0 i 2147483647 i 2147483646 p",
         insert(1, 1) + insert(3, 1) + insert(2, 1) + items(3, 2, 1) + CLEAR
         + insert(0, 1) + insert(2147483647, 1) + insert(2147483646, 1)
         + items(2147483647, 2147483646, 0)),
    # Negative values are refused, on an empty queue and a non-empty one.
    case("negatives_refused", "a -5\ni -3\ns\na 2\ni -3\nr -5\ns\np\n",
         push(-5, 0) + insert(-3, 0) + size(0) + push(2, 1) + insert(-3, 0) + erase(-5, 0)
         + size(1) + items(2)),
    # Only nodes are allocated, and none for a refused negative: "a 1" is
    # allocation 1 and "a 2" allocation 2, which fails.
    case("push_alloc_fails", "a -1\na 1\na 2\ni -3\na 3\ns\np\n",
         push(-1, 0) + push(1, 1) + push(2, 0) + insert(-3, 0) + push(3, 1) + size(2)
         + items(1, 3), env="FAIL_ALLOC_AT=2\n"),
    case("insert_alloc_fails", "i 1\ni 2\ni 3\ns\np\n",
         insert(1, 1) + insert(2, 0) + insert(3, 1) + size(2) + items(3, 1),
         env="FAIL_ALLOC_AT=2\n"),
]


def write_cases(program, cases):
    folder = HERE / program
    folder.mkdir(exist_ok=True)
    for stale in folder.iterdir():
        stale.unlink()
    names = set()
    for row in cases:
        assert row["name"] not in names, row["name"]
        names.add(row["name"])
        base = folder / row["name"]
        (base.with_suffix(".in")).write_bytes(row["in"].encode("latin-1"))
        (base.with_suffix(".out")).write_bytes(row["out"].encode("latin-1"))
        if row["err"]:
            (base.with_suffix(".err")).write_bytes(row["err"].encode("latin-1"))
        if row["status"]:
            (base.with_suffix(".status")).write_text(f"{row['status']}\n")
        if row["env"]:
            (base.with_suffix(".env")).write_text(row["env"])


if __name__ == "__main__":
    write_cases("boxed_int_driver", BOXED_CASES)
    write_cases("int_driver", INT_CASES)
