"""The end-to-end cases and the reliability scripts of the four programs.

Each case is one row below: the script, the transcript expected on standard
output, worked out by hand from the programs' rules (the long cases at the
end come from the model in long_cases.py), and, when they are not the
defaults, the exit status and the fault-injection environment. A failing
status brings its message on standard error. make_cases.py writes the rows
into the build tree.
"""

import functools
import sys

from case_lines import (CLEAR, EXIT, NON_ALPHA, NOT_PARSED, POP_EMPTY, POP_NULL, UNKNOWN, I, P,
                        T, size)
from long_cases import long_script

# A word of exactly the cap; its last byte differs from the others so that a
# cap one short shows in the text.
WORD_128 = b"0123456789abcdef" * 8
assert len(WORD_128) == 128
# Ranks behind WORD_128 by its last byte alone, so that a comparison that
# stops short of a full word takes the two for equal.
WORD_128_LOW = WORD_128[:127] + b"e"

CASES = []


def case(program, name, script, out=b"", status=0, env=None):
    CASES.append(("e2e", program, name, script, out, status, env))


def reliability(program, name, script, out, status=0):
    # The sweep maps allocations to script lines (wc -l, sed -n Np), so
    # every command, the last one too, must end its line.
    if not script.endswith(b"\n"):
        sys.exit("reliability script %s/%s: the last line has no line feed" % (program, name))
    CASES.append(("reliability", program, name, script, out, status, None))


text = functools.partial(case, "text_driver")
pair = functools.partial(case, "pair_driver")
boxed = functools.partial(case, "boxed_int_driver")
integer = functools.partial(case, "int_driver")

# ---------------------------------------------------------------------------
# The command loop, shared by every program; run here on text_driver.

text("smoke", b"a apple\nq\n", T.push(b"apple", 1) + EXIT)
text("loop_empty_input", b"")
text("loop_white_space_only", b" \t\n\v\f\r\r\n  \t")
text("loop_quit_alone", b"q", EXIT)
# Nothing after q is read: every byte after it would be an error.
text("loop_quit_stops_reading", b"q\x00Z9\xff\n", EXIT)
# No white space is needed after a command letter, nor after the byte that
# ends a word.
text("loop_commands_without_white_space", b"sq", size(0) + EXIT)
text("loop_commands_after_word_end", b"a one\tsa two\vsa six\fgpsq",
     T.push(b"one", 1) + size(1) + T.push(b"two", 1) + size(2) + T.push(b"six", 1)
     + T.pop(b"one") + T.items(b"two", b"six") + size(2) + EXIT)
# CR line ends, tabs, VT and FF between commands; CR as a word's end.
text("loop_crlf_script", b"a apple\r\na pear\r\n\tp\v\fs\r\nq\r\n",
     T.push(b"apple", 1) + T.push(b"pear", 1) + T.items(b"apple", b"pear") + size(2) + EXIT)
# On an empty queue p writes nothing, g the NULL line, c its line.
text("loop_empty_queue_commands", b"p\ns\ng\nc\np\ns\n",
     size(0) + POP_NULL + CLEAR + size(0))

# Unknown letters: the upper-case forms of commands, the last upper-case
# letter, and each range of lower-case letters that are not commands. Items queued before the error are
# released at the end (a leak checker sees it); earlier lines stay on stdout.
for letter, script, out in [
    (b"A", b"", b""),
    (b"Q", b"a x\ni y\n", T.push(b"x", 1) + T.insert(b"y", 1)),
    (b"S", b"s ", size(0)),
    (b"Z", b"a z\n", T.push(b"z", 1)),
    (b"b", b"a x\n", T.push(b"x", 1)),
    (b"e", b"\n\n", b""),
    (b"h", b"a x\ng\n", T.push(b"x", 1) + T.pop(b"x")),
    (b"j", b"i k\n", T.insert(b"k", 1)),
    (b"o", b"a x\na y\nr x\n", T.push(b"x", 1) + T.push(b"y", 1) + T.erase(b"x", 1)),
    (b"t", b"a x\nc\n", T.push(b"x", 1) + CLEAR),
    (b"z", b"a x\ni y\np\n", T.push(b"x", 1) + T.insert(b"y", 1) + T.items(b"y", b"x")),
]:
    name = "loop_unknown_%s_%s" % ("upper" if letter.isupper() else "lower", letter.decode())
    text(name, script + letter + b"\nq\n", out, UNKNOWN)

# Bytes that are neither white space nor letters, the neighbours of the
# white-space and letter ranges among them.
for label, byte, script, out in [
    ("nul", b"\x00", b"", b""),
    ("backspace", b"\x08", b"a x\n", T.push(b"x", 1)),
    ("shift_out", b"\x0e", b"\t\r\n", b""),
    ("digit", b"7", b"a x\ni y\n", T.push(b"x", 1) + T.insert(b"y", 1)),
    ("at_sign", b"@", b"s", size(0)),
    ("left_bracket", b"[", b"a x\n", T.push(b"x", 1)),
    ("backquote", b"`", b"i x\ni y\n", T.insert(b"x", 1) + T.insert(b"y", 1)),
    ("left_brace", b"{", b"a x\ng", T.push(b"x", 1) + T.pop(b"x")),
    ("del", b"\x7f", b"a x\n", T.push(b"x", 1)),
    ("byte_80", b"\x80", b"a x\n", T.push(b"x", 1)),
    ("byte_ff", b"\xff", b"a x\na y\n", T.push(b"x", 1) + T.push(b"y", 1)),
]:
    text("loop_non_alpha_" + label, script + byte + b"s\nq\n", out, NON_ALPHA)

