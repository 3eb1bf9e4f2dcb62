// A read-only stream over a fuzz input, as the programs read standard input.
#ifndef FUZZ_INPUT_STREAM_H
#define FUZZ_INPUT_STREAM_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// A stream that yields exactly the `size` bytes and then end of input;
// aborts when none can be opened. The caller closes it.
std::FILE* input_stream_open(const std::uint8_t* data, std::size_t size);

#endif
