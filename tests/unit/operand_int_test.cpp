// operand_read_int must read exactly the bytes that fscanf(in, "%li", ...)
// reads into a long (the syntax of "%i"), and take the value only where an
// int32_t holds it: its fast path for plain decimals may not differ from the
// library in the result, the stored value, or where it leaves the stream.
// Each text is opened twice with fmemopen, once for the library and once for
// the reader, and the two outcomes (a value, none or out of range, the
// value, every byte left unread) are compared. The reader's stream is also
// given buffers of 1, 3, 8, 13 and 24 bytes, so that numbers cross the
// points where more is read in. The texts are a fixed list of tricky pieces,
// every combination of leading white space, sign, number and terminator,
// and a seeded random mix of the same pieces.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "drivers/io/operand.h"
#include "tests/support/chunked_stream.h"

namespace {

// Stored before every read, so a read that converts nothing must leave it.
constexpr std::int32_t kUntouched = 0x5eed5eed;

struct OperandOutcome {
    bool opened;
    OperandInt result;
    std::int32_t value;
    int next;          // the first byte left unread, or EOF
    std::string rest;  // every byte after it
};

using OperandReader = OperandInt (*)(std::FILE* in, std::int32_t* value);

// The reference: the library's conversion into a long, which saturates far
// beyond the range of an int32_t, and that range checked apart.
OperandInt operand_read_library(std::FILE* in, std::int32_t* value) {
    long converted = 0;
    if (std::fscanf(in, "%li", &converted) != 1) {
        return OPERAND_INT_NONE;
    }
    if (converted < std::numeric_limits<std::int32_t>::min() ||
        converted > std::numeric_limits<std::int32_t>::max()) {
        return OPERAND_INT_OUT_OF_RANGE;
    }
    *value = static_cast<std::int32_t>(converted);
    return OPERAND_INT_READ;
}

const char* operand_result_name(OperandInt result) {
    switch (result) {
        case OPERAND_INT_READ:
            return "read";
        case OPERAND_INT_NONE:
            return "none";
        case OPERAND_INT_OUT_OF_RANGE:
            return "out of range";
    }
    return "?";
}

// How the reader's stream is set up: its buffer's size (0: the library's
// own; tiny ones make numbers cross the points where more is read in), and
// whether the buffer is read in before the reader starts (by a getc that
// ungetc gives back), as it is for every operand after a script's first:
// only then can the reader take a number in place, which it does when the
// buffer holds sixteen bytes from its first digit.
struct ReaderSetup {
    std::size_t buffer_size;
    bool primed;
};

constexpr ReaderSetup kReaderSetups[] = {
    {0, false}, {1, false}, {3, false}, {0, true}, {8, true}, {13, true}, {24, true},
};

OperandOutcome operand_outcome(const std::string& text, OperandReader read,
                               ReaderSetup setup = {0, false}) {
    OperandOutcome outcome{false, OPERAND_INT_NONE, kUntouched, EOF, {}};
    std::string buffer = text;  // fmemopen wants a writable buffer
    std::FILE* in = fmemopen(buffer.data(), buffer.size(), "r");
    if (in == nullptr) {
        return outcome;
    }
    if (setup.buffer_size != 0 && setvbuf(in, nullptr, _IOFBF, setup.buffer_size) != 0) {
        (void)std::fclose(in);
        return outcome;
    }
    if (setup.primed && !text.empty() && std::ungetc(std::getc(in), in) == EOF) {
        (void)std::fclose(in);
        return outcome;
    }
    outcome.opened = true;
    outcome.result = read(in, &outcome.value);
    outcome.next = std::getc(in);
    for (int byte = std::getc(in); byte != EOF; byte = std::getc(in)) {
        outcome.rest.push_back(static_cast<char>(byte));
    }
    (void)std::fclose(in);  // read only: nothing to lose
    return outcome;
}

std::string operand_escape(const std::string& text) {
    std::string shown = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\') {
            shown.push_back(c);
        } else {
            char hex[8];
            (void)std::snprintf(hex, sizeof hex, "\\x%02x", byte);  // 4 bytes and the NUL
            shown += hex;
        }
    }
    return shown + "\"";
}

std::string operand_describe(const OperandOutcome& outcome) {
    if (!outcome.opened) {
        return "fmemopen failed";
    }
    return std::string(operand_result_name(outcome.result)) + " " + std::to_string(outcome.value) +
           ", next " + std::to_string(outcome.next) + ", rest " + operand_escape(outcome.rest);
}

struct OperandTally {
    std::size_t compared;
    std::size_t converted;
    std::size_t out_of_range;
    std::size_t mismatches;
};