# Items still queued when the run ends normally.
text("cleanup_at_quit", b"a x\ni y\na z\nq\n",
     T.push(b"x", 1) + T.insert(b"y", 1) + T.push(b"z", 1) + EXIT)
text("cleanup_at_end_of_input", b"a x\ni y\na z\n",
     T.push(b"x", 1) + T.insert(b"y", 1) + T.push(b"z", 1))

# ---------------------------------------------------------------------------
# text_driver: the word-reading rule.

text("word_separator_line_feed", b"a\napple\ns\n", T.push(b"apple", 1) + size(1))
text("word_separator_any_white_space", b"a\ttab\na\vvt\na\fff\na\rcr\na\nlf\na sp\np\n",
     T.push(b"tab", 1) + T.push(b"vt", 1) + T.push(b"ff", 1) + T.push(b"cr", 1) + T.push(b"lf", 1)
     + T.push(b"sp", 1) + T.items(b"tab", b"vt", b"ff", b"cr", b"lf", b"sp"))
# The byte after the letter must be white space; any other byte is consumed
# as the failed separator, even one that would be an error as a command.
text("word_bad_separator_consumed", b"as\na9\niZ\nr\x80\na\xff\ns\n", size(0))
# The second white-space byte ends an empty word and is consumed; what follows
# is read as commands.
text("word_two_white_spaces", b"a  s\ni \ns\nr \t\ns\n", size(0) + size(0) + size(0))
text("word_two_spaces_then_word", b"a x\na  xyz\n", T.push(b"x", 1), UNKNOWN)
text("word_cap_128_bytes", b"a " + WORD_128 + b"\ns\n", T.push(WORD_128, 1) + size(1))
# The 129th byte ends the word; white space is consumed with it (the line
# feed of word_cap_128_bytes, a space here), any other byte is the next one
# the loop reads: an unknown command, a command, a byte of 0x80 or above, a
# NUL.
text("word_cap_129th_byte_space", b"a " + WORD_128 + b" s\n", T.push(WORD_128, 1) + size(1))
text("word_cap_129th_byte_unknown", b"a " + WORD_128 + b"Z\ns\n", T.push(WORD_128, 1), UNKNOWN)
text("word_cap_129th_byte_command", b"a " + WORD_128 + b"sg\n",
     T.push(WORD_128, 1) + size(1) + T.pop(WORD_128))
text("word_cap_129th_byte_high", b"a " + WORD_128 + b"\xe9s\n", T.push(WORD_128, 1), NON_ALPHA)
text("word_cap_129th_byte_nul", b"a " + WORD_128 + b"\x00s\n", T.push(WORD_128, 1), NON_ALPHA)
# C3 ends the word and is the next byte read, no command.
text("word_utf8_cafe", b"a caf\xc3\xa9\n", T.push(b"caf", 1), NON_ALPHA)
text("word_latin1_cafe", b"a caf\xe9\ns\n", T.push(b"caf", 1), NON_ALPHA)
# A high byte right after the separator leaves the word empty (no item) and
# is the next byte read.
text("word_high_byte_after_separator", b"a x\na \x80s\n", T.push(b"x", 1), NON_ALPHA)
# Control bytes, DEL, quote marks and punctuation are word bytes.
text("word_odd_bytes_stored", b"a it's\na \"q\"\na \x01\x7f\x1b\na 9!@\np\n",
     T.push(b"it's", 1) + T.push(b"\"q\"", 1) + T.push(b"\x01\x7f\x1b", 1) + T.push(b"9!@", 1)
     + T.items(b"it's", b"\"q\"", b"\x01\x7f\x1b", b"9!@"))
# A NUL byte is stored; the text ends there, for printing and for comparing
# (erasing ab removes ab\0cd). The bytes after it are part of the word, not
# commands.
text("word_nul_byte", b"a ab\x00cd\na \x00xyz\np\nr ab\np\n",
     T.push(b"ab", 1) + T.push(b"", 1) + T.items(b"ab", b"") + T.erase(b"ab", 1) + T.items(b""))
# End of input before the word: no item, nothing written, status 0.
text("word_eof_after_letter", b"a x\nr", T.push(b"x", 1))
text("word_eof_after_separator", b"a x\ni\n", T.push(b"x", 1))
# End of input right after a word ends it as white space would: the command
# runs, and the run ends with status 0; past the cap the 129th byte is the
# next one read.
text("word_eof_right_after_word", b"a x\na apple", T.push(b"x", 1) + T.push(b"apple", 1))
text("word_eof_right_after_erase_word", b"a x\nr x", T.push(b"x", 1) + T.erase(b"x", 1))
text("word_eof_right_after_128_bytes", b"i " + WORD_128, T.insert(WORD_128, 1))
text("word_eof_right_after_129_bytes", b"a " + WORD_128 + b"x", T.push(WORD_128, 1), UNKNOWN)

# ---------------------------------------------------------------------------
# text_driver: order, erase and the item commands.

