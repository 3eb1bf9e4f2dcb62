// Operand readers shared by the programs. They read from the same stream as
// the command loop, so the first byte a reader leaves unread is the next byte
// the loop sees.
#ifndef DRIVERS_IO_OPERAND_H
#define DRIVERS_IO_OPERAND_H

#include <cstdint>
#include <cstdio>

// Both readers read nothing from a stream that is already in error, not
// even the bytes its buffer still holds, and leave it as it is; no byte is
// read after a failed read either (the stream's error indicator tells that
// case apart from the others).

// The word-reading rule. Reads one separator byte, which must be white
// space (a byte that is not stays consumed), then stores bytes into
// `buffer` (TEXT_BUFFER_SIZE bytes, word.h) up to the first byte that is no
// word byte (white space, a byte of 0x80 or above, end of input), and at
// most TEXT_CAPACITY of them. A white-space byte that ends the word is
// consumed; any other byte stays unread, the next one the caller reads.
// True with a word of at least one byte laid out as word.h says (its NUL,
// then zeros to the end of the NUL's block), also when the input ends right
// after it; false for a bad separator, an empty word, a stream in error and
// a read that failed.
bool operand_read_word(std::FILE* in, char* buffer);

// What operand_read_int found.
enum OperandInt {
    OPERAND_INT_READ,          // a number that an int32_t holds, in *value
    OPERAND_INT_NONE,          // no number, or a read that failed
    OPERAND_INT_OUT_OF_RANGE,  // a number below INT32_MIN or above INT32_MAX
};

// An integer in the syntax of fscanf(in, "%i", ...) with glibc, without
// calling it, and the bytes that it consumes: white space skipped, optional
// sign, decimal, 0x/0X hexadecimal or 0 octal ("0x" with no hexadecimal
// digit after it reads as 0, the x consumed), every digit taken. The byte
// that ends the number stays unread (given back, stream_access.h). A value
// that an int32_t cannot hold, however many digits it has, is
// OPERAND_INT_OUT_OF_RANGE with all its digits consumed. OPERAND_INT_NONE
// when no number was converted (end of input included; a sign without
// digits stays consumed), and when a read failed, even after digits: a
// number cut short by a read error is not taken. *value is unchanged unless
// OPERAND_INT_READ.
OperandInt operand_read_int(std::FILE* in, std::int32_t* value);

// The same readers for a caller that never hands them a stream in error,
// without the look at its indicator on every operand. The programs are such
// callers: the command loop reads nothing after a failed read, and a reader
// that meets one stops there, so a command's reader always starts on a
// stream that has not failed.
bool operand_read_word_on_sound_stream(std::FILE* in, char* buffer);
OperandInt operand_read_int_on_sound_stream(std::FILE* in, std::int32_t* value);

#endif