// Compares reader and library on every text; reports the first mismatches.
OperandTally operand_compare_all(const std::vector<std::string>& texts) {
    constexpr std::size_t kReported = 20;
    OperandTally tally{0, 0, 0, 0};
    // Each text also with bytes after it, for the reader's in-place path.
    const std::string padding(16, '#');
    std::vector<std::string> padded = texts;
    for (const std::string& text : texts) {
        padded.push_back(text + padding);
    }
    for (const std::string& text : padded) {
        const OperandOutcome expected = operand_outcome(text, operand_read_library);
        ++tally.compared;
        tally.converted += expected.result == OPERAND_INT_READ ? 1 : 0;
        tally.out_of_range += expected.result == OPERAND_INT_OUT_OF_RANGE ? 1 : 0;
        for (const ReaderSetup& setup : kReaderSetups) {
            const OperandOutcome actual = operand_outcome(text, operand_read_int, setup);
            const bool same = expected.opened && actual.opened &&
                              expected.result == actual.result && expected.value == actual.value &&
                              expected.next == actual.next && expected.rest == actual.rest &&
                              (actual.result == OPERAND_INT_READ || actual.value == kUntouched);
            if (!same) {
                ++tally.mismatches;
                if (tally.mismatches <= kReported) {
                    ADD_FAILURE() << "text " << operand_escape(text) << ", buffer of "
                                  << setup.buffer_size << (setup.primed ? ", read in" : "")
                                  << "\n  fscanf: " << operand_describe(expected)
                                  << "\n  reader: " << operand_describe(actual);
                }
            }
        }
    }
    std::printf(
        "[ operand  ] %zu texts compared, %zu converted, %zu out of range, %zu mismatches\n",
        tally.compared, tally.converted, tally.out_of_range, tally.mismatches);
    return tally;
}

const std::vector<std::string>& operand_white_space() {
    static const std::vector<std::string> pieces = {
        "", " ", "\t", "\n", "\v", "\f", "\r", " \t\n\v\f\r", "\r\n\r\n  ",
    };
    return pieces;
}

const std::vector<std::string>& operand_signs() {
    static const std::vector<std::string> pieces = {"", "+", "-", "--", "+-"};
    return pieces;
}

// Numbers, near-numbers and non-numbers, each without sign.
const std::vector<std::string>& operand_bodies() {
    static const std::vector<std::string> pieces = {
        // decimal, around 2^31, 2^32, 2^63, 2^64 and far beyond
        "1",
        "7",
        "9",
        "10",
        "99",
        "123",
        "2147483646",
        "2147483647",
        "2147483648",
        "2147483649",
        "4294967295",
        "4294967296",
        "4294967297",
        "4294967301",
        "9223372036854775806",
        "9223372036854775807",
        "9223372036854775808",
        "9223372036854775809",
        "18446744073709551615",
        "18446744073709551616",
        "18446744073709551617",
        "92233720368547758070",
        "123456789012345678901234567890",
        "999999999999999999999999999999999999",
        "100000000000000000000000000000000000000000",
        // leading zeros and octal
        "0",
        "00",
        "000000000017",
        "007",
        "08",
        "09",
        "010",
        "0777",
        "017777777777",
        "020000000000",
        "020000000001",
        "037777777777",
        "040000000000",
        "040000000003",
        "0777777777777777777777",
        "01000000000000000000000",
        "07777777777777777777777777777777",
        "0000000000000000000000000000000000001",
        // hexadecimal, a lone prefix and a prefix before non-hex bytes
        "0x",
        "0X",
        "0x0",
        "0x1f",
        "0X1F",
        "0xAbCdEf",
        "0x7fffffff",
        "0x80000000",
        "0x80000001",
        "0xffffffff",
        "0x100000000",
        "0x100000007",
        "0x7fffffffffffffff",
        "0x8000000000000000",
        "0xffffffffffffffff",
        "0x10000000000000000",
        "0xfffffffffffffffffffffffffffffff",
        "0x00000000000000000000000001",
        "0xg",
        "0XG",
        "0x-1",
        "0x 1",
        "0xx1",
        "0x+1",
        // no number at all
        "",
        "x",
        "q",
        ".5",
        "a1",
    };
    return pieces;
}

const std::vector<std::string>& operand_terminators() {
    static const std::vector<std::string> pieces = {
        "",     "a",    "g", "x", "X", "z", " ", "\t", "\n", "\v", "\f", "\r", std::string(1, '\0'),
        "\x80", "\xff", "8", "9", "f", ".", "-",
        "/",  // the bytes on either side of the digits
        ":",    " 12",
    };
    return pieces;
}