text("order_insert", b"i b\ni a\ni c\np\nc\n"
     b"i ab\ni abc\np\nc\n"
     b"i apple\ni Apple\np\nc\n"
     b"i b\ni a\na z\np\ni aa\np\n",
     T.insert(b"b", 1) + T.insert(b"a", 1) + T.insert(b"c", 1) + T.items(b"c", b"b", b"a") + CLEAR
     + T.insert(b"ab", 1) + T.insert(b"abc", 1) + T.items(b"abc", b"ab") + CLEAR
     + T.insert(b"apple", 1) + T.insert(b"Apple", 1) + T.items(b"apple", b"Apple") + CLEAR
     + T.insert(b"b", 1) + T.insert(b"a", 1) + T.push(b"z", 1) + T.items(b"b", b"a", b"z")
     # aa passes b, stops at a (its prefix ranks behind it), before the push.
     + T.insert(b"aa", 1) + T.items(b"b", b"aa", b"a", b"z"))
# Words that differ only in their 128th byte are neither equal nor out of
# order: the insert goes behind, and erasing one leaves the other.
text("order_words_differ_at_byte_128",
     b"i " + WORD_128 + b"\ni " + WORD_128_LOW + b"\np\nr " + WORD_128_LOW + b"\np\n",
     T.insert(WORD_128, 1) + T.insert(WORD_128_LOW, 1) + T.items(WORD_128, WORD_128_LOW)
     + T.erase(WORD_128_LOW, 1) + T.items(WORD_128))
# Every equal text goes; a push after erasing the tail appends behind the new
# tail.
text("erase_duplicates", b"r q\na x\na y\na x\nr x\np\nr z\na w\np\ns\n",
     T.erase(b"q", 0) + T.push(b"x", 1) + T.push(b"y", 1) + T.push(b"x", 1) + T.erase(b"x", 1)
     + T.items(b"y") + T.erase(b"z", 0) + T.push(b"w", 1) + T.items(b"y", b"w") + size(2))
text("commands_pop_print_size_clear", b"i m\ni z\na a\ng\np\ns\nc\ns\np\ng\na n\np\n",
     T.insert(b"m", 1) + T.insert(b"z", 1) + T.push(b"a", 1) + T.pop(b"z") + T.items(b"m", b"a")
     + size(2) + CLEAR + size(0) + POP_NULL + T.push(b"n", 1) + T.items(b"n"))

# ---------------------------------------------------------------------------
# text_driver: allocation failure. Allocation 1 is the queue record; then,
# per command, the word buffer and, when the queue takes the item, a node.

text("alloc_no_queue", b"a x\ni y\nr x\ng\np\ns\nc\nq\n",
     T.push(b"x", 0) + T.insert(b"y", 0) + T.erase(b"x", 0) + POP_NULL + size(0) + CLEAR + EXIT,
     env="FAIL_ALLOC_AT=1")
# The buffer is allocated before anything is read, so the operand's bytes
# (" sg") are read as commands.
text("alloc_fail_word_buffer", b"a sg\na y\np\n",
     size(0) + POP_NULL + T.push(b"y", 1) + T.items(b"y"), env="FAIL_ALLOC_AT=2")
text("alloc_fail_probe_buffer", b"a x\nr s\np\n",
     T.push(b"x", 1) + size(1) + T.items(b"x"), env="FAIL_ALLOC_AT=4")
# 2 buffer of x, 3 its node fails: refused and released.
text("alloc_fail_push_node", b"a x\ni y\np\n",
     T.push(b"x", 0) + T.insert(b"y", 1) + T.items(b"y"), env="FAIL_ALLOC_AT=3")
# 2, 3 for x; 4 buffer of y, 5 its node fails.
text("alloc_fail_insert_node", b"a x\ni y\np\n",
     T.push(b"x", 1) + T.insert(b"y", 0) + T.items(b"x"), env="FAIL_ALLOC_AT=5")

# ---------------------------------------------------------------------------
# pair_driver: reading a pair.

# No white space is needed between the letter and the key, and any amount,
# line ends included, may stand there; the separator after the key may be a
# line feed.
pair("operand_layout", b"a 7 apple\na8 pear\na 9\nplum\na\n\t 10 fig\ni 3 it's\np\n",
     P.push(7, b"apple", 1) + P.push(8, b"pear", 1) + P.push(9, b"plum", 1) + P.push(10, b"fig", 1)
     + P.insert(3, b"it's", 1)
     + P.items((7, b"apple"), (8, b"pear"), (9, b"plum"), (10, b"fig"), (3, b"it's")))
pair("key_forms_printed_decimal",
     b"a -0x1F x\na 010 y\na 0x10 z\na +5 w\na 0X1f v\na -010 u\na 0 o\n",
     P.push(-31, b"x", 1) + P.push(8, b"y", 1) + P.push(16, b"z", 1) + P.push(5, b"w", 1)
     + P.push(31, b"v", 1) + P.push(-8, b"u", 1) + P.push(0, b"o", 1))
# The keys at the bounds of the signed 32-bit range, in every base.
pair("key_bounds", b"a +2147483647 a\na -2147483648 b\na 017777777777 c\na -020000000000 d\n"
     b"a 0x7fffffff e\na -0x80000000 f\na -0 g\na 00000000000000000000000017 h\n",
     P.push(2147483647, b"a", 1) + P.push(-2147483648, b"b", 1) + P.push(2147483647, b"c", 1)
     + P.push(-2147483648, b"d", 1) + P.push(2147483647, b"e", 1)
     + P.push(-2147483648, b"f", 1) + P.push(0, b"g", 1) + P.push(15, b"h", 1))
