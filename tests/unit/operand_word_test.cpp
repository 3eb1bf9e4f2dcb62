// operand_read_word against the word-reading rule written out plainly, one
// getc at a time, read after read on one stream of many operands: the reader
// takes a word in place when the stream's buffer holds it, and byte by byte
// near the buffer's end or for a long or odd word, and both ways must agree
// with the rule in the result, the bytes stored, the zeros after the NUL and
// the place where the stream is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "drivers/io/char_class.h"
#include "drivers/io/operand.h"
#include "drivers/io/word.h"
#include "tests/support/chunked_stream.h"

namespace {

constexpr std::size_t kBufferBytes = TEXT_BUFFER_SIZE;

// The rule: one separator byte that must be white space, then word bytes,
// at most 128 of them, up to the byte that ends the word, which is consumed
// when it is white space and else given back; a word needs at least one
// byte, and end of input ends it too.
bool rule_read_word(std::FILE* in, std::string* word) {
    word->clear();
    int byte = std::getc(in);
    if (byte == EOF || !char_is_space(byte)) {
        return false;
    }
    constexpr auto kCapacity = static_cast<std::size_t>(TEXT_CAPACITY);
    for (byte = std::getc(in); char_is_word_byte(byte) && word->size() < kCapacity;
         byte = std::getc(in)) {
        word->push_back(static_cast<char>(byte));
    }
    if (byte != EOF && !char_is_space(byte)) {
        (void)std::ungetc(byte, in);  // one byte: always given back
    }
    return !word->empty();
}

// The stored word as word.h lays it out, or why it is not that: its bytes,
// the NUL after them and zeros to the end of the NUL's sixteen-byte block.
std::string stored_mismatch(const char* buffer, const std::string& word) {
    if (std::string(buffer, word.size()) != word) {
        return "the bytes differ";
    }
    const std::size_t padded_end = std::min(kBufferBytes, (word.size() / 16 + 1) * 16);
    for (std::size_t at = word.size(); at < padded_end; ++at) {
        if (buffer[at] != '\0') {
            return "byte " + std::to_string(at) + " after the word is not zero";
        }
    }
    return "";
}

// How the reader's stream is set up: its buffer's size (0: the library's
// own) and whether the buffer is read in before the first word, as it is
// for every operand after a script's first.
struct WordSetup {
    std::size_t buffer_size;
    bool primed;
};

constexpr WordSetup kWordSetups[] = {
    {0, false}, {0, true}, {1, false}, {8, true}, {17, true}, {18, true}, {24, true}, {64, true},
};

// Reads words from `text` by the rule and by the reader, each read where the
// last one left off, until the rule's stream is at its end; the first
// difference, or "" when there is none. A read that yields no word still
// consumes a byte, its separator, unless the input has ended. Counts the
// words read in *words.
std::string word_sequence_mismatch(const std::string& text, WordSetup setup, std::size_t* words) {
    std::string rule_bytes = text;
    std::string reader_bytes = text;
    std::FILE* rule = fmemopen(rule_bytes.data(), rule_bytes.size(), "r");
    std::FILE* reader = fmemopen(reader_bytes.data(), reader_bytes.size(), "r");
    std::string mismatch = rule == nullptr || reader == nullptr ? "fmemopen failed" : "";
    if (mismatch.empty() && setup.buffer_size != 0 &&
        setvbuf(reader, nullptr, _IOFBF, setup.buffer_size) != 0) {
        mismatch = "setvbuf failed";
    }
    if (mismatch.empty() && setup.primed && std::ungetc(std::getc(reader), reader) == EOF) {
        mismatch = "the buffer could not be read in";
    }
    for (int read = 0; mismatch.empty(); ++read) {
        std::string word;
        char buffer[kBufferBytes];
        std::memset(buffer, 'X', sizeof buffer);
        const bool expected = rule_read_word(rule, &word);
        const bool actual = operand_read_word(reader, buffer);
        const long rule_at = std::ftell(rule);
        const long reader_at = std::ftell(reader);
        const std::string prefix = "read " + std::to_string(read) + ": ";
        if (expected != actual) {
            mismatch = prefix + (expected ? "the rule yields a word, the reader none"
                                          : "the reader yields a word, the rule none");
        } else if (rule_at != reader_at) {
            mismatch = prefix + "the rule stops at byte " + std::to_string(rule_at) +
                       ", the reader at " + std::to_string(reader_at);
        } else if (expected && !stored_mismatch(buffer, word).empty()) {
            mismatch = prefix + stored_mismatch(buffer, word);
        }
        if (!expected && std::feof(rule) != 0) {
            break;
        }
        *words += expected ? 1 : 0;
    }
    if (rule != nullptr) {
        (void)std::fclose(rule);  // read only: nothing to lose
    }
    if (reader != nullptr) {
        (void)std::fclose(reader);
    }
    return mismatch;
}

// A word of `length` bytes drawn from letters and, now and then, bytes that
// are unusual but still word bytes (controls, DEL, NUL, punctuation).
std::string random_word(std::mt19937& rng, std::size_t length) {
    static const char kOdd[] = {'\0', '\x01', '\x08', '\x0e', '\x1f', '\x7f', '\'', '!', '~'};
    std::string word;
    for (std::size_t i = 0; i < length; ++i) {
        word.push_back(rng() % 16 == 0 ? kOdd[rng() % sizeof kOdd]
                                       : static_cast<char>('a' + rng() % 26));
    }
    return word;
}

// Scripts' worth of operands: mostly ordinary words with every separator and
// end, lengths around the eight- and sixteen-byte steps and up to past the
// cap, now and then an operand that fails, and in every other sequence a
// last word that the end of input ends. A byte of 0x80 or above that ends a
// word stays, so the next operand fails on it as a separator.
TEST(OperandReadWord, FollowsTheRuleReadAfterRead) {
    std::mt19937 rng(0x30a5U);  // fixed seed: the same texts on every run
    static const char kSpaces[] = {' ', '\t', '\n', '\v', '\f', '\r'};
    static const char kEnds[] = {' ', '\t', '\n', '\v', '\f', '\r', '\x80', '\xff'};
    static const std::size_t kLengths[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 127, 128};
    std::size_t words = 0;
    for (int sequence = 0; sequence < 60; ++sequence) {
        std::string text;
        for (int word = 0; word < 150; ++word) {
            const std::size_t length =
                rng() % 4 == 0 ? kLengths[rng() % (sizeof kLengths / sizeof kLengths[0])]
                               : 3 + rng() % 8;
            text.push_back(kSpaces[rng() % sizeof kSpaces]);
            text += random_word(rng, length);
            text.push_back(kEnds[rng() % sizeof kEnds]);
            if (rng() % 300 == 0) {
                // A word past the cap (its rest is then no separator), a bad
                // separator or an empty word.
                static const char* const kFailures[] = {"x", "  ", nullptr};
                const char* failure = kFailures[rng() % 3];
                text += failure != nullptr ? std::string(failure)
                                           : " " + random_word(rng, 129 + rng() % 12) + "\n";
            }
        }
        if (sequence % 2 == 1) {
            text += " " +
                    random_word(rng, kLengths[rng() % (sizeof kLengths / sizeof kLengths[0])]);
        }
        for (const WordSetup& setup : kWordSetups) {
            EXPECT_EQ(word_sequence_mismatch(text, setup, &words), "")
                << "sequence " << sequence << ", buffer of " << setup.buffer_size
                << (setup.primed ? ", read in" : "");
        }
    }
    // Most operands are words.
    EXPECT_GT(words, 60U * 8U * 100U);
    std::printf("[ words    ] %zu words compared\n", words);
}

// Where the reads of a stream end, chosen chunk by chunk (chunked_stream.h),
// and the stale bytes that an earlier, longer chunk leaves past the end of
// a shorter one. The words of each row are compared with the rule read on
// the same bytes in one piece.
// 63 bytes, then 62: two words read whole, whose byte 21 is white space (a
// separator) in the first and a word byte in the second.
const std::string kSpaceAt21 = " " + std::string(19, 'a') + "  " + std::string(40, 'b') + "\n";
const std::string kWordByteAt21 = " " + std::string(21, 'a') + " " + std::string(38, 'b') + "\n";
// 21 bytes: a word read in place, then a separator and the first 15 bytes
// of a word that the next chunk ends.
const std::string kFirst15 = " abc  " + std::string(15, 'c');

const ChunkedCase kChunkedWordCases[] = {
    // The in-place reader sees sixteen bytes, one short of its room; the
    // byte past them, white space, must not end the word.
    {"first_15_bytes_then_stale_space", {kSpaceAt21, kFirst15, "ddd\n"}},
    {"first_15_bytes_then_stale_word_byte", {kWordByteAt21, kFirst15, "ddd\n"}},
    {"first_15_bytes_of_a_fresh_buffer", {kFirst15, "ddd\n"}},
    // A word over three reads, each ending inside it.
    {"word_over_three_reads", {" ab", "cdefghijklmnopqrstuvwxyz01", "23\n"}},
    // The separator at one read's end, the word in the next.
    {"separator_at_a_read_end", {kSpaceAt21, " word ", " ", "word\n"}},
    // A full word whose last byte ends a read: the next read's first byte
    // ends it, whatever it is, consumed when it is white space and else
    // left; a byte of 0x80 or above at a read's start likewise.
    {"full_word_at_a_read_end", {" " + std::string(TEXT_CAPACITY, 'f'), "g h\n"}},
    {"full_word_then_space", {" " + std::string(TEXT_CAPACITY, 'f'), " h\n"}},
    {"full_word_then_high_byte", {" " + std::string(TEXT_CAPACITY, 'f'), "\x80 h\n"}},
    {"high_byte_at_a_read_start", {kSpaceAt21, " abc", "\xff def\n"}},
    // The input ends right after the word: the word is taken, a full one
    // too; a 129th byte stays.
    {"end_right_after_a_word", {kSpaceAt21, " abcdefghijklmnopqrst"}},
    {"end_right_after_a_full_word",
     {kSpaceAt21, " " + std::string(100, 'f'), std::string(28, 'g')}},
    {"end_right_after_a_129th_byte", {" " + std::string(TEXT_CAPACITY, 'f'), "g"}},
    {"end_in_the_separator", {kSpaceAt21, " "}},
};

struct ChunkedWordReads : ChunkedReadsTest {};

TEST_P(ChunkedWordReads, FollowTheRule) {
    ASSERT_TRUE(chunked_streams_open(&streams, GetParam().chunks));
    std::FILE* rule = streams.whole;
    std::FILE* reader = streams.chunked;
    for (int read = 0;; ++read) {
        std::string word;
        char buffer[kBufferBytes];
        std::memset(buffer, 'X', sizeof buffer);
        const bool expected = rule_read_word(rule, &word);
        ASSERT_EQ(operand_read_word(reader, buffer), expected) << "read " << read;
        if (!expected) {
            break;
        }
        ASSERT_EQ(stored_mismatch(buffer, word), "") << "read " << read << ", word " << word;
    }
    EXPECT_EQ(chunked_rest(reader), chunked_rest(rule));
}

INSTANTIATE_TEST_SUITE_P(Cases, ChunkedWordReads, testing::ValuesIn(kChunkedWordCases),
                         chunked_case_name);

}  // namespace