TEST(OperandReadInt, HandWorkedOutcomes) {
    // Outcomes worked out by hand, so that the comparisons below are known
    // to look at the right stream, and the bounds of the range in every
    // base. Each text is read as it is, byte by byte, and with padding after
    // it from a buffer already read in, where a plain decimal is read in
    // place.
    struct Anchor {
        const char* text;
        OperandInt result;
        std::int32_t value;
        int next;
    };
    constexpr OperandInt kRead = OPERAND_INT_READ;
    constexpr OperandInt kNone = OPERAND_INT_NONE;
    constexpr OperandInt kRange = OPERAND_INT_OUT_OF_RANGE;
    const Anchor anchors[] = {
        {"0x1f", kRead, 31, EOF},
        {"  -010z", kRead, -8, 'z'},
        {"08", kRead, 0, '8'},
        {"0xg", kRead, 0, 'g'},
        {"12x", kRead, 12, 'x'},
        {"-0", kRead, 0, EOF},
        {"00000000000000000000000000042 ", kRead, 34, ' '},
        // The bounds, in decimal, octal and hexadecimal: the last value in
        // range, then the first beyond it, on either side.
        {"+2147483647 ", kRead, INT32_MAX, ' '},
        {"2147483648 ", kRange, kUntouched, ' '},
        {"-2147483648 ", kRead, INT32_MIN, ' '},
        {"-2147483649 ", kRange, kUntouched, ' '},
        {"017777777777 ", kRead, INT32_MAX, ' '},
        {"020000000000 ", kRange, kUntouched, ' '},
        {"-020000000000 ", kRead, INT32_MIN, ' '},
        {"-0x000000000000000000080000000 ", kRead, INT32_MIN, ' '},
        {"-020000000001 ", kRange, kUntouched, ' '},
        {"0x7fffffff ", kRead, INT32_MAX, ' '},
        {"0x80000000 ", kRange, kUntouched, ' '},
        {"-0x80000000 ", kRead, INT32_MIN, ' '},
        {"-0x80000001 ", kRange, kUntouched, ' '},
        // Far beyond: past 2^32, 2^63 and 2^64, every digit consumed.
        {"4294967301\n", kRange, kUntouched, '\n'},
        {"9223372036854775808", kRange, kUntouched, EOF},
        {"-9223372036854775809", kRange, kUntouched, EOF},
        {"18446744073709551621x", kRange, kUntouched, 'x'},
        {"0x10000000000000000g", kRange, kUntouched, 'g'},
        {"01000000000000000000000 ", kRange, kUntouched, ' '},
        {"", kNone, kUntouched, EOF},
        {" \t\n\v\f\r", kNone, kUntouched, EOF},
        {"+x", kNone, kUntouched, 'x'},
        {"q", kNone, kUntouched, 'q'},
    };
    const std::string padding(24, '#');
    for (const Anchor& anchor : anchors) {
        SCOPED_TRACE(operand_escape(anchor.text));
        const OperandOutcome outcome = operand_outcome(anchor.text, operand_read_int);
        ASSERT_TRUE(outcome.opened);
        EXPECT_EQ(outcome.result, anchor.result);
        EXPECT_EQ(outcome.value, anchor.value);
        EXPECT_EQ(outcome.next, anchor.next);
        const OperandOutcome in_place = operand_outcome(anchor.text + padding, operand_read_int,
                                                        {0, true});
        ASSERT_TRUE(in_place.opened);
        EXPECT_EQ(in_place.result, anchor.result) << "read in";
        EXPECT_EQ(in_place.value, anchor.value) << "read in";
        EXPECT_EQ(in_place.next, anchor.next == EOF ? '#' : anchor.next) << "read in";
    }
}

TEST(OperandReadInt, MatchesLibraryOnEveryCombination) {
    std::vector<std::string> texts;
    for (const std::string& space : operand_white_space()) {
        for (const std::string& sign : operand_signs()) {
            for (const std::string& body : operand_bodies()) {
                for (const std::string& end : operand_terminators()) {
                    std::string text = space;
                    text.append(sign).append(body).append(end);
                    texts.push_back(std::move(text));
                }
            }
        }
    }
    const OperandTally tally = operand_compare_all(texts);
    EXPECT_EQ(tally.mismatches, 0U);
    // The set must exercise every outcome.
    EXPECT_GT(tally.converted, 0U);
    EXPECT_GT(tally.out_of_range, 0U);
    EXPECT_LT(tally.converted + tally.out_of_range, tally.compared);
}