# The second space ends an empty word and is consumed; zzz is then commands.
pair("two_spaces_after_key", b"a 1 one\na 7  zzz\n", P.push(1, b"one", 1), UNKNOWN)
# The byte right after the key must be white space; x and 0x80 are consumed
# as failed separators.
pair("bad_separator_consumed", b"a 7xs\ni 8\x80s\n", size(0) + size(0))
# A letter where the key should be stays in the input: s runs as a command,
# and in the end x is an unknown command.
pair("letter_where_key_expected", b"as\ni s\nr\nsax\n", size(0) + size(0) + size(0), UNKNOWN)
# End of input at each point of a pair operand: nothing written, status 0.
pair("eof_after_letter", b"a 1 x\na", P.push(1, b"x", 1))
pair("eof_after_white_space", b"a 1 x\ni \n\t", P.push(1, b"x", 1))
pair("eof_after_key", b"a 1 x\nr 5", P.push(1, b"x", 1))
pair("eof_after_separator", b"a 1 x\na 5 ", P.push(1, b"x", 1))
# End of input right after the word ends it: the pair is made.
pair("eof_right_after_word", b"a 1 x\ni 5 word", P.push(1, b"x", 1) + P.insert(5, b"word", 1))
pair("eof_right_after_128_bytes", b"a 1 " + WORD_128, P.push(1, WORD_128, 1))
pair("eof_right_after_129_bytes", b"a 1 " + WORD_128 + b"Z", P.push(1, WORD_128, 1), UNKNOWN)
pair("word_cap_128_bytes", b"a 1 " + WORD_128 + b"\ns\n", P.push(1, WORD_128, 1) + size(1))
# The 129th byte ends the word; one that is no white space is the next byte
# read.
pair("word_cap_129th_byte_unknown", b"a 1 " + WORD_128 + b"Z\ns\n", P.push(1, WORD_128, 1),
     UNKNOWN)
pair("word_cap_129th_byte_command", b"a 1 " + WORD_128 + b"sg\n",
     P.push(1, WORD_128, 1) + size(1) + P.pop(1, WORD_128))
pair("word_cap_129th_byte_high", b"a 1 " + WORD_128 + b"\x80\n", P.push(1, WORD_128, 1),
     NON_ALPHA)
# 0x80 right after the separator: empty word, no pair, and the 0x80 is the
# next byte read. C3 ends caf and is the next byte read.
pair("word_high_byte_after_separator", b"a 1 x\na 2 \x80s\n", P.push(1, b"x", 1), NON_ALPHA)
pair("word_utf8_cafe", b"a 1 caf\xc3\xa9\n", P.push(1, b"caf", 1), NON_ALPHA)
pair("word_nul_byte", b"a 1 ab\x00cd\na 2 \x00zz\np\nr 1 ab\np\n",
     P.push(1, b"ab", 1) + P.push(2, b"", 1) + P.items((1, b"ab"), (2, b""))
     + P.erase(1, b"ab", 1) + P.items((2, b"")))

# ---------------------------------------------------------------------------
# pair_driver: order, erase and the item commands.

pair("order_insert", b"i 1 x\ni 3 x\ni 2 x\np\nc\n"
     b"i 5 b\ni 5 a\ni 5 c\np\nc\n"
     b"i 1 z\ni 2 a\ni -1 zz\np\n",
     P.insert(1, b"x", 1) + P.insert(3, b"x", 1) + P.insert(2, b"x", 1)
     + P.items((3, b"x"), (2, b"x"), (1, b"x")) + CLEAR
     + P.insert(5, b"b", 1) + P.insert(5, b"a", 1) + P.insert(5, b"c", 1)
     + P.items((5, b"c"), (5, b"b"), (5, b"a")) + CLEAR
     + P.insert(1, b"z", 1) + P.insert(2, b"a", 1) + P.insert(-1, b"zz", 1)
     + P.items((2, b"a"), (1, b"z"), (-1, b"zz")))
# A comparison by subtraction would overflow with these keys, in either order.
pair("order_extreme_keys",
     b"i -2147483648 lo\ni 2147483647 hi\np\nc\ni 2147483647 hi\ni -2147483648 lo\np\n",
     P.insert(-2147483648, b"lo", 1) + P.insert(2147483647, b"hi", 1)
     + P.items((2147483647, b"hi"), (-2147483648, b"lo")) + CLEAR
     + P.insert(2147483647, b"hi", 1) + P.insert(-2147483648, b"lo", 1)
     + P.items((2147483647, b"hi"), (-2147483648, b"lo")))
# Equal keys, and texts that differ only in their 128th byte.
pair("order_texts_differ_at_byte_128",
     b"i 5 " + WORD_128 + b"\ni 5 " + WORD_128_LOW + b"\np\nr 5 " + WORD_128_LOW + b"\np\n",
     P.insert(5, WORD_128, 1) + P.insert(5, WORD_128_LOW, 1)
     + P.items((5, WORD_128), (5, WORD_128_LOW)) + P.erase(5, WORD_128_LOW, 1)
     + P.items((5, WORD_128)))
