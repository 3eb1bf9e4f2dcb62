#include "drivers/operand.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "drivers/char_class.h"
#include "drivers/stream_access.h"
#include "drivers/text_item.h"

namespace {

constexpr bool ends_word(int byte) {
    return !char_is_word_byte(byte);
}

}  // namespace

bool operand_read_word(std::FILE* in, char* buffer) {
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
    std::memset(buffer + stored, 0, std::min(kPad, kCapacity + 1 - stored));
    return true;
}

namespace {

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

}  // namespace

bool operand_read_int(std::FILE* in, std::int32_t* value) {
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
