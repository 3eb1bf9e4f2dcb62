// Scanning bytes many at a time, for the word reader and the quoting of
// words: eight in a 64-bit word on a little-endian machine, or sixteen in an
// SSE2 register where there is one. The sixteen-byte scans find the first
// byte of a kind without a branch on where it lies, since a word's length is
// as good as random to the branch predictor. Each scan has both forms, so
// that both are tested wherever SSE2 exists; chunk_scan_* picks the faster.
#ifndef DRIVERS_IO_CHUNK_SCAN_H
#define DRIVERS_IO_CHUNK_SCAN_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#define CHUNK_SCAN_SSE2 1
#else
#define CHUNK_SCAN_SSE2 0
#endif

// The eight-byte forms read a chunk's first byte from its lowest bits.
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define CHUNK_SCAN_WORDS 1
#else
#define CHUNK_SCAN_WORDS 0
#endif

// Whether chunk_scan_nul, chunk_scan_word_end and chunk_copy exist here.
#if CHUNK_SCAN_SSE2 || CHUNK_SCAN_WORDS
#define CHUNK_SCAN 1
#else
#define CHUNK_SCAN 0
#endif

// The bytes that each sixteen-byte scan reads, and copy writes.
constexpr std::size_t kChunkScanBytes = 16;

// The NULs of eight bytes, each flagged by its high bit. The lowest flag is
// the first NUL; a byte above it may be flagged falsely (a borrow), which
// no use below minds.
constexpr std::uint64_t chunk_nul_flags(std::uint64_t chunk) {
    return (chunk - 0x0101010101010101U) & ~chunk & 0x8080808080808080U;
}

// The bytes of eight that end a word, each flagged by its high bit: 0x80
// and above, space, and tab to carriage return. Exact for every byte, so
// the lowest flag is the first byte that ends the word. Every sum below
// stays under 0x100 in each byte, so no carry crosses into the next.
constexpr std::uint64_t chunk_word_end_flags(std::uint64_t chunk) {
    constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fU;
    constexpr std::uint64_t kHigh = 0x8080808080808080U;
    const std::uint64_t low = chunk & kLow7;
    const std::uint64_t from_tab = low + 0x7777777777777777U;             // low >= 0x09
    const std::uint64_t past_return = low + 0x7272727272727272U;          // low >= 0x0e
    const std::uint64_t not_blank = (low ^ 0x2020202020202020U) + kLow7;  // low != 0x20
    return (chunk | (from_tab & ~past_return) | ~not_blank) & kHigh;
}

// One bit per byte of `flags` (whose bytes are 0x80 or 0), byte k's in bit
// k. The multiplier moves byte k's bit, bit 8k + 7, to bit 56 + k; no two
// of the partial products meet, so none carries into the top byte.
constexpr unsigned chunk_flag_bits(std::uint64_t flags) {
    return static_cast<unsigned>(((flags >> 7U) * 0x0102040810204080U) >> 56U);
}

// The place, 0 to 15, of the first flagged byte of sixteen, flagged eight
// by eight in `first` and `second`; 16 when none is.
constexpr std::size_t chunk_first_flag(std::uint64_t first, std::uint64_t second) {
    const unsigned bits = chunk_flag_bits(first) | (chunk_flag_bits(second) << 8U) | (1U << 16U);
    return static_cast<std::size_t>(__builtin_ctz(bits));
}

// The mask of the lowest `count` bytes of eight, all of them from 8 up to
// 15; two shifts of 4 * count bits each, so that no shift reaches 64.
constexpr std::uint64_t chunk_low_bytes(std::size_t count) {
    return ~((~std::uint64_t{0} << (4U * count)) << (4U * count));
}

