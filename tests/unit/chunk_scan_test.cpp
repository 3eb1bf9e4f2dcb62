// The scans of sixteen bytes at once against a byte-by-byte answer, in each
// form this machine has (eight-byte words, SSE2): every byte value at every
// place, before and after a second find, and seeded random bytes.
#include "drivers/io/chunk_scan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "drivers/io/char_class.h"

namespace {

using ScanFn = std::size_t (*)(const char* bytes);
using CopyFn = void (*)(char* to, const char* from, std::size_t count);

struct ScanForm {
    const char* name;
    ScanFn nul;
    ScanFn word_end;
    CopyFn copy;
};

const std::vector<ScanForm>& scan_forms() {
    static const std::vector<ScanForm> forms = {
#if CHUNK_SCAN_WORDS
        {"words", chunk_scan_nul_words, chunk_scan_word_end_words, chunk_copy_words},
#endif
#if CHUNK_SCAN_SSE2
        {"sse2", chunk_scan_nul_sse2, chunk_scan_word_end_sse2, chunk_copy_sse2},
#endif
    };
    return forms;
}

bool ends_word(unsigned char byte) {
    return !char_is_word_byte(byte);
}

// The place of the first byte of sixteen that `found` holds for; 16 if none.
template <typename Found>
std::size_t first_place(const char* bytes, Found found) {
    std::size_t place = 0;
    while (place < kChunkScanBytes && !found(static_cast<unsigned char>(bytes[place]))) {
        ++place;
    }
    return place;
}

// Sixteen bytes with `byte` at `place`, a byte that the scan finds further
// on (or none, when `later` is 16), and a byte it does not find elsewhere.
std::string sixteen(char filler, unsigned char byte, std::size_t place, char found,
                    std::size_t later) {
    std::string bytes(kChunkScanBytes, filler);
    if (later < kChunkScanBytes) {
        bytes[later] = found;
    }
    bytes[place] = static_cast<char>(byte);
    return bytes;
}

TEST(ChunkScan, EveryByteAtEveryPlace) {
    ASSERT_FALSE(scan_forms().empty()) << "no form of the scans on this machine";
    for (const ScanForm& form : scan_forms()) {
        for (int value = 0; value < 256; ++value) {
            const auto byte = static_cast<unsigned char>(value);
            for (std::size_t place = 0; place < kChunkScanBytes; ++place) {
                for (std::size_t later : {place + 1, kChunkScanBytes}) {
                    const std::string nul_case = sixteen('a', byte, place, '\0', later);
                    ASSERT_EQ(form.nul(nul_case.data()),
                              first_place(nul_case.data(), [](unsigned char b) { return b == 0; }))
                        << form.name << ": byte " << value << " at " << place;
                    const std::string end_case = sixteen('a', byte, place, ' ', later);
                    ASSERT_EQ(form.word_end(end_case.data()),
                              first_place(end_case.data(), ends_word))
                        << form.name << ": byte " << value << " at " << place;
                }
            }
        }
    }
}

TEST(ChunkScan, SeededRandomBytes) {
    std::mt19937 rng(0xc5a9U);  // fixed seed: the same bytes on every run
    for (int sample = 0; sample < 20000; ++sample) {
        char bytes[kChunkScanBytes];
        for (char& byte : bytes) {
            // Mostly letters, so that finds come at every place.
            byte = rng() % 4 == 0 ? static_cast<char>(rng()) : static_cast<char>('a' + rng() % 26);
        }
        for (const ScanForm& form : scan_forms()) {
            ASSERT_EQ(form.nul(bytes), first_place(bytes, [](unsigned char b) { return b == 0; }))
                << form.name;
            ASSERT_EQ(form.word_end(bytes), first_place(bytes, ends_word)) << form.name;
        }
    }
}

TEST(ChunkScan, CopyKeepsThePlacesBelowTheCountAndZeroesTheRest) {
    char from[kChunkScanBytes];
    for (std::size_t place = 0; place < kChunkScanBytes; ++place) {
        from[place] = static_cast<char>(0x80 + place);  // no zero, high bits set
    }
    for (const ScanForm& form : scan_forms()) {
        for (std::size_t count = 0; count < kChunkScanBytes; ++count) {
            char to[kChunkScanBytes + 2];
            std::memset(to, 'X', sizeof to);
            form.copy(to + 1, from, count);
            EXPECT_EQ(to[0], 'X') << form.name << ", count " << count;
            EXPECT_EQ(to[kChunkScanBytes + 1], 'X') << form.name << ", count " << count;
            for (std::size_t place = 0; place < kChunkScanBytes; ++place) {
                EXPECT_EQ(to[1 + place], place < count ? from[place] : '\0')
                    << form.name << ", count " << count << ", place " << place;
            }
        }
    }
}

#if CHUNK_SCAN_WORDS
// The digit run of eight bytes against counting and summing them one by
// one: every byte value at every place, after digits that run through all
// ten values, and seeded random digits with a stray byte or none.
ChunkDigits digits_one_by_one(const char* bytes) {
    ChunkDigits run{0, 0};
    while (run.count < 8 && bytes[run.count] >= '0' && bytes[run.count] <= '9') {
        run.value = run.value * 10U + static_cast<std::uint64_t>(bytes[run.count] - '0');
        ++run.count;
    }
    return run;
}

void expect_digit_run(const char* bytes, const std::string& what) {
    const ChunkDigits expected = digits_one_by_one(bytes);
    const ChunkDigits actual = chunk_digit_run(chunk_load(bytes));
    ASSERT_EQ(actual.count, expected.count) << what;
    ASSERT_EQ(actual.value, expected.value) << what;
}

TEST(ChunkScan, DigitRunEveryByteAtEveryPlace) {
    for (int value = 0; value < 256; ++value) {
        for (std::size_t place = 0; place < 8; ++place) {
            for (int offset = 0; offset < 10; ++offset) {
                char bytes[8];
                for (std::size_t at = 0; at < 8; ++at) {
                    bytes[at] = static_cast<char>('0' + (offset + at * 7) % 10);
                }
                bytes[place] = static_cast<char>(value);
                expect_digit_run(bytes, "byte " + std::to_string(value) + " at " +
                                            std::to_string(place) + ", offset " +
                                            std::to_string(offset));
            }
        }
    }
}

TEST(ChunkScan, DigitRunSeededRandomDigits) {
    std::mt19937 rng(0xd161U);  // fixed seed: the same bytes on every run
    for (int sample = 0; sample < 100000; ++sample) {
        char bytes[8];
        for (char& byte : bytes) {
            byte = static_cast<char>('0' + rng() % 10);
        }
        if (rng() % 4 != 0) {
            bytes[rng() % 8] = static_cast<char>(rng());
        }
        expect_digit_run(bytes, "sample " + std::to_string(sample));
    }
}
#endif

}  // namespace
