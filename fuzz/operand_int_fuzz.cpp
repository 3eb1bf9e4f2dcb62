// The fuzz input is any bytes, read as a run of integer operands twice:
// once by fscanf(in, "%li", ...) into a long, whose syntax is that of "%i"
// and whose range reaches far beyond the signed 32-bit one, which is then
// checked apart, and once by operand_read_int, each on its own fmemopen
// stream of the same bytes. Read after read, both must find a value, none
// or one out of range alike, the same value, and leave the same bytes
// unread; the first read that finds no number ends the comparison with the
// rest of the bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drivers/io/operand.h"
#include "fuzz/fuzz_check.h"

namespace {

// A stream of the bytes, read only.
std::FILE* open_bytes(std::vector<char>* bytes) {
    std::FILE* stream = fmemopen(bytes->data(), bytes->size(), "r");
    fuzz_expect(stream != nullptr, "fmemopen failed");
    return stream;
}

OperandInt library_read_int(std::FILE* in, std::int32_t* value) {
    long converted = 0;
    if (std::fscanf(in, "%li", &converted) != 1) {
        return OPERAND_INT_NONE;
    }
    if (converted < INT32_MIN || converted > INT32_MAX) {
        return OPERAND_INT_OUT_OF_RANGE;
    }
    *value = static_cast<std::int32_t>(converted);
    return OPERAND_INT_READ;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // fmemopen wants at least one byte; an empty input reads as end of input.
    if (size == 0) {
        return 0;
    }
    std::vector<char> library_bytes(data, data + size);
    std::vector<char> reader_bytes(library_bytes);
    std::FILE* library = open_bytes(&library_bytes);
    std::FILE* reader = open_bytes(&reader_bytes);
    for (int read = 0;; ++read) {
        std::int32_t expected = 0;
        std::int32_t actual = 0;
        const OperandInt library_result = library_read_int(library, &expected);
        const OperandInt reader_result = operand_read_int(reader, &actual);
        fuzz_expect(library_result == reader_result,
                    "read %d: fscanf's result %d, the reader's %d (0 a value, 1 none, 2 out of "
                    "range)",
                    read, static_cast<int>(library_result), static_cast<int>(reader_result));
        fuzz_expect(expected == actual, "read %d: fscanf gave %d, the reader %d", read,
                    static_cast<int>(expected), static_cast<int>(actual));
        const long library_at = std::ftell(library);
        const long reader_at = std::ftell(reader);
        fuzz_expect(library_at == reader_at,
                    "read %d: fscanf stopped at byte %ld, the reader at %ld", read, library_at,
                    reader_at);
        if (library_result == OPERAND_INT_NONE) {
            break;
        }
    }
    // The rest, byte by byte: what both left unread.
    for (int library_byte = std::getc(library), reader_byte = std::getc(reader);;
         library_byte = std::getc(library), reader_byte = std::getc(reader)) {
        fuzz_expect(library_byte == reader_byte, "the bytes left unread differ");
        if (library_byte == EOF) {
            break;
        }
    }
    (void)std::fclose(library);  // read only: nothing to lose
    (void)std::fclose(reader);
    return 0;
}