static_assert(chunk_word_end_flags(0x2020202020202020U) == 0x8080808080808080U, "spaces");
static_assert(chunk_word_end_flags(0x0d0c0b0a09800000U) == 0x8080808080800000U, "controls");
static_assert(chunk_word_end_flags(0x7f210e08001f7a41U) == 0, "the other bytes below 0x80");
static_assert(chunk_flag_bits(0x8000000000000080U) == 0x81U, "the first and the last byte");
static_assert(chunk_first_flag(0, 0) == 16, "no flag");
static_assert(chunk_first_flag(0x8000000000000000U, 0x80U) == 7, "the first eight go first");
static_assert(chunk_low_bytes(0) == 0 && chunk_low_bytes(3) == 0xffffffU, "some bytes");
static_assert(chunk_low_bytes(8) == ~std::uint64_t{0} && chunk_low_bytes(15) == ~std::uint64_t{0},
              "every byte");

// The decimal digits at the start of eight bytes (the first byte in the
// lowest bits), as a count, 8 when all are digits, and their value.
struct ChunkDigits {
    std::size_t count;
    std::uint64_t value;
};

// A byte b is a digit when b + (0x80 - ':') leaves its high bit clear (b is
// below ':', and below 0x80 too unless the sum carries, which b - '0' then
// flags) and b - '0' leaves it clear as well (b is '0' or above). A digit
// neither carries nor borrows, so the carries and borrows of the other
// bytes only reach the bytes after them, and the lowest flag is exactly
// the first byte that is no digit. The value: the digits, less '0' each,
// are moved up so that the first is the top byte and the places below them
// are zeros (leading zeros of an eight-digit number), then combined in
// pairs, quads and the whole, each step's fields too wide for a carry.
constexpr ChunkDigits chunk_digit_run(std::uint64_t chunk) {
    constexpr std::uint64_t kEach = 0x0101010101010101U;
    constexpr std::uint64_t kZeros = kEach * '0';
    constexpr std::uint64_t kHigh = kEach * 0x80U;
    const std::uint64_t others = ((chunk + kEach * (0x80U - ':')) | (chunk - kZeros)) & kHigh;
    const std::size_t count = others == 0 ? 8U
                                          : static_cast<std::size_t>(__builtin_ctzll(others)) / 8U;
    if (count == 0) {
        return ChunkDigits{0, 0};
    }
    std::uint64_t digits = (chunk - kZeros) << (8U * (8U - count));
    digits = (digits * 10U + (digits >> 8U)) & 0x00ff00ff00ff00ffU;
    digits = (digits * 100U + (digits >> 16U)) & 0x0000ffff0000ffffU;
    digits = (digits * 10000U + (digits >> 32U)) & 0xffffffffU;
    return ChunkDigits{count, digits};
}

// 10^n for every count of digits of chunk_digit_run.
inline constexpr std::uint64_t kChunkPowersOfTen[] = {
    1U, 10U, 100U, 1000U, 10000U, 100000U, 1000000U, 10000000U, 100000000U};

// Eight bytes of a literal as chunk_load gives them on a little-endian
// machine, for the checks below.
constexpr std::uint64_t chunk_of(const char (&text)[9]) {
    std::uint64_t chunk = 0;
    for (int place = 7; place >= 0; --place) {
        chunk = (chunk << 8U) | static_cast<unsigned char>(text[place]);
    }
    return chunk;
}

static_assert(chunk_digit_run(chunk_of("12345678")).count == 8 &&
                  chunk_digit_run(chunk_of("12345678")).value == 12345678U,
              "eight digits");
static_assert(chunk_digit_run(chunk_of("907/1234")).count == 3 &&
                  chunk_digit_run(chunk_of("907/1234")).value == 907U,
              "the byte below '0' ends the digits");
static_assert(chunk_digit_run(chunk_of("0000009:")).count == 7 &&
                  chunk_digit_run(chunk_of("0000009:")).value == 9U,
              "the byte after '9' ends the digits");
