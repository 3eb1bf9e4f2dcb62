#!/usr/bin/env python3
"""Writes the end-to-end cases of text_driver and pair_driver.

Each case below is a script with the transcript expected from it, worked out
by hand from the programs' rules; the helpers only spell out the trace-line
formats. Running the script rewrites tests/e2e/text_driver/ and
tests/e2e/pair_driver/ completely: <case>.in, and <case>.out, .err, .status
and .env where they are not empty, zero or absent. Case files of these two
folders that no case below produces are removed, so the folders always match
this table. The output depends on nothing but this file.

    python3 tests/e2e/make_cases.py
"""

import pathlib
import sys

HERE = pathlib.Path(__file__).resolve().parent
EXTENSIONS = (".in", ".out", ".err", ".status", ".env")

NON_ALPHA = b"ERROR: Unexpected non-aplha character\n"
UNKNOWN = b"ERROR: unknown command, terminate parsing\n"

EXIT = b"EXIT\n"
CLEAR = b"QUEUE CLEAR\n"
POP_NULL = b"QUEUE POP VALUE 'NULL'\n"


def size(n):
    return b"QUEUE SIZE: %d\n" % n


# text_driver lines.
def push(text, result):
    return b"QUEUE PUSH '%s' RETURN VALUE %d\n" % (text, result)


def insert(text, result):
    return b"QUEUE INSERT '%s' RETURN VALUE %d\n" % (text, result)


def erase(text, result):
    return b"QUEUE ERASE '%s' RETURN VALUE %d\n" % (text, result)


def pop(text):
    return b"QUEUE POP VALUE '%s'\n" % text


def item(position, text):
    return b"QUEUE PRINT ITEM[%d] = '%s'\n" % (position, text)


def items(*texts):
    return b"".join(item(n, text) for n, text in enumerate(texts))


# pair_driver lines.
def ppush(key, text, result):
    return b"QUEUE PUSH (%d, '%s') RETURN VALUE %d\n" % (key, text, result)


def pinsert(key, text, result):
    return b"QUEUE INSERT (%d, '%s') RETURN VALUE %d\n" % (key, text, result)


def perase(key, text, result):
    return b"QUEUE ERASE (%d, '%s') RETURN VALUE %d\n" % (key, text, result)


def ppop(key, text):
    return b"QUEUE POP VALUE (%d, '%s')\n" % (key, text)


def pitems(*pairs):
    return b"".join(b"QUEUE PRINT ITEM[%d] = (%d, '%s')\n" % (n, key, text)
                    for n, (key, text) in enumerate(pairs))


# A word of exactly the cap; its last byte differs from the others so that a
# cap one short shows in the text.
WORD_128 = b"0123456789abcdef" * 8
assert len(WORD_128) == 128

CASES = []


def case(program, name, script, out=b"", err=b"", status=0, env=None):
    CASES.append((program, name, script, out, err, status, env))


def text(name, script, out=b"", err=b"", status=0, env=None):
    case("text_driver", name, script, out, err, status, env)


def pair(name, script, out=b"", err=b"", status=0, env=None):
    case("pair_driver", name, script, out, err, status, env)


# ---------------------------------------------------------------------------
# The command loop, shared by every program; run here on text_driver.

text("smoke", b"a apple\nq\n", push(b"apple", 1) + EXIT)
text("loop_empty_input", b"")
text("loop_white_space_only", b" \t\n\v\f\r\r\n  \t")
text("loop_quit_alone", b"q", EXIT)
# Nothing after q is read: every byte after it would be an error.
text("loop_quit_stops_reading", b"q\x00Z9\xff\n", EXIT)
# No white space is needed after a command letter, nor after the byte that
# ends a word.
text("loop_commands_without_white_space", b"sq", size(0) + EXIT)
text("loop_commands_after_word_end", b"a one\tsa two\vsa six\fgpsq",
     push(b"one", 1) + size(1) + push(b"two", 1) + size(2) + push(b"six", 1)
     + pop(b"one") + items(b"two", b"six") + size(2) + EXIT)
# CR line ends, tabs, VT and FF between commands; CR as a word's end.
text("loop_crlf_script", b"a apple\r\na pear\r\n\tp\v\fs\r\nq\r\n",
     push(b"apple", 1) + push(b"pear", 1) + items(b"apple", b"pear") + size(2) + EXIT)
# On an empty queue p writes nothing, g the NULL line, c its line.
text("loop_empty_queue_commands", b"p\ns\ng\nc\np\ns\n",
     size(0) + POP_NULL + CLEAR + size(0))