// One random piece: white space, a sign, a prefix, a run of digits, or a
// byte that ends or spoils a number.
// std::string(1, byte) stays as written: braces would make {1, byte} a
// two-byte string through the initializer-list constructor.
// NOLINTBEGIN(modernize-return-braced-init-list)
std::string operand_random_piece(std::mt19937& rng) {
    static const char kSpace[] = " \t\n\v\f\r";
    static const char kDecimal[] = "0123456789";
    static const char kHex[] = "0123456789abcdefABCDEF";
    static const char kStray[] = "+-xXgqz.#89";
    static const char* const kPrefixes[] = {"0", "0x", "0X", "00", "-0x", "+0"};
    switch (rng() % 8) {
        case 0:
            return std::string(1, kSpace[rng() % (sizeof kSpace - 1)]);
        case 1:
            return rng() % 2 == 0 ? "+" : "-";
        case 2:
            return kPrefixes[rng() % (sizeof kPrefixes / sizeof kPrefixes[0])];
        case 3:
        case 4: {
            // Long runs reach past 2^64 in every base.
            std::string run;
            const std::size_t length = 1 + rng() % 40;
            for (std::size_t i = 0; i < length; ++i) {
                run.push_back(kDecimal[rng() % (sizeof kDecimal - 1)]);
            }
            return run;
        }
        case 5: {
            std::string run;
            const std::size_t length = 1 + rng() % 24;
            for (std::size_t i = 0; i < length; ++i) {
                run.push_back(kHex[rng() % (sizeof kHex - 1)]);
            }
            return run;
        }
        case 6:
            return std::string(1, kStray[rng() % (sizeof kStray - 1)]);
        default: {
            static const char kEnds[] = {'\0', '\x80', '\xff', '\x7f', '\x01'};
            return std::string(1, kEnds[rng() % sizeof kEnds]);
        }
    }
}
// NOLINTEND(modernize-return-braced-init-list)

// Reads numbers from `text` one after another, with the library and with the
// reader on streams of `buffer_size` bytes (0: the library's own), until the
// library finds no number; the first read where the two differ in outcome,
// value or position, or "" when none does.
std::string operand_sequence_mismatch(const std::string& text, std::size_t buffer_size) {
    std::string library_bytes = text;
    std::string reader_bytes = text;
    std::FILE* library = fmemopen(library_bytes.data(), library_bytes.size(), "r");
    std::FILE* reader = fmemopen(reader_bytes.data(), reader_bytes.size(), "r");
    std::string mismatch = library == nullptr || reader == nullptr ? "fmemopen failed" : "";
    if (mismatch.empty() && buffer_size != 0 &&
        setvbuf(reader, nullptr, _IOFBF, buffer_size) != 0) {
        mismatch = "setvbuf failed";
    }
    for (int read = 0; mismatch.empty(); ++read) {
        std::int32_t expected = kUntouched;
        std::int32_t actual = kUntouched;
        const OperandInt library_result = operand_read_library(library, &expected);
        const OperandInt reader_result = operand_read_int(reader, &actual);
        const long library_at = std::ftell(library);
        const long reader_at = std::ftell(reader);
        if (library_result != reader_result || expected != actual || library_at != reader_at) {
            mismatch = "read " + std::to_string(read) + ": fscanf " +
                       operand_result_name(library_result) + " " + std::to_string(expected) +
                       " up to byte " + std::to_string(library_at) + "; the reader " +
                       operand_result_name(reader_result) + " " + std::to_string(actual) +
                       " up to byte " + std::to_string(reader_at);
        }
        if (library_result == OPERAND_INT_NONE) {
            break;
        }
    }
    if (library != nullptr) {
        (void)std::fclose(library);  // read only: nothing to lose
    }
    if (reader != nullptr) {
        (void)std::fclose(reader);
    }
    return mismatch;
}

// Long runs of numbers on one stream, as a script has them: the reader's
// in-place path is taken and declined as the buffer's end comes near, at
// every place of a number, for buffers of several sizes.
TEST(OperandReadInt, MatchesLibraryReadAfterRead) {
    std::mt19937 rng(0x5e0e1U);  // fixed seed: the same texts on every run
    static const char* const kSeparators[] = {" ", "\n", "\n\t ", "\r\n"};
    static const char* const kNumbers[] = {"1",
                                           "-7",
                                           "+42",
                                           "123456",
                                           "-9876543",
                                           "12345678",
                                           "123456789",
                                           "2147483648",
                                           "-2147483649",
                                           "4294967296",
                                           "1234567890123456",
                                           "12345678901234567",
                                           "99999999999999999999",
                                           "0x1f",
                                           "017",
                                           "0"};
    constexpr std::size_t kSequenceBuffers[] = {0, 1, 8, 13, 16, 17, 24, 64};
    for (int sequence = 0; sequence < 40; ++sequence) {
        std::string text;
        for (int number = 0; number < 200; ++number) {
            text += kSeparators[rng() % (sizeof kSeparators / sizeof kSeparators[0])];
            text += kNumbers[rng() % (sizeof kNumbers / sizeof kNumbers[0])];
        }
        text += "\n";
        for (std::size_t buffer_size : kSequenceBuffers) {
            EXPECT_EQ(operand_sequence_mismatch(text, buffer_size), "")
                << "sequence " << sequence << ", buffer of " << buffer_size;
        }
    }
}