static_assert(chunk_digit_run(chunk_of("5\xba\xb0\x80"
                                       "9999"))
                          .count == 1 &&
                  chunk_digit_run(chunk_of("\xb9\x39\x30\x30\x30\x30\x30\x30")).count == 0,
              "bytes of 0x80 and above end the digits, whichever sum flags them");
static_assert(kChunkPowersOfTen[8] == 100000000U, "10^8");

// Eight bytes from `bytes` as one 64-bit word, in the machine's order.
inline std::uint64_t chunk_load(const char* bytes) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, bytes, sizeof chunk);
    return chunk;
}

#if CHUNK_SCAN_WORDS

// The place of the first NUL of the sixteen bytes from `bytes`; 16 when
// none is one.
inline std::size_t chunk_scan_nul_words(const char* bytes) {
    return chunk_first_flag(chunk_nul_flags(chunk_load(bytes)),
                            chunk_nul_flags(chunk_load(bytes + 8)));
}

// The place of the first byte of sixteen that ends a word; 16 when none.
inline std::size_t chunk_scan_word_end_words(const char* bytes) {
    return chunk_first_flag(chunk_word_end_flags(chunk_load(bytes)),
                            chunk_word_end_flags(chunk_load(bytes + 8)));
}

// Copies sixteen bytes, those from place `count` (0 to 15) on as zeros.
inline void chunk_copy_words(char* to, const char* from, std::size_t count) {
    const std::size_t past_first = count > 8 ? count - 8 : 0;
    const std::uint64_t first = chunk_load(from) & chunk_low_bytes(count);
    const std::uint64_t second = chunk_load(from + 8) & chunk_low_bytes(past_first);
    std::memcpy(to, &first, sizeof first);
    std::memcpy(to + 8, &second, sizeof second);
}
#endif

#if CHUNK_SCAN_SSE2
inline __m128i chunk_load_sse2(const char* bytes) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
}

inline std::size_t chunk_first_of_sse2(__m128i found) {
    const auto bits = static_cast<unsigned>(_mm_movemask_epi8(found)) | (1U << 16U);
    return static_cast<std::size_t>(__builtin_ctz(bits));
}

inline std::size_t chunk_scan_nul_sse2(const char* bytes) {
    return chunk_first_of_sse2(_mm_cmpeq_epi8(chunk_load_sse2(bytes), _mm_setzero_si128()));
}

// Signed comparisons: a byte of 0x80 and above is negative.
inline std::size_t chunk_scan_word_end_sse2(const char* bytes) {
    const __m128i chunk = chunk_load_sse2(bytes);
    const __m128i high = _mm_cmplt_epi8(chunk, _mm_setzero_si128());
    const __m128i blank = _mm_cmpeq_epi8(chunk, _mm_set1_epi8(' '));
    const __m128i control = _mm_and_si128(_mm_cmpgt_epi8(chunk, _mm_set1_epi8('\t' - 1)),
                                          _mm_cmplt_epi8(chunk, _mm_set1_epi8('\r' + 1)));
    return chunk_first_of_sse2(_mm_or_si128(high, _mm_or_si128(blank, control)));
}

inline void chunk_copy_sse2(char* to, const char* from, std::size_t count) {
    const __m128i places = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i keep = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(count)), places);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_and_si128(chunk_load_sse2(from), keep));
}
#endif

// The form each scan takes here; calls through these constants are direct.
#if CHUNK_SCAN_SSE2
inline constexpr auto chunk_scan_nul = chunk_scan_nul_sse2;
inline constexpr auto chunk_scan_word_end = chunk_scan_word_end_sse2;
inline constexpr auto chunk_copy = chunk_copy_sse2;
#elif CHUNK_SCAN_WORDS
inline constexpr auto chunk_scan_nul = chunk_scan_nul_words;
inline constexpr auto chunk_scan_word_end = chunk_scan_word_end_words;
inline constexpr auto chunk_copy = chunk_copy_words;
#endif

#endif
