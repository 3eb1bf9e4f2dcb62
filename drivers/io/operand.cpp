#include "drivers/io/operand.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "drivers/io/char_class.h"
#include "drivers/io/chunk_scan.h"
#include "drivers/io/stream_access.h"
#include "drivers/io/word.h"

namespace {

constexpr bool ends_word(int byte) {
    return !char_is_word_byte(byte);
}

// The common word whole in the stream's buffer: a white-space separator,
// then 1 to 15 word bytes and the byte that ends them. Stores it, NUL and
// zeros to the end of the first block included (word.h), and consumes it
// with its end when that is white space; false, with nothing consumed, for
// every other case, which the byte-wise reader below then takes from the
// start.
//
// The bound: the separator and the sixteen bytes that the scan reads after
// it are all buffered data. A byte past the data may be stale, left by an
// earlier and longer read, and a stale white-space byte would end the word
// where the next read goes on with it.
bool read_buffered_word(std::FILE* in, char* buffer) {
#if CHUNK_SCAN
    static_assert(kChunkScanBytes == TEXT_ZERO_BLOCK, "the copy zeroes the first block to its end");
    const char* bytes = nullptr;
    if (stream_buffered(in, &bytes) < 1 + kChunkScanBytes ||
        !char_is_space(static_cast<unsigned char>(bytes[0]))) {
        return false;
    }
    const std::size_t length = chunk_scan_word_end(bytes + 1);
    // The scan ends a word at white space or at a byte of 0x80 or above,
    // which stays unread: the byte-wise reader takes that rare case.
    if (length == 0 || length == kChunkScanBytes ||
        static_cast<unsigned char>(bytes[1 + length]) >= 0x80U) {
        return false;  // an empty word, one of sixteen bytes or more, or a high end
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

// Copies the word bytes at the start of the stream's buffered data, at most
// `room` of them, to `to` and consumes them; their count. Eight at a time
// while the room holds eight: a chunk is stored whole, so up to seven bytes
// after the word's end are stored too, all within the room.
std::size_t take_buffered_word_bytes(std::FILE* in, char* to, std::size_t room) {
    const char* bytes = nullptr;
    room = std::min(stream_buffered(in, &bytes), room);
    std::size_t taken = 0;
    while (CHUNK_SCAN_WORDS && taken + sizeof(std::uint64_t) <= room) {
        const std::uint64_t chunk = chunk_load(bytes + taken);
        std::memcpy(to + taken, &chunk, sizeof chunk);
        const std::uint64_t ends = chunk_word_end_flags(chunk);
        if (ends != 0) {
            taken += static_cast<std::size_t>(__builtin_ctzll(ends)) / 8U;
            stream_consume(in, taken);
            return taken;
        }
        taken += sizeof chunk;
    }
    while (taken < room && char_is_word_byte(static_cast<unsigned char>(bytes[taken]))) {
        to[taken] = bytes[taken];
        ++taken;
    }
    stream_consume(in, taken);
    return taken;
}

// The whole rule, for every word that the in-place reader above declines.
// Kept out of line, so that the common case pays nothing for it. Each round
// takes what the buffer holds of the word, then reads the byte after it by
// getc, which reads more in when the buffer has run out: `stored` bytes of
// the word are in the buffer and consumed, and `byte` is the one after
// them. The byte after a full word ends it whatever it is, so the cap is
// looked at only after that getc.
[[gnu::noinline]] bool read_word_bytewise(std::FILE* in, char* buffer) {
    int byte = getc_unlocked(in);
    if (byte == EOF || !char_is_space(byte)) {
        return false;
    }
    constexpr auto kCapacity = static_cast<std::size_t>(TEXT_CAPACITY);
    std::size_t stored = 0;
    for (;;) {
        stored += take_buffered_word_bytes(in, buffer + stored, kCapacity - stored);
        byte = getc_unlocked(in);
        if (stored == kCapacity || ends_word(byte)) {
            break;
        }
        buffer[stored++] = static_cast<char>(byte);
    }
    // White space that ends the word is consumed with it; any other byte
    // belongs to what comes next, so no byte of the script is lost here.
    if (byte != EOF && !char_is_space(byte)) {
        stream_unget(in, byte);
    }
    // End of input ends a word as white space would; a failed read does not.
    if (stored == 0 || stream_error(in)) {
        return false;
    }
    std::memset(buffer + stored, 0, text_zeros_end(stored) - stored);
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
// that the number is out of range, as does anything above 2^31.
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

// Stores a sign and magnitude that an int32_t holds.
void store_value(std::uint64_t magnitude, bool negative, std::int32_t* value) {
    const std::uint64_t bits = negative ? 0U - magnitude : magnitude;
    *value = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
}

// A number's sign and magnitude as the reader's result: the value when an
// int32_t holds it, else out of range. One comparison, for both signs.
OperandInt store_in_range(std::uint64_t magnitude, bool negative, std::int32_t* value) {
    const std::uint64_t most = std::uint64_t{INT32_MAX} + (negative ? 1U : 0U);
    if (magnitude > most) {
        return OPERAND_INT_OUT_OF_RANGE;
    }
    store_value(magnitude, negative, value);
    return OPERAND_INT_READ;
}

// The common number whole in the stream's buffer: white space, an optional
// sign and 1 to 16 decimal digits that do not start with 0, then a byte that
// is no digit. Consumes it up to its last digit and sets *result; false,
// with nothing consumed, for every other case, which the byte-wise reader
// below then takes from the start.
//
// The bound: the sign's place `at` never passes `last_start`, so the sign
// and the two eight-byte loads after it (kNumberRoom bytes) lie within the
// buffered bytes, and no byte past them, stale from an earlier and longer
// read, is ever taken for a digit or for the byte that ends the number. A
// number whose first sixteen digits would reach past them is left to the
// byte-wise reader, which reads the rest in. Sixteen digits are below 10^16,
// so the value needs no check for overflow; a seventeenth is the saturating
// reader's.
[[gnu::always_inline]] inline bool read_buffered_decimal(std::FILE* in, std::int32_t* value,
                                                         OperandInt* result) {
    constexpr std::size_t kLoad = sizeof(std::uint64_t);
    constexpr std::size_t kNumberRoom = 1 + 2 * kLoad;
    static_assert(kChunkPowersOfTen[kLoad] * kChunkPowersOfTen[kLoad] < kSaturated,
                  "sixteen digits never reach the saturating reader's bound");
    const char* bytes = nullptr;
    const std::size_t count = stream_buffered(in, &bytes);
    // One byte more than the room, so that the first byte, the white space
    // before nearly every operand, is skipped without a look at the bound.
    if (!CHUNK_SCAN_WORDS || count < kNumberRoom + 1) {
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
    ChunkDigits run = chunk_digit_run(chunk_load(at));
    std::uint64_t magnitude = run.value;
    at += run.count;
    if (run.count == kLoad) {
        run = chunk_digit_run(chunk_load(at));
        if (run.count == kLoad) {
            return false;  // more than 16 digits: the saturating reader's
        }
        magnitude = magnitude * kChunkPowersOfTen[run.count] + run.value;
        at += run.count;
        stream_consume(in, static_cast<std::size_t>(at - bytes));
        *result = store_in_range(magnitude, negative, value);
        return true;
    }
    // Eight digits or fewer are below 10^8, in range whatever the sign, so
    // the common number is stored without a look at the range.
    stream_consume(in, static_cast<std::size_t>(at - bytes));
    store_value(magnitude, negative, value);
    *result = OPERAND_INT_READ;
    return true;
}

// Every number byte by byte, read in as needed: the whole rule. Kept out of
// line, so that the common case above pays nothing for it.
[[gnu::noinline]] OperandInt read_int_bytewise(std::FILE* in, std::int32_t* value) {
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
    if (!any || stream_error(in)) {
        return OPERAND_INT_NONE;
    }
    return store_in_range(magnitude, negative, value);
}

}  // namespace

bool operand_read_word_on_sound_stream(std::FILE* in, char* buffer) {
    return read_buffered_word(in, buffer) || read_word_bytewise(in, buffer);
}

OperandInt operand_read_int_on_sound_stream(std::FILE* in, std::int32_t* value) {
    OperandInt result = OPERAND_INT_NONE;
    if (read_buffered_decimal(in, value, &result)) {
        return result;
    }
    return read_int_bytewise(in, value);
}

// A stream in error may still hold buffered bytes, which the in-place
// readers would take: the indicator is looked at before anything else.
bool operand_read_word(std::FILE* in, char* buffer) {
    return !stream_error(in) && operand_read_word_on_sound_stream(in, buffer);
}

OperandInt operand_read_int(std::FILE* in, std::int32_t* value) {
    return stream_error(in) ? OPERAND_INT_NONE : operand_read_int_on_sound_stream(in, value);
}
