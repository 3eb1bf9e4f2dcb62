// Scanning bytes eight at a time in a 64-bit word, for the readers and the
// trace pieces: a test sets the high bit of each byte it finds, and these
// turn such flags into the place of the first one, without a branch on
// where it lies (a word's length is as good as random to the predictor).
#ifndef DRIVERS_CHUNK_SCAN_H
#define DRIVERS_CHUNK_SCAN_H

#include <cstddef>
#include <cstdint>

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

static_assert(chunk_flag_bits(0x8000000000000080U) == 0x81U, "the first and the last byte");
static_assert(chunk_flag_bits(0x8080808080808080U) == 0xffU, "every byte");
static_assert(chunk_first_flag(0, 0) == 16, "no flag");
static_assert(chunk_first_flag(0, 0x0000000000800000U) == 10, "a flag in the second eight");
static_assert(chunk_first_flag(0x8000000000000000U, 0x80U) == 7, "the first eight go first");

#endif
