// The word: what operand_read_word stores and trace_put_quoted quotes, and
// what a text item and a pair's text hold.
//
// A word is 1 to TEXT_CAPACITY bytes and its NUL, in a buffer of
// TEXT_BUFFER_SIZE bytes whatever the word's length: the word reader stores
// whole chunks of input, and the quoting loads sixteen bytes, then eight at
// a time, without first looking for the NUL, so both may touch any byte of
// the buffer up to its end.
//
// After the NUL the buffer holds zeros to the end of the NUL's sixteen-byte
// block (blocks start at bytes 0, 16, 32, ...; the last ends with the
// buffer). Every load that the quoting makes lies in one block, from the
// first block up to the NUL's, so it reads only bytes that were written:
// its result rests on the first NUL alone, but a byte that nobody wrote has
// no value that the language promises, nor one that a memory checker
// accepts in the arithmetic of a scan. The bytes of later blocks are never
// read and may hold anything.
#ifndef DRIVERS_IO_WORD_H
#define DRIVERS_IO_WORD_H

#include <cstddef>

// A word's most bytes, without its NUL.
constexpr int TEXT_CAPACITY = 128;

// The size of every word's buffer: the most bytes and the NUL.
constexpr std::size_t TEXT_BUFFER_SIZE = TEXT_CAPACITY + 1;

// The blocks that the zeros after the NUL fill up.
constexpr std::size_t TEXT_ZERO_BLOCK = 16;

// The end of the zeros after a NUL at byte `length`: the end of its block.
constexpr std::size_t text_zeros_end(std::size_t length) {
    const std::size_t block_end = (length / TEXT_ZERO_BLOCK + 1) * TEXT_ZERO_BLOCK;
    return block_end < TEXT_BUFFER_SIZE ? block_end : TEXT_BUFFER_SIZE;
}

static_assert(text_zeros_end(0) == 16 && text_zeros_end(15) == 16 && text_zeros_end(16) == 32,
              "a NUL's block is the one that holds it");
static_assert(text_zeros_end(TEXT_CAPACITY) == TEXT_BUFFER_SIZE,
              "the last block ends with the buffer");

#endif
