#include "drivers/operand.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "drivers/char_class.h"
#include "drivers/chunk_scan.h"
#include "drivers/stream_access.h"
#include "drivers/text_item.h"

namespace {

constexpr bool ends_word(int byte) {
    return !char_is_word_byte(byte);
}

// The common word whole in the stream's buffer: a white-space separator,
// then 1 to 15 word bytes and the byte that ends them, with sixteen bytes
// after the separator to look at. Stores it, NUL and zeros to the end of
// the sixteen bytes included, and consumes it with its end; false, with
// nothing consumed, for every other case, which the byte-wise reader below
// then takes from the start.
bool read_buffered_word(std::FILE* in, char* buffer) {
#if CHUNK_SCAN
    const char* bytes = nullptr;
    if (stream_buffered(in, &bytes) < 1 + kChunkScanBytes ||
        !char_is_space(static_cast<unsigned char>(bytes[0]))) {
        return false;
    }
    const std::size_t length = chunk_scan_word_end(bytes + 1);
    if (length == 0 || length == kChunkScanBytes) {
        return false;  // an empty word, or one of sixteen bytes or more
    }
    chunk_copy(buffer, bytes + 1, length);
    stream_consume(in, 1 + length + 1);
    return true;
#else
    static_cast<void>(in);
    static_cast<void>(buffer);
    return false;
#endif
}

// Every word byte by byte, read in as needed: the whole rule. Kept out of
// line, so that the common case above pays nothing for it.
[[gnu::noinline]] bool read_word_bytewise(std::FILE* in, char* buffer) {
    int byte = getc_unlocked(in);
    if (byte == EOF || !char_is_space(byte)) {
        return false;
    }
    constexpr auto kCapacity = static_cast<std::size_t>(TEXT_CAPACITY);
    std::size_t stored = 0;
    for (;;) {
        // What the stream's buffer holds of the word, at once; then the
        // byte after it, one at a time, which may have to be read in.
        const char* bytes = nullptr;
        const std::size_t room = std::min(stream_buffered(in, &bytes), kCapacity - stored);
        std::size_t taken = 0;
        // Eight bytes at a time while the room holds them; a chunk is stored
        // whole, and what it stores past the word's end lies within the
        // eight bytes that the padding below zero-fills.
        while (CHUNK_SCAN_WORDS && taken + sizeof(std::uint64_t) <= room) {
            const std::uint64_t chunk = chunk_load(bytes + taken);
            std::memcpy(buffer + stored + taken, &chunk, sizeof chunk);
            const std::uint64_t ends = chunk_word_end_flags(chunk);
            if (ends != 0) {
                taken += static_cast<std::size_t>(__builtin_ctzll(ends)) / 8U;
                break;
            }
            taken += sizeof chunk;
        }
        while (taken < room && kCharWordTable.word[static_cast<unsigned char>(bytes[taken])]) {
            buffer[stored + taken] = bytes[taken];
            ++taken;
        }
        stream_consume(in, taken);
        stored += taken;
        byte = getc_unlocked(in);
        if (byte == EOF || ends_word(byte) || stored == kCapacity) {
            break;
        }
        buffer[stored++] = static_cast<char>(byte);
    }
    // A word counts only once a byte after it has ended it.
    if (byte == EOF || stored == 0) {
        return false;
    }
    // The NUL, and zeros to the end of its eight-byte chunk (or of the
    // buffer), which the trace piece reads whole.
    constexpr std::size_t kPad = 8;
    if (stored + kPad <= kCapacity + 1) {
        std::memset(buffer + stored, 0, kPad);
    } else {
        std::memset(buffer + stored, 0, kCapacity + 1 - stored);
    }
    return true;
}

// The value of a digit in `kBase` (8, 10 or 16), or -1 for any other byte.
template <int kBase>
int digit_value(int byte) {
    int value = -1;
    if (byte >= '0' && byte <= '9') {
        value = byte - '0';
    } else if (kBase == 16 && byte >= 'a' && byte <= 'f') {
        value = byte - 'a' + 10;
    } else if (kBase == 16 && byte >= 'A' && byte <= 'F') {
        value = byte - 'A' + 10;
    }
    return value < kBase ? value : -1;
}

// The magnitude of the digits read, at most kSaturated: any more only says
// that the number is out of range.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 63U;

template <int kBase>
std::uint64_t next_magnitude(std::uint64_t magnitude, int digit) {
    constexpr auto kWideBase = static_cast<std::uint64_t>(kBase);
    const auto wide_digit = static_cast<std::uint64_t>(digit);
    if (magnitude < (std::uint64_t{1} << 59U)) {
        // Below 2^59 no digit of any base can wrap the 64 bits.
        return std::min(magnitude * kWideBase + wide_digit, kSaturated);
    }
    if (magnitude <= (kSaturated - wide_digit) / kWideBase) {
        return magnitude * kWideBase + wide_digit;
    }
    return kSaturated;
}

// The digits from the stream on, in kBase; *byte is the next byte, just
// read, and is left as the first byte after the digits. The buffered bytes
// are looked at in place; the byte after them is read by getc, which reads
// more in. No byte is read after EOF, which may be a failed read.
template <int kBase>
std::uint64_t read_digits(std::FILE* in, int* byte, bool* any) {
    std::uint64_t magnitude = 0;
    for (int digit = digit_value<kBase>(*byte); digit >= 0; digit = digit_value<kBase>(*byte)) {
        *any = true;
        magnitude = next_magnitude<kBase>(magnitude, digit);
        const char* bytes = nullptr;
        const std::size_t count = stream_buffered(in, &bytes);
        std::size_t taken = 0;
        for (; taken < count; ++taken) {
            digit = digit_value<kBase>(static_cast<unsigned char>(bytes[taken]));
            if (digit < 0) {
                break;
            }
            magnitude = next_magnitude<kBase>(magnitude, digit);
        }
        stream_consume(in, taken);
        *byte = getc_unlocked(in);
    }
    return magnitude;
}

// The decimal digits at the start of eight bytes, as a count (8 when all
// are) and a value. A byte is a digit when adding 0x46 leaves it below 0x80
// (it is below ':') and taking 0x30 away borrows nothing (it is '0' or
// above); a carry or borrow from a byte that is no digit only reaches the
// bytes after it, so the lowest flag is exactly the first byte that is none.
struct DigitRun {
    std::size_t count;
    std::uint64_t value;
};

DigitRun digit_run(std::uint64_t chunk) {
    constexpr std::uint64_t kZeros = 0x3030303030303030U;
    constexpr std::uint64_t kHigh = 0x8080808080808080U;
    const std::uint64_t others = ((chunk + 0x4646464646464646U) | (chunk - kZeros)) & kHigh;
    const std::size_t count = others == 0 ? 8U
                                          : static_cast<std::size_t>(__builtin_ctzll(others)) / 8U;
    if (count == 0) {
        return DigitRun{0, 0};
    }
    // The digits' values, moved up so that the first is the highest of the
    // eight places and the places below them are zeros, then summed in pairs,
    // quads and the whole: an eight-digit number with leading zeros.
    std::uint64_t digits = (chunk - kZeros) << (8U * (8U - count));
    digits = (digits * 10U + (digits >> 8U)) & 0x00ff00ff00ff00ffU;
    digits = (digits * 100U + (digits >> 16U)) & 0x0000ffff0000ffffU;
    digits = (digits * 10000U + (digits >> 32U)) & 0xffffffffU;
    return DigitRun{count, digits};
}

constexpr std::uint64_t kPowersOfTen[] = {1U,      10U,      100U,      1000U,     10000U,
                                          100000U, 1000000U, 10000000U, 100000000U};

// The common number whole in the stream's buffer: white space, an optional
// sign and 1 to 16 decimal digits that do not start with 0, then a byte that
// is no digit, all among the buffered bytes with eight more to look at
// after each digit. Consumes it up to its last digit and stores its value;
// false, with nothing consumed, for every other case, which the byte-wise
// reader below then takes from the start (a stream already in error too).
bool read_buffered_decimal(std::FILE* in, std::int32_t* value) {
    const char* bytes = nullptr;
    const std::size_t count = stream_buffered(in, &bytes);
    // Room for a sign and sixteen bytes after the white space, which is
    // skipped only up to where that room would run out.
    constexpr std::size_t kNumberRoom = 1 + 2 * sizeof(std::uint64_t);
    if (!CHUNK_SCAN_WORDS || count < kNumberRoom + 1 || ferror_unlocked(in) != 0) {
        return false;
    }
    const char* at = bytes;
    const char* const last_start = bytes + (count - kNumberRoom);
    while (char_is_space(static_cast<unsigned char>(*at))) {
        if (at == last_start) {
            return false;
        }
        ++at;
    }
    const bool negative = *at == '-';
    at += negative || *at == '+' ? 1 : 0;
    if (static_cast<unsigned char>(*at - '1') > 8U) {
        return false;  // no digit, or a 0 that begins an octal or hexadecimal number
    }
    DigitRun run = digit_run(chunk_load(at));
    std::uint64_t magnitude = run.value;
    at += run.count;
    if (run.count == 8) {
        run = digit_run(chunk_load(at));
        if (run.count == 8) {
            return false;  // more than 16 digits: the saturating reader's
        }
        magnitude = magnitude * kPowersOfTen[run.count] + run.value;
        at += run.count;
    }
    stream_consume(in, static_cast<std::size_t>(at - bytes));
    const std::uint64_t bits = negative ? 0U - magnitude : magnitude;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return true;
}

// Every number byte by byte, read in as needed: the whole rule. Kept out of
// line, so that the common case above pays nothing for it.
[[gnu::noinline]] bool read_int_bytewise(std::FILE* in, std::int32_t* value) {
    int byte = getc_unlocked(in);
    while (char_is_space(byte)) {
        byte = getc_unlocked(in);
    }
    bool negative = false;
    if (byte == '-' || byte == '+') {
        negative = byte == '-';
        byte = getc_unlocked(in);
    }
    // A leading 0 is a digit of its own, then makes the number octal, or
    // hexadecimal with an x after it: "0x" with no hexadecimal digit after
    // it reads as 0, with the x consumed.
    int base = 10;
    bool any = false;
    if (byte == '0') {
        any = true;
        base = 8;
        byte = getc_unlocked(in);
        if (byte == 'x' || byte == 'X') {
            base = 16;
            byte = getc_unlocked(in);
        }
    }
    std::uint64_t magnitude = 0;
    if (base == 10) {
        magnitude = read_digits<10>(in, &byte, &any);
    } else if (base == 8) {
        magnitude = read_digits<8>(in, &byte, &any);
    } else {
        magnitude = read_digits<16>(in, &byte, &any);
    }
    // The byte that ended the number is the next one to read.
    if (byte != EOF) {
        stream_unget(in, byte);
    }
    // A number cut short by a read error is not taken; a sign alone is no
    // number, and stays consumed.
    if (!any || ferror_unlocked(in) != 0) {
        return false;
    }
    // As the library converts it: through a long that saturates at
    // LONG_MIN and LONG_MAX, then narrowed to int (modulo 2^32, as g++ and
    // clang++ define it). Only the low 32 bits of the long are kept.
    static_assert(LONG_MAX == INT64_MAX, "the saturation bounds assume a 64-bit long");
    std::uint64_t bits = 0;
    if (negative) {
        bits = 0U - magnitude;  // LONG_MIN at 2^63 and beyond
    } else {
        bits = magnitude < kSaturated ? magnitude : kSaturated - 1U;
    }
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
    return true;
}

}  // namespace

bool operand_read_word(std::FILE* in, char* buffer) {
    return read_buffered_word(in, buffer) || read_word_bytewise(in, buffer);
}

bool operand_read_int(std::FILE* in, std::int32_t* value) {
    return read_buffered_decimal(in, value) || read_int_bytewise(in, value);
}