# Unknown letters: the upper-case forms of commands, and each range of
# lower-case letters that are not commands. Items queued before the error are
# released at the end (a leak checker sees it); earlier lines stay on stdout.
for letter, script, out in [
    (b"A", b"", b""),
    (b"Q", b"a x\ni y\n", push(b"x", 1) + insert(b"y", 1)),
    (b"S", b"s ", size(0)),
    (b"b", b"a x\n", push(b"x", 1)),
    (b"e", b"\n\n", b""),
    (b"h", b"a x\ng\n", push(b"x", 1) + pop(b"x")),
    (b"j", b"i k\n", insert(b"k", 1)),
    (b"o", b"a x\na y\nr x\n", push(b"x", 1) + push(b"y", 1) + erase(b"x", 1)),
    (b"t", b"a x\nc\n", push(b"x", 1) + CLEAR),
    (b"z", b"a x\ni y\np\n", push(b"x", 1) + insert(b"y", 1) + items(b"y", b"x")),
]:
    name = "loop_unknown_%s_%s" % ("upper" if letter.isupper() else "lower", letter.decode())
    text(name, script + letter + b"\nq\n", out, UNKNOWN, 102)

# Bytes that are neither white space nor letters, the neighbours of the
# white-space and letter ranges among them.
for label, byte, script, out in [
    ("nul", b"\x00", b"", b""),
    ("backspace", b"\x08", b"a x\n", push(b"x", 1)),
    ("shift_out", b"\x0e", b"\t\r\n", b""),
    ("digit", b"7", b"a x\ni y\n", push(b"x", 1) + insert(b"y", 1)),
    ("at_sign", b"@", b"s", size(0)),
    ("left_bracket", b"[", b"a x\n", push(b"x", 1)),
    ("backquote", b"`", b"i x\ni y\n", insert(b"x", 1) + insert(b"y", 1)),
    ("left_brace", b"{", b"a x\ng", push(b"x", 1) + pop(b"x")),
    ("del", b"\x7f", b"a x\n", push(b"x", 1)),
    ("byte_80", b"\x80", b"a x\n", push(b"x", 1)),
    ("byte_ff", b"\xff", b"a x\na y\n", push(b"x", 1) + push(b"y", 1)),
]:
    text("loop_non_alpha_" + label, script + byte + b"s\nq\n", out, NON_ALPHA, 101)

# Items still queued when the run ends normally.
text("cleanup_at_quit", b"a x\ni y\na z\nq\n",
     push(b"x", 1) + insert(b"y", 1) + push(b"z", 1) + EXIT)
text("cleanup_at_end_of_input", b"a x\ni y\na z\n",
     push(b"x", 1) + insert(b"y", 1) + push(b"z", 1))

# ---------------------------------------------------------------------------
# text_driver: the word-reading rule.

text("word_separator_line_feed", b"a\napple\ns\n", push(b"apple", 1) + size(1))
text("word_separator_any_white_space", b"a\ttab\na\vvt\na\fff\na\rcr\na\nlf\na sp\np\n",
     push(b"tab", 1) + push(b"vt", 1) + push(b"ff", 1) + push(b"cr", 1) + push(b"lf", 1)
     + push(b"sp", 1) + items(b"tab", b"vt", b"ff", b"cr", b"lf", b"sp"))
# The byte after the letter must be white space; any other byte is consumed
# as the failed separator, even one that would be an error as a command.
text("word_bad_separator_consumed", b"as\na9\niZ\nr\x80\na\xff\ns\n", size(0))
# The second white-space byte ends an empty word and is consumed; what follows
# is read as commands.
text("word_two_white_spaces", b"a  s\ni \ns\nr \t\ns\n", size(0) + size(0) + size(0))
text("word_two_spaces_then_word", b"a x\na  xyz\n", push(b"x", 1), UNKNOWN, 102)
text("word_cap_128_bytes", b"a " + WORD_128 + b"\ns\n", push(WORD_128, 1) + size(1))
# The 129th byte (Z, an unknown command) is consumed and lost.
text("word_cap_129_bytes", b"a " + WORD_128 + b"Z\ns\n", push(WORD_128, 1) + size(1))
# From the 130th byte on, the bytes are commands again.
text("word_cap_130_bytes", b"a " + WORD_128 + b"Zsg\n",
     push(WORD_128, 1) + size(1) + pop(WORD_128))
# C3 ends the word and is lost; A9 is then read as a command.
text("word_utf8_cafe", b"a caf\xc3\xa9\n", push(b"caf", 1), NON_ALPHA, 101)
# A high byte right after the separator ends an empty word; one after word
# bytes ends the word. Either way the loop reads on from the next byte.
text("word_high_bytes", b"a \x80s\ni \xffs\na ab\xfes\n",
     size(0) + size(0) + push(b"ab", 1) + size(1))