# Both key and text must match.
pair("erase_duplicates", b"r 5 a\na 5 a\na 5 a\na 5 b\nr 5 a\np\nr 5 z\nr 6 b\np\n",
     P.erase(5, b"a", 0) + P.push(5, b"a", 1) + P.push(5, b"a", 1) + P.push(5, b"b", 1)
     + P.erase(5, b"a", 1) + P.items((5, b"b")) + P.erase(5, b"z", 0) + P.erase(6, b"b", 0)
     + P.items((5, b"b")))
pair("commands_pop_print_size_clear",
     b"p\ng\ni 1 one\ni 2 two\na 0 tail\ns\np\ng\ng\np\nc\ns\ng\na 9 nine\np\nq\n",
     POP_NULL + P.insert(1, b"one", 1) + P.insert(2, b"two", 1) + P.push(0, b"tail", 1) + size(3)
     + P.items((2, b"two"), (1, b"one"), (0, b"tail")) + P.pop(2, b"two") + P.pop(1, b"one")
     + P.items((0, b"tail")) + CLEAR + size(0) + POP_NULL + P.push(9, b"nine", 1)
     + P.items((9, b"nine")) + EXIT)

# ---------------------------------------------------------------------------
# pair_driver: allocation failure. Allocation 1 is the queue record; then,
# per command, the text buffer, the record (after key and word are read) and,
# when the queue takes the pair, a node.

pair("alloc_no_queue", b"a 1 x\ni 2 y\nr 1 x\ng\np\ns\nc\n",
     P.push(1, b"x", 0) + P.insert(2, b"y", 0) + P.erase(1, b"x", 0) + POP_NULL + size(0) + CLEAR,
     env="FAIL_ALLOC_AT=1")
# 2, 3, 4 for (1, x); 5, the buffer of the second a, fails before anything is
# read, so its key's first byte, 2, is read as a command.
pair("alloc_fail_text_buffer", b"a 1 x\na 2 y\n", P.push(1, b"x", 1), NON_ALPHA,
     env="FAIL_ALLOC_AT=5")
# The record fails after key and word were consumed: x is not read as a
# command, s is.
pair("alloc_fail_record", b"a 1 x\ns\na 2 y\np\n",
     size(0) + P.push(2, b"y", 1) + P.items((2, b"y")), env="FAIL_ALLOC_AT=3")
pair("alloc_fail_node", b"a 1 x\ni 2 y\np\n",
     P.push(1, b"x", 0) + P.insert(2, b"y", 1) + P.items((2, b"y")), env="FAIL_ALLOC_AT=4")

# ---------------------------------------------------------------------------
# boxed_int_driver and int_driver.


def shared_int_cases(program, empty_pop):
    """Scripts whose transcripts are the same in both programs, but for the
    line of a pop from an empty queue."""
    # Every command once; q ends the run with an item still queued, and
    # nothing after it is read, not even bytes that would be errors.
    case(program, "commands", b"a 5\ni 9\ns\np\ng\ns\nc\ns\na 3\np\nq\nz 08\n",
         I.push(5, 1) + I.insert(9, 1) + size(2) + I.items(9, 5) + I.pop(9) + size(1)
         + CLEAR + size(0) + I.push(3, 1) + I.items(3) + EXIT)
    case(program, "empty_queue", b"g p s r 7 c s c",
         empty_pop + size(0) + I.erase(7, 0) + CLEAR + size(0) + CLEAR)
    # Pops in arrival order, then the empty line; the queue is reusable.
    case(program, "pop_lines", b"a 5 a 1 a 9 g g g g s a 4 g",
         I.push(5, 1) + I.push(1, 1) + I.push(9, 1) + I.pop(5) + I.pop(1) + I.pop(9) + empty_pop
         + size(0) + I.push(4, 1) + I.pop(4))
    # A stored 0 pops as a value like any other, at the head and behind it.
    case(program, "pop_zero", b"a 0 a 3 a 0 g g g g s",
         I.push(0, 1) + I.push(3, 1) + I.push(0, 1) + I.pop(0) + I.pop(3) + I.pop(0) + empty_pop
         + size(0))
    # Insertion stops at the first value not greater than the new one,
    # whatever follows it: ties go in front (new 2 before old 2), a value
    # below all others is appended, and a push then appends after it.
    case(program, "insert_walk", b"a 2 a 8 a 5 i 4 i 1 a 0 i 2 p",
         I.push(2, 1) + I.push(8, 1) + I.push(5, 1) + I.insert(4, 1) + I.insert(1, 1)
         + I.push(0, 1) + I.insert(2, 1) + I.items(4, 2, 2, 8, 5, 1, 0))
    # Duplicates at the head, inside and at the tail all go; the tail then
    # is the 3, so the push lands after it.
    case(program, "erase_duplicates", b"a 7 a 7 a 3 a 7 r 7 s a 5 p r 4 s",
         I.push(7, 1) + I.push(7, 1) + I.push(3, 1) + I.push(7, 1) + I.erase(7, 1) + size(1)
         + I.push(5, 1) + I.items(3, 5) + I.erase(4, 0) + size(2))
    # Erasing the tail moves it back; erasing everything leaves a queue
    # that a push fills again from scratch.
    case(program, "erase_tail_then_push", b"a 1 a 2 a 3 r 3 a 4 p r 1 r 4 r 2 s a 9 p",
         I.push(1, 1) + I.push(2, 1) + I.push(3, 1) + I.erase(3, 1) + I.push(4, 1)
         + I.items(1, 2, 4) + I.erase(1, 1) + I.erase(4, 1) + I.erase(2, 1) + size(0)
         + I.push(9, 1) + I.items(9))
    # 08: "%i" reads the 0 as octal and leaves the 8, a non-letter.
    case(program, "octal_08", b"a 7\na 08\ns\n", I.push(7, 1) + I.push(0, 1), NON_ALPHA)
    # 12x: the x after the number is the next command letter.
    case(program, "trailing_x", b"a 3\na12x\ns\n", I.push(3, 1) + I.push(12, 1), UNKNOWN)
    # "%i" takes 0x as a 0 whose hex digits are missing: the x is consumed
    # and the byte after it is the next one the loop reads.
    case(program, "lone_0x", b"a 2\na0xg\na 0X s\na 0x",
         I.push(2, 1) + I.push(0, 1) + I.pop(2) + I.push(0, 1) + size(2) + I.push(0, 1))
    case(program, "lone_0x_then_unknown", b"a 1\na0xz\ns\n", I.push(1, 1) + I.push(0, 1), UNKNOWN)
    # A letter where the operand should be.
    case(program, "push_letter_operand", b"a 4\na q\ns\n", I.push(4, 1), NOT_PARSED)
    case(program, "insert_letter_operand", b"a 4\ni\nx\n", I.push(4, 1), NOT_PARSED)
    case(program, "erase_letter_operand", b"a 4\nr g\n", I.push(4, 1), NOT_PARSED)
    # A sign with no digit after it converts nothing.
    case(program, "sign_without_digits", b"a 4\na - 5\n", I.push(4, 1), NOT_PARSED)
    # End of input inside an operand is an error, not a normal end.
    case(program, "eof_after_push", b"a 4\na", I.push(4, 1), NOT_PARSED)
    case(program, "eof_after_insert_space", b"a 4\ni ", I.push(4, 1), NOT_PARSED)
    case(program, "eof_after_erase_newline", b"a 4\nr\t\n", I.push(4, 1), NOT_PARSED)


