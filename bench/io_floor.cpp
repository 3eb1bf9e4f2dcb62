// io_floor: the cheapest program that reads a script and writes a
// transcript of a given size, the floor that the programs are measured
// against.
//
//   io_floor OUTPUT_BYTES < script > transcript
//
// It reads standard input to its end one byte at a time with getc_unlocked,
// the same buffered stream and the same read as the programs, and then
// writes OUTPUT_BYTES bytes (the size of a real run's output) through
// standard output in chunks. Everything the programs do beyond that, the
// parsing, the queue and the formatting of trace lines, is what a ratio to
// this floor measures.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr std::size_t kChunk = 4096;

}  // namespace

int main(int argc, char** argv) {
    char* end = nullptr;
    if (argc != 2 || argv[1][0] < '0' || argv[1][0] > '9') {
        (void)std::fputs("usage: io_floor OUTPUT_BYTES < script > transcript\n", stderr);
        return 2;
    }
    unsigned long long remaining = std::strtoull(argv[1], &end, 10);
    if (*end != '\0') {
        (void)std::fputs("usage: io_floor OUTPUT_BYTES < script > transcript\n", stderr);
        return 2;
    }
    // Counting line feeds keeps the loop from being anything but a read of
    // every byte, and gives the chunk something script-dependent to hold.
    std::uint64_t lines = 0;
    for (int byte = getc_unlocked(stdin); byte != EOF; byte = getc_unlocked(stdin)) {
        lines += byte == '\n' ? 1U : 0U;
    }
    char chunk[kChunk];
    std::memset(chunk, 'Q', sizeof chunk);
    chunk[0] = static_cast<char>('0' + lines % 10);
    while (remaining > 0) {
        const std::size_t length = remaining < kChunk ? static_cast<std::size_t>(remaining)
                                                      : kChunk;
        if (fwrite_unlocked(chunk, 1, length, stdout) != length) {
            return 1;
        }
        remaining -= length;
    }
    return 0;
}