# Control bytes, DEL, quote marks and punctuation are word bytes.
text("word_odd_bytes_stored", b"a it's\na \"q\"\na \x01\x7f\x1b\na 9!@\np\n",
     push(b"it's", 1) + push(b"\"q\"", 1) + push(b"\x01\x7f\x1b", 1) + push(b"9!@", 1)
     + items(b"it's", b"\"q\"", b"\x01\x7f\x1b", b"9!@"))
# A NUL byte is stored; the text ends there, for printing and for comparing
# (erasing ab removes ab\0cd). The bytes after it are part of the word, not
# commands.
text("word_nul_byte", b"a ab\x00cd\na \x00xyz\np\nr ab\np\n",
     push(b"ab", 1) + push(b"", 1) + items(b"ab", b"") + erase(b"ab", 1) + items(b""))
# End of input inside an operand: no item, nothing written, status 0.
text("word_eof_after_letter", b"a x\nr", push(b"x", 1))
text("word_eof_after_separator", b"a x\ni\n", push(b"x", 1))
text("word_eof_after_word", b"a x\na apple", push(b"x", 1))

# ---------------------------------------------------------------------------
# text_driver: order, erase and the item commands.

text("order_insert", b"i b\ni a\ni c\np\nc\n"
     b"i ab\ni abc\np\nc\n"
     b"i apple\ni Apple\np\nc\n"
     b"i b\ni a\na z\np\ni aa\np\n",
     insert(b"b", 1) + insert(b"a", 1) + insert(b"c", 1) + items(b"c", b"b", b"a") + CLEAR
     + insert(b"ab", 1) + insert(b"abc", 1) + items(b"abc", b"ab") + CLEAR
     + insert(b"apple", 1) + insert(b"Apple", 1) + items(b"apple", b"Apple") + CLEAR
     + insert(b"b", 1) + insert(b"a", 1) + push(b"z", 1) + items(b"b", b"a", b"z")
     # aa passes b, stops at a (its prefix ranks behind it), before the push.
     + insert(b"aa", 1) + items(b"b", b"aa", b"a", b"z"))
# Every equal text goes; a push after erasing the tail appends behind the new
# tail.
text("erase_duplicates", b"r q\na x\na y\na x\nr x\np\nr z\na w\np\ns\n",
     erase(b"q", 0) + push(b"x", 1) + push(b"y", 1) + push(b"x", 1) + erase(b"x", 1)
     + items(b"y") + erase(b"z", 0) + push(b"w", 1) + items(b"y", b"w") + size(2))
text("commands_pop_print_size_clear", b"i m\ni z\na a\ng\np\ns\nc\ns\np\ng\na n\np\n",
     insert(b"m", 1) + insert(b"z", 1) + push(b"a", 1) + pop(b"z") + items(b"m", b"a")
     + size(2) + CLEAR + size(0) + POP_NULL + push(b"n", 1) + items(b"n"))

# ---------------------------------------------------------------------------
# text_driver: allocation failure. Allocation 1 is the queue record; then,
# per command, the word buffer and, when the queue takes the item, a node.

text("alloc_no_queue", b"a x\ni y\nr x\ng\np\ns\nc\nq\n",
     push(b"x", 0) + insert(b"y", 0) + erase(b"x", 0) + POP_NULL + size(0) + CLEAR + EXIT,
     env="FAIL_ALLOC_AT=1")
# The buffer is allocated before anything is read, so the operand's bytes
# (" sg") are read as commands.
text("alloc_fail_word_buffer", b"a sg\na y\np\n",
     size(0) + POP_NULL + push(b"y", 1) + items(b"y"), env="FAIL_ALLOC_AT=2")
text("alloc_fail_probe_buffer", b"a x\nr s\np\n",
     push(b"x", 1) + size(1) + items(b"x"), env="FAIL_ALLOC_AT=4")
# 2 buffer of x, 3 its node fails: refused and released.
text("alloc_fail_push_node", b"a x\ni y\np\n",
     push(b"x", 0) + insert(b"y", 1) + items(b"y"), env="FAIL_ALLOC_AT=3")
# 2, 3 for x; 4 buffer of y, 5 its node fails.
text("alloc_fail_insert_node", b"a x\ni y\np\n",
     push(b"x", 1) + insert(b"y", 0) + items(b"x"), env="FAIL_ALLOC_AT=5")