# Operand forms: 31, 31, 8, -8 (refused by int_driver), 7, 0, 5 from the next
# line, 5 and 6 with no white space, 9 after every kind of white space, and 12
# from 0xc, whose c is a hex digit rather than the clear command.
OPERAND_SCRIPT = (b"a 0x1f\na0X1F\na 010\na -010\na +7\na -0\na\n5\na5a6\n"
                  b"a \t\v\f\r\n 9\na0xc\n")


def operand_syntax(negative_result):
    return (I.push(31, 1) + I.push(31, 1) + I.push(8, 1) + I.push(-8, negative_result)
            + I.push(7, 1) + I.push(0, 1) + I.push(5, 1) + I.push(5, 1) + I.push(6, 1)
            + I.push(9, 1) + I.push(12, 1))


# The values at the bounds of the signed 32-bit range, in every base, and
# the spellings of 0, 15 and -1 with many leading zeros.
BOUNDS_SCRIPT = (b"a +2147483647\na -2147483648\na 017777777777\na -020000000000\n"
                 b"a 0x7fffffff\na -0x80000000\na -0\na 000000000000000000000000000017\n"
                 b"a -0x0000000000000000000000001\ns\n")


def bounds(negative_result, count):
    return (I.push(2147483647, 1) + I.push(-2147483648, negative_result) + I.push(2147483647, 1)
            + I.push(-2147483648, negative_result) + I.push(2147483647, 1)
            + I.push(-2147483648, negative_result) + I.push(0, 1) + I.push(15, 1)
            + I.push(-1, negative_result) + size(count))


# Values beyond the range, each of which ends the run with status 103 and
# no trace line, all its digits consumed: the first value past each bound
# in every base, past 2^32, 2^63 and 2^64, sixteen digits (which the
# programs read in place), and a 0x... that once stored as -1.
OUT_OF_RANGE = [
    ("2_pow_31", b"2147483648"), ("below_int32_min", b"-2147483649"),
    ("hex_2_pow_31", b"0x80000000"), ("hex_below_int32_min", b"-0x80000001"),
    ("octal_2_pow_31", b"020000000000"), ("octal_below_int32_min", b"-020000000001"),
    ("hex_ffffffff", b"0xFFFFFFFF"), ("eleven_digits", b"99999999999"),
    ("2_pow_32_plus_7", b"4294967303"), ("octal_2_pow_32_plus_3", b"040000000003"),
    ("sixteen_digits", b"1234567890123456"), ("2_pow_63", b"9223372036854775808"),
    ("2_pow_64_plus_5", b"18446744073709551621"),
    ("far_below", b"-99999999999999999999999999999999"),
    ("hex_beyond_64_bits", b"0xfffffffffffffffffffff"),
]

# Out of range in the three programs that read integers, the pair's key
# included, through a, i and r in turn: the run ends with status 103 and
# nothing of that command is written; a pair's word is not read.
for number, (label, value) in enumerate(OUT_OF_RANGE):
    letter = b"air"[number % 3:number % 3 + 1]
    name = "out_of_range_" + label
    boxed(name, b"a 5\n" + letter + b" " + value + b"\ns\n", I.push(5, 1), NOT_PARSED)
    integer(name, b"a 5\n" + letter + b" " + value + b"\ns\n", I.push(5, 1), NOT_PARSED)
    pair(name, b"a 5 x\n" + letter + b" " + value + b" y\ns\n", P.push(5, b"x", 1), NOT_PARSED)

