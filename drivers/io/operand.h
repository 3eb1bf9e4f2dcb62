// Operand readers shared by the programs. They read from the same stream as
// the command loop, so the first byte a reader leaves unread is the next byte
// the loop sees.
#ifndef DRIVERS_IO_OPERAND_H
#define DRIVERS_IO_OPERAND_H

#include <cstdint>
#include <cstdio>

// The word-reading rule. Reads one separator byte, which must be white
// space, then stores bytes into `buffer` (TEXT_BUFFER_SIZE bytes, word.h)
// until a white-space byte, a byte of 0x80 or above, or a byte arriving when
// TEXT_CAPACITY are stored ends the word; that byte is consumed and not
// stored. Every byte read stays consumed. True with a word of at least one
// byte laid out as word.h says (its NUL, then zeros to the end of the NUL's
// block); false for a bad separator, an empty word, or end of input or a
// failed read before the word was ended (the word is then lost). No byte is
// read after a failed read.
bool operand_read_word(std::FILE* in, char* buffer);

// An integer exactly as fscanf(in, "%i", ...) reads it with glibc, without
// calling it: white space skipped, optional sign, decimal, 0x/0X
// hexadecimal or 0 octal ("0x" with no hexadecimal digit after it reads as
// 0, the x consumed); a value beyond the range of a 64-bit long saturates
// at LONG_MIN or LONG_MAX and is then narrowed to 32 bits. The byte that ends
// the number stays unread (given back, stream_access.h). False when no number
// was converted (end of input included; a sign without digits stays
// consumed), and when a read failed, even after digits: a number cut short
// by a read error is not taken, and no byte is read after the failure (the
// stream's error indicator tells this case apart). *value is unchanged when
// false.
bool operand_read_int(std::FILE* in, std::int32_t* value);

#endif