# ---------------------------------------------------------------------------
# pair_driver: reading a pair.

# No white space is needed between the letter and the key, and any amount,
# line ends included, may stand there; the separator after the key may be a
# line feed.
pair("operand_layout", b"a 7 apple\na8 pear\na 9\nplum\na\n\t 10 fig\ni 3 it's\np\n",
     ppush(7, b"apple", 1) + ppush(8, b"pear", 1) + ppush(9, b"plum", 1) + ppush(10, b"fig", 1)
     + pinsert(3, b"it's", 1)
     + pitems((7, b"apple"), (8, b"pear"), (9, b"plum"), (10, b"fig"), (3, b"it's")))
pair("key_forms_printed_decimal",
     b"a -0x1F x\na 010 y\na 0x10 z\na +5 w\na 0X1f v\na -010 u\na 0 o\n",
     ppush(-31, b"x", 1) + ppush(8, b"y", 1) + ppush(16, b"z", 1) + ppush(5, b"w", 1)
     + ppush(31, b"v", 1) + ppush(-8, b"u", 1) + ppush(0, b"o", 1))
# "%i" converts through a long, which saturates at its limits, and stores the
# low 32 bits of that long in the int.
pair("key_beyond_32_bits",
     b"a 4294967297 a\na 99999999999999999999 b\na 2147483648 c\na -2147483649 d\n"
     b"a -99999999999999999999 e\na 0x1FFFFFFFE f\na 0x10000000000000000 g\n",
     ppush(1, b"a", 1) + ppush(-1, b"b", 1) + ppush(-2147483648, b"c", 1)
     + ppush(2147483647, b"d", 1) + ppush(0, b"e", 1) + ppush(-2, b"f", 1)
     + ppush(-1, b"g", 1))
# The second space ends an empty word and is consumed; zzz is then commands.
pair("two_spaces_after_key", b"a 1 one\na 7  zzz\n", ppush(1, b"one", 1), UNKNOWN, 102)
# The byte right after the key must be white space; x and 0x80 are consumed
# as failed separators.
pair("bad_separator_consumed", b"a 7xs\ni 8\x80s\n", size(0) + size(0))
# A letter where the key should be stays in the input: s runs as a command,
# and in the end x is an unknown command.
pair("letter_where_key_expected", b"as\ni s\nr\nsax\n", size(0) + size(0) + size(0), UNKNOWN, 102)
# End of input at each point of a pair operand: nothing written, status 0.
pair("eof_after_letter", b"a 1 x\na", ppush(1, b"x", 1))
pair("eof_after_white_space", b"a 1 x\ni \n\t", ppush(1, b"x", 1))
pair("eof_after_key", b"a 1 x\nr 5", ppush(1, b"x", 1))
pair("eof_after_separator", b"a 1 x\na 5 ", ppush(1, b"x", 1))
pair("eof_after_word", b"a 1 x\ni 5 word", ppush(1, b"x", 1))
pair("word_cap_128_bytes", b"a 1 " + WORD_128 + b"\ns\n", ppush(1, WORD_128, 1) + size(1))
pair("word_cap_129_bytes", b"a 1 " + WORD_128 + b"Z\ns\n", ppush(1, WORD_128, 1) + size(1))
pair("word_cap_130_bytes", b"a 1 " + WORD_128 + b"Zsg\n",
     ppush(1, WORD_128, 1) + size(1) + ppop(1, WORD_128))
# 0x80 right after the separator: empty word, no pair, s is a command. C3
# ends caf and is lost; A9 is read as a command.
pair("word_high_byte", b"a 2 \x80s\na 1 caf\xc3\xa9\n",
     size(0) + ppush(1, b"caf", 1), NON_ALPHA, 101)
pair("word_nul_byte", b"a 1 ab\x00cd\na 2 \x00zz\np\nr 1 ab\np\n",
     ppush(1, b"ab", 1) + ppush(2, b"", 1) + pitems((1, b"ab"), (2, b""))
     + perase(1, b"ab", 1) + pitems((2, b"")))

# ---------------------------------------------------------------------------
# pair_driver: order, erase and the item commands.

pair("order_insert", b"i 1 x\ni 3 x\ni 2 x\np\nc\n"
     b"i 5 b\ni 5 a\ni 5 c\np\nc\n"
     b"i 1 z\ni 2 a\ni -1 zz\np\n",
     pinsert(1, b"x", 1) + pinsert(3, b"x", 1) + pinsert(2, b"x", 1)
     + pitems((3, b"x"), (2, b"x"), (1, b"x")) + CLEAR
     + pinsert(5, b"b", 1) + pinsert(5, b"a", 1) + pinsert(5, b"c", 1)
     + pitems((5, b"c"), (5, b"b"), (5, b"a")) + CLEAR
     + pinsert(1, b"z", 1) + pinsert(2, b"a", 1) + pinsert(-1, b"zz", 1)
     + pitems((2, b"a"), (1, b"z"), (-1, b"zz")))