shared_int_cases("boxed_int_driver", POP_NULL)
boxed("operand_syntax", OPERAND_SCRIPT, operand_syntax(1))
boxed("bounds", BOUNDS_SCRIPT, bounds(1, 9))
# The extremes in both orders: a subtracting comparison would overflow
# and put -2^31 first.
boxed("insert_order",
      b"i 1 i 3 i 2 p c i -2147483648 i 2147483647 p c i 2147483647 i -2147483648 p",
      I.insert(1, 1) + I.insert(3, 1) + I.insert(2, 1) + I.items(3, 2, 1) + CLEAR
      + I.insert(-2147483648, 1) + I.insert(2147483647, 1) + I.items(2147483647, -2147483648)
      + CLEAR + I.insert(2147483647, 1) + I.insert(-2147483648, 1)
      + I.items(2147483647, -2147483648))
# The probe is the operand's value, whatever its spelling.
boxed("erase_operand_value", b"a 16\na 3\nr 0x10\ns\np\na -1\nr -01\np\nr -0\n",
      I.push(16, 1) + I.push(3, 1) + I.erase(16, 1) + size(1) + I.items(3) + I.push(-1, 1)
      + I.erase(-1, 1) + I.items(3) + I.erase(0, 0))
# Allocation 1 is the queue record: the run goes on with no queue, and
# ends as the script says.
boxed("no_queue", b"a 5\ni 6\nr 5\ng\np\ns\nc\ns\na",
      I.push(5, 0) + I.insert(6, 0) + I.erase(5, 0) + POP_NULL + size(0) + CLEAR + size(0),
      NOT_PARSED, "FAIL_ALLOC_AT=1")
# Allocations: 1 record, then cell and node per accepted operand. The cell
# of "a 2" (4th) fails: the command vanishes, its operand consumed.
boxed("cell_alloc_fails", b"a 1\na 2\na 3\np\n",
      I.push(1, 1) + I.push(3, 1) + I.items(1, 3), env="FAIL_ALLOC_AT=4")
# The node of the first push (3rd) fails: result 0, the cell is released.
boxed("push_node_alloc_fails", b"a 1\na 2\np\n",
      I.push(1, 0) + I.push(2, 1) + I.items(2), env="FAIL_ALLOC_AT=3")
# The node of "i 2" (5th) fails while the queue is not empty.
boxed("insert_node_alloc_fails", b"a 1\ni 2\ni 3\np\n",
      I.push(1, 1) + I.insert(2, 0) + I.insert(3, 1) + I.items(3, 1), env="FAIL_ALLOC_AT=5")

shared_int_cases("int_driver", POP_EMPTY)
integer("operand_syntax", OPERAND_SCRIPT, operand_syntax(0))
integer("bounds", BOUNDS_SCRIPT, bounds(0, 5))
integer("insert_order", b"i 1 i 3 i 2 p c i 0 i 2147483647 i 2147483646 p",
        I.insert(1, 1) + I.insert(3, 1) + I.insert(2, 1) + I.items(3, 2, 1) + CLEAR
        + I.insert(0, 1) + I.insert(2147483647, 1) + I.insert(2147483646, 1)
        + I.items(2147483647, 2147483646, 0))
# Negative values are refused, on an empty queue and a non-empty one.
integer("negatives_refused", b"a -5\ni -3\ns\na 2\ni -3\nr -5\ns\np\n",
        I.push(-5, 0) + I.insert(-3, 0) + size(0) + I.push(2, 1) + I.insert(-3, 0) + I.erase(-5, 0)
        + size(1) + I.items(2))
# Only nodes are allocated, and none for a refused negative: "a 1" is
# allocation 1 and "a 2" allocation 2, which fails.
integer("push_alloc_fails", b"a -1\na 1\na 2\ni -3\na 3\ns\np\n",
        I.push(-1, 0) + I.push(1, 1) + I.push(2, 0) + I.insert(-3, 0) + I.push(3, 1) + size(2)
        + I.items(1, 3), env="FAIL_ALLOC_AT=2")
integer("insert_alloc_fails", b"i 1\ni 2\ni 3\ns\np\n",
        I.insert(1, 1) + I.insert(2, 0) + I.insert(3, 1) + size(2) + I.items(3, 1),
        env="FAIL_ALLOC_AT=2")

# ---------------------------------------------------------------------------
# The reliability scripts: every allocation of each is failed in turn, and
# each runs on odd standard streams. One command per line, operands on the
# same line; any change to a script moves the allocations the sweep maps.

reliability("text_driver", "command_words", b"a sp\ni ps\na gs\ni ss\np\nr gs\ng\ns\n",
            T.push(b"sp", 1) + T.insert(b"ps", 1) + T.push(b"gs", 1) + T.insert(b"ss", 1)
            + T.items(b"ss", b"sp", b"ps", b"gs") + T.erase(b"gs", 1) + T.pop(b"ss") + size(2))
reliability("text_driver", "mixed",
            b"i pear\ni apple\na fig\ni plum\np\nr apple\nr grape\ng\ns\na kiwi\nc\ng\n"
            b"a lime\np\n",
            T.insert(b"pear", 1) + T.insert(b"apple", 1) + T.push(b"fig", 1) + T.insert(b"plum", 1)
            + T.items(b"plum", b"pear", b"apple", b"fig") + T.erase(b"apple", 1)
            + T.erase(b"grape", 0) + T.pop(b"plum") + size(2) + T.push(b"kiwi", 1) + CLEAR
            + POP_NULL + T.push(b"lime", 1) + T.items(b"lime"))