TEST(OperandReadInt, MatchesLibraryOnSeededRandomMixes) {
    std::mt19937 rng(0x0e2e1U);  // fixed seed: the same texts on every run
    std::vector<std::string> texts;
    constexpr int kTexts = 150000;
    texts.reserve(kTexts);
    for (int i = 0; i < kTexts; ++i) {
        std::string text;
        const std::uint32_t pieces = rng() % 7;  // 0 pieces: empty input
        for (std::uint32_t p = 0; p < pieces; ++p) {
            text += operand_random_piece(rng);
        }
        texts.push_back(text);
    }
    const OperandTally tally = operand_compare_all(texts);
    EXPECT_EQ(tally.mismatches, 0U);
    EXPECT_GT(tally.converted, 0U);
    EXPECT_GT(tally.out_of_range, 0U);
    EXPECT_LT(tally.converted + tally.out_of_range, tally.compared);
}

// Where the reads of a stream end, chosen chunk by chunk (chunked_stream.h),
// and the stale bytes that an earlier, longer chunk leaves past the end of
// a shorter one. The numbers of each row are compared with fscanf reading
// the same bytes in one piece.
// 41 bytes of numbers whose bytes 19 and 20 are white space, bytes that are
// no digits.
const std::string kNonDigitAt20 = " 100000000000000000  2 33333333333333333\n";
// 20 bytes: a number read in place, then white space, a sign and the first
// 15 digits of a number that the next chunk goes on with. The white space
// is two bytes, so that the in-place reader has the room it asks for and
// looks at its bound.
const std::string kSignAnd15Digits = " 7  -123456789012345";

const ChunkedCase kChunkedIntCases[] = {
    // The in-place reader sees the sign and fifteen digits after white
    // space, one byte short of its room; the stale byte past them must not
    // end the number.
    {"sign_and_15_digits_then_stale_non_digit", {kNonDigitAt20, kSignAnd15Digits, "6789\n"}},
    {"sign_and_15_digits_of_a_fresh_buffer", {kSignAnd15Digits, "6789\n"}},
    {"16_digits_then_stale_non_digit", {kNonDigitAt20, " 7  1234567890123456", "789\n"}},
    // White space up to a read's end, the number in the next.
    {"white_space_at_a_read_end", {kNonDigitAt20, " 12 \n\t ", "-345\n"}},
    // A number over three reads; hexadecimal and octal over two.
    {"digits_over_three_reads", {" 12", "3456789012345678901", "23 4\n"}},
    {"hexadecimal_prefix_at_a_read_end", {kNonDigitAt20, " 0x", "7fffffff 1\n"}},
    {"octal_over_two_reads", {" 017", "77 1\n"}},
    // A sign alone at the end of input, and a number cut by it.
    {"sign_at_the_end", {kNonDigitAt20, " -"}},
    {"digits_at_the_end", {kNonDigitAt20, " 1234567890123456"}},
};

struct ChunkedIntReads : ChunkedReadsTest {};

TEST_P(ChunkedIntReads, MatchTheLibrary) {
    ASSERT_TRUE(chunked_streams_open(&streams, GetParam().chunks));
    std::FILE* library = streams.whole;
    std::FILE* reader = streams.chunked;
    int numbers = 0;
    for (int read = 0;; ++read) {
        std::int32_t expected = kUntouched;
        std::int32_t actual = kUntouched;
        const OperandInt result = operand_read_library(library, &expected);
        ASSERT_EQ(operand_read_int(reader, &actual), result) << "read " << read;
        ASSERT_EQ(actual, expected) << "read " << read;
        if (result == OPERAND_INT_NONE) {
            break;
        }
        ++numbers;
    }
    EXPECT_EQ(chunked_rest(reader), chunked_rest(library));
    EXPECT_GT(numbers, 1);  // every row reads past its first chunk
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkedIntReads, testing::ValuesIn(kChunkedIntCases),
                         chunked_case_name);

}  // namespace