# A comparison by subtraction would overflow with these keys, in either order.
pair("order_extreme_keys",
     b"i -2147483648 lo\ni 2147483647 hi\np\nc\ni 2147483647 hi\ni -2147483648 lo\np\n",
     pinsert(-2147483648, b"lo", 1) + pinsert(2147483647, b"hi", 1)
     + pitems((2147483647, b"hi"), (-2147483648, b"lo")) + CLEAR
     + pinsert(2147483647, b"hi", 1) + pinsert(-2147483648, b"lo", 1)
     + pitems((2147483647, b"hi"), (-2147483648, b"lo")))
# Both key and text must match.
pair("erase_duplicates", b"r 5 a\na 5 a\na 5 a\na 5 b\nr 5 a\np\nr 5 z\nr 6 b\np\n",
     perase(5, b"a", 0) + ppush(5, b"a", 1) + ppush(5, b"a", 1) + ppush(5, b"b", 1)
     + perase(5, b"a", 1) + pitems((5, b"b")) + perase(5, b"z", 0) + perase(6, b"b", 0)
     + pitems((5, b"b")))
pair("commands_pop_print_size_clear",
     b"p\ng\ni 1 one\ni 2 two\na 0 tail\ns\np\ng\ng\np\nc\ns\ng\na 9 nine\np\nq\n",
     POP_NULL + pinsert(1, b"one", 1) + pinsert(2, b"two", 1) + ppush(0, b"tail", 1) + size(3)
     + pitems((2, b"two"), (1, b"one"), (0, b"tail")) + ppop(2, b"two") + ppop(1, b"one")
     + pitems((0, b"tail")) + CLEAR + size(0) + POP_NULL + ppush(9, b"nine", 1)
     + pitems((9, b"nine")) + EXIT)

# ---------------------------------------------------------------------------
# pair_driver: allocation failure. Allocation 1 is the queue record; then,
# per command, the text buffer, the record (after key and word are read) and,
# when the queue takes the pair, a node.

pair("alloc_no_queue", b"a 1 x\ni 2 y\nr 1 x\ng\np\ns\nc\n",
     ppush(1, b"x", 0) + pinsert(2, b"y", 0) + perase(1, b"x", 0) + POP_NULL + size(0) + CLEAR,
     env="FAIL_ALLOC_AT=1")
# 2, 3, 4 for (1, x); 5, the buffer of the second a, fails before anything is
# read, so its key's first byte, 2, is read as a command.
pair("alloc_fail_text_buffer", b"a 1 x\na 2 y\n", ppush(1, b"x", 1), NON_ALPHA, 101,
     env="FAIL_ALLOC_AT=5")
# The record fails after key and word were consumed: x is not read as a
# command, s is.
pair("alloc_fail_record", b"a 1 x\ns\na 2 y\np\n",
     size(0) + ppush(2, b"y", 1) + pitems((2, b"y")), env="FAIL_ALLOC_AT=3")
pair("alloc_fail_node", b"a 1 x\ni 2 y\np\n",
     ppush(1, b"x", 0) + pinsert(2, b"y", 1) + pitems((2, b"y")), env="FAIL_ALLOC_AT=4")


def expected_files(name, script, out, err, status, env):
    files = {name + ".in": script}
    if out:
        files[name + ".out"] = out
    if err:
        files[name + ".err"] = err
    if status:
        files[name + ".status"] = b"%d\n" % status
    if env:
        files[name + ".env"] = env.encode() + b"\n"
    return files


def main():
    wanted = {"text_driver": {}, "pair_driver": {}}
    for program, name, script, out, err, status, env in CASES:
        files = wanted[program]
        if name + ".in" in files:
            sys.exit("duplicate case %s/%s" % (program, name))
        files.update(expected_files(name, script, out, err, status, env))
    for program, files in sorted(wanted.items()):
        folder = HERE / program
        folder.mkdir(exist_ok=True)
        for path in sorted(folder.iterdir()):
            if path.suffix in EXTENSIONS and path.name not in files:
                path.unlink()
        for file_name, data in sorted(files.items()):
            path = folder / file_name
            if not path.exists() or path.read_bytes() != data:
                path.write_bytes(data)


if __name__ == "__main__":
    main()
