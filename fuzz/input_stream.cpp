#include "fuzz/input_stream.h"

#include "fuzz/fuzz_check.h"

std::FILE* input_stream_open(const std::uint8_t* data, std::size_t size) {
    // fmemopen of zero bytes is refused by some C libraries, so an empty
    // input is a one-byte stream whose byte is read off at once.
    static char spare = '\0';
    if (size == 0) {
        std::FILE* in = fmemopen(&spare, 1, "r");
        fuzz_expect(in != nullptr && std::fgetc(in) == '\0' && std::fgetc(in) == EOF,
                    "cannot open an empty input");
        return in;
    }
    // Read-only mode never writes through the pointer.
    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "r");
    fuzz_expect(in != nullptr, "fmemopen failed");
    return in;
}