reliability("text_driver", "non_alpha_end",
            b"a one\na two\ni zero\ng\nr two\na three\np\ns\n7\na never\n",
            T.push(b"one", 1) + T.push(b"two", 1) + T.insert(b"zero", 1) + T.pop(b"zero")
            + T.erase(b"two", 1) + T.push(b"three", 1) + T.items(b"one", b"three") + size(2),
            NON_ALPHA)
reliability("text_driver", "quit", b"a sea\na sea\ni sea\na ant\nr sea\ni ant\ns\nq\na never\nx\n",
            T.push(b"sea", 1) + T.push(b"sea", 1) + T.insert(b"sea", 1) + T.push(b"ant", 1)
            + T.erase(b"sea", 1) + T.insert(b"ant", 1) + size(2) + EXIT)

reliability("pair_driver", "mixed",
            b"i 5 pear\ni 2 apple\na 9 fig\ni 7 plum\np\nr 2 apple\nr 4 none\ng\ns\nc\ng\n"
            b"a 3 lime\np\n",
            P.insert(5, b"pear", 1) + P.insert(2, b"apple", 1) + P.push(9, b"fig", 1)
            + P.insert(7, b"plum", 1)
            + P.items((7, b"plum"), (5, b"pear"), (2, b"apple"), (9, b"fig"))
            + P.erase(2, b"apple", 1) + P.erase(4, b"none", 0) + P.pop(7, b"plum") + size(2)
            + CLEAR + POP_NULL + P.push(3, b"lime", 1) + P.items((3, b"lime")))
reliability("pair_driver", "quit", b"i 3 c\ni 3 b\ni 3 d\ng\ns\nq\na 1 x\n",
            P.insert(3, b"c", 1) + P.insert(3, b"b", 1) + P.insert(3, b"d", 1) + P.pop(3, b"d")
            + size(2) + EXIT)
reliability("pair_driver", "unknown_end",
            b"a 1 one\na -2 two\ni 0x10 six\ng\ni 1 one\nr 1 one\np\ns\nz\na 4 never\n",
            P.push(1, b"one", 1) + P.push(-2, b"two", 1) + P.insert(16, b"six", 1)
            + P.pop(16, b"six") + P.insert(1, b"one", 1) + P.erase(1, b"one", 1)
            + P.items((-2, b"two")) + size(1),
            UNKNOWN)

reliability("boxed_int_driver", "mixed", b"i 5\ni 2\na 9\ni 7\np\nr 2\nr 4\ng\ns\nc\ng\na -3\np\n",
            I.insert(5, 1) + I.insert(2, 1) + I.push(9, 1) + I.insert(7, 1) + I.items(7, 5, 2, 9)
            + I.erase(2, 1) + I.erase(4, 0) + I.pop(7) + size(2) + CLEAR + POP_NULL
            + I.push(-3, 1) + I.items(-3))
# int_driver refuses the negatives, and pops its empty line.
reliability("int_driver", "mixed",
            b"i 5\ni 2\na 9\ni 7\na -1\np\nr 2\nr 4\ng\ns\nc\ng\ni -3\na 0\np\n",
            I.insert(5, 1) + I.insert(2, 1) + I.push(9, 1) + I.insert(7, 1) + I.push(-1, 0)
            + I.items(7, 5, 2, 9) + I.erase(2, 1) + I.erase(4, 0) + I.pop(7) + size(2) + CLEAR
            + POP_EMPTY + I.insert(-3, 0) + I.push(0, 1) + I.items(0))
# The operand that cannot be read: a letter in boxed_int_driver, the end of
# input in int_driver.
for program, unread in [("boxed_int_driver", b"a x\ns\n"), ("int_driver", b"r\n")]:
    reliability(program, "not_parsed_end", b"a 4\na 4\na 6\nr 4\ni 8\np\n" + unread,
                I.push(4, 1) + I.push(4, 1) + I.push(6, 1) + I.erase(4, 1) + I.insert(8, 1)
                + I.items(8, 6),
                NOT_PARSED)
    reliability(program, "quit", b"a 1\ni 3\ng\nq\na 2\n",
                I.push(1, 1) + I.insert(3, 1) + I.pop(3) + EXIT)


# ---------------------------------------------------------------------------
# Long scripts, in every program, whose transcripts cross many output buffer
# boundaries (tens of 4 KiB blocks, lines of many lengths) before the script
# error that ends them. reliability/stream_setups.sh runs them with both
# streams on one pipe, one file and one terminal, and line-buffered and
# unbuffered, where the message must land at the same place among the lines.
# The script error comes after the 3,000 random commands; each case has a
# seed of its own.

for number, (program, kind) in enumerate([("text_driver", "text"), ("pair_driver", "pair"),
                                          ("boxed_int_driver", "int"), ("int_driver", "int")]):
    endings = [("long_then_unknown_command", 11, b"z\n", UNKNOWN),
               ("long_then_non_alpha", 21, b"#\n", NON_ALPHA)]
    if kind == "int":
        endings.append(("long_then_not_parsed", 31, b"a x\n", NOT_PARSED))
    for name, first_seed, ending, status in endings:
        script, out = long_script(program, kind, first_seed + number)
        case(program, name, script + ending, out, status)
