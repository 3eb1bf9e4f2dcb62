// The output module must write exactly the bytes of the printf formats that
// the trace lines are defined by; every line is compared with snprintf of its
// format over extreme numbers and words, once composed in the stream's own
// buffer (fully buffered) and once handed over whole (unbuffered).
#include "drivers/io/trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "drivers/pair_item.h"
#include "drivers/text_item.h"

namespace {

// Collects what a trace call writes, in a temporary file.
struct Capture {
    TraceOutput out;
};

// Both ways a line reaches the stream: the library's buffer, where lines
// are composed in place, and none, where each is written whole.
constexpr int kBufferModes[] = {_IOFBF, _IONBF};

Capture capture_open(int mode) {
    Capture capture{trace_output(std::tmpfile())};
    if (capture.out.stream == nullptr) {
        std::abort();  // no temporary file: nothing could be tested
    }
    EXPECT_EQ(setvbuf(capture.out.stream, nullptr, mode, BUFSIZ), 0);
    return capture;
}

std::string capture_close(Capture* capture) {
    std::FILE* stream = capture->out.stream;
    std::string text;
    EXPECT_EQ(std::fflush(stream), 0) << "the capture lost bytes";
    std::rewind(stream);
    for (int byte = std::getc(stream); byte != EOF; byte = std::getc(stream)) {
        text.push_back(static_cast<char>(byte));
    }
    EXPECT_FALSE(capture->out.failed);
    (void)std::fclose(stream);  // read back above: nothing left to lose
    return text;
}

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // Far longer than any trace line; a line that does not fit would be a
    // fault of the test itself.
    char buffer[512];
    const int length = std::snprintf(buffer, sizeof buffer, pattern, args...);
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof buffer) {
        std::abort();
    }
    return {buffer, static_cast<std::size_t>(length)};
}

// Both sides of every digit count where the way of writing changes.
constexpr std::int32_t kNumbers[] = {
    0,        7,         -1,         10,          -10,        99,
    100,      9999,      10000,      99999,       999999,     1000000,
    99999999, 100000000, -999999999, -1000000000, 2147483647, -2147483647 - 1};

// Braces would pick the initializer-list constructor: {length, fill} is
// not `length` copies of `fill`.
std::string word_of(std::size_t length, char fill) {
    return std::string(length, fill);  // NOLINT(modernize-return-braced-init-list)
}

class Trace : public testing::TestWithParam<int> {};

TEST_P(Trace, IntegerLinesMatchTheirFormats) {
    for (std::int32_t value : kNumbers) {
        for (bool result : {false, true}) {
            Capture capture = capture_open(GetParam());
            trace_result(&capture.out, TRACE_PUSH, trace_put_int_item, &value, result);
            trace_result(&capture.out, TRACE_INSERT, trace_put_int_item, &value, result);
            trace_result(&capture.out, TRACE_ERASE, trace_put_int_item, &value, result);
            trace_pop(&capture.out, trace_put_int_item, &value);
            trace_print(&capture.out, value, trace_put_int_item, &value);
            trace_print_null(&capture.out, value);
            trace_size(&capture.out, value);
            std::string expected = format("QUEUE PUSH %d RETURN VALUE %i\n", value, result) +
                                   format("QUEUE INSERT %d RETURN VALUE %i\n", value, result) +
                                   format("QUEUE ERASE %d RETURN VALUE %i\n", value, result) +
                                   format("QUEUE POP VALUE %d\n", value) +
                                   format("QUEUE PRINT ITEM[%d] = %d\n", value, value) +
                                   format("QUEUE PRINT ITEM[%d] = 'NULL'\n", value) +
                                   format("QUEUE SIZE: %d\n", value);
            EXPECT_EQ(capture_close(&capture), expected) << "value " << value;
        }
    }
}

TEST_P(Trace, TextAndPairLinesMatchTheirFormats) {
    // Empty, ordinary, quote marks, control bytes, both sides of the steps
    // of eight bytes that a word is copied by, and a full word.
    const std::string words[] = {"",
                                 "apple",
                                 "it's",
                                 "a'b'c",
                                 "\x01\x7f",
                                 word_of(1, 'z'),
                                 word_of(7, 'e'),
                                 word_of(8, 'f'),
                                 word_of(15, 'g'),
                                 word_of(16, 'h'),
                                 word_of(17, 'i'),
                                 word_of(24, 'j'),
                                 word_of(TEXT_CAPACITY - 1, 'v'),
                                 word_of(TEXT_CAPACITY, 'w')};
    for (const std::string& word : words) {
        for (std::int32_t key : kNumbers) {
            // Positions are never negative in a run, but the line is defined
            // for any; the extremes are the widest.
            const std::int32_t position = key;
            char text[TEXT_CAPACITY + 1];
            (void)std::snprintf(text, sizeof text, "%s", word.c_str());  // every word fits
            PairItem pair{key, text};
            Capture capture = capture_open(GetParam());
            trace_result(&capture.out, TRACE_INSERT, write_text_item, text, true);
            trace_pop(&capture.out, write_text_item, text);
            trace_print(&capture.out, position, write_text_item, text);
            trace_result(&capture.out, TRACE_ERASE, write_pair_item, &pair, false);
            trace_pop(&capture.out, write_pair_item, &pair);
            trace_print(&capture.out, position, write_pair_item, &pair);
            std::string expected = format("QUEUE INSERT '%s' RETURN VALUE %i\n", text, 1) +
                                   format("QUEUE POP VALUE '%s'\n", text) +
                                   format("QUEUE PRINT ITEM[%d] = '%s'\n", position, text) +
                                   format("QUEUE ERASE (%d, '%s') RETURN VALUE %i\n", key, text,
                                          0) +
                                   format("QUEUE POP VALUE (%d, '%s')\n", key, text) +
                                   format("QUEUE PRINT ITEM[%d] = (%d, '%s')\n", position, key,
                                          text);
            EXPECT_EQ(capture_close(&capture), expected) << "word " << word << ", key " << key;
        }
    }
}

TEST_P(Trace, TextEndsAtItsFirstNul) {
    char text[TEXT_CAPACITY + 1] = "ab\0cd";
    Capture capture = capture_open(GetParam());
    trace_pop(&capture.out, write_text_item, text);
    EXPECT_EQ(capture_close(&capture), "QUEUE POP VALUE 'ab'\n");
}

TEST_P(Trace, FixedLinesAreWrittenAsPutsWritesThem) {
    Capture capture = capture_open(GetParam());
    trace_fixed(&capture.out, TRACE_CLEAR);
    trace_fixed(&capture.out, TRACE_EXIT);
    trace_fixed(&capture.out, TRACE_POP_NULL);
    trace_fixed(&capture.out, TRACE_POP_NEGATIVE);
    EXPECT_EQ(capture_close(&capture),
              "QUEUE CLEAR\nEXIT\nQUEUE POP VALUE 'NULL'\n"
              "QUEUE POP VALUE IS NEGATIVE, QUEUE SEEMS TO BE EMPTY\n");
}

// An item as long as an ItemWriter may write.
char* write_longest_item(char* cursor, const void*) {
    std::memset(cursor, 'x', TRACE_ITEM_CAPACITY);
    return cursor + TRACE_ITEM_CAPACITY;
}

// The longest line there can be: the widest position and the longest item.
// Under AddressSanitizer a line buffer that is too small is an overflow.
TEST_P(Trace, LongestLineFits) {
    const std::int32_t position = -2147483647 - 1;
    Capture capture = capture_open(GetParam());
    trace_print(&capture.out, position, write_longest_item, nullptr);
    trace_result(&capture.out, TRACE_INSERT, write_longest_item, nullptr, true);
    const std::string item = word_of(TRACE_ITEM_CAPACITY, 'x');
    EXPECT_EQ(capture_close(&capture),
              format("QUEUE PRINT ITEM[%d] = %s\n", position, item.c_str()) +
                  format("QUEUE INSERT %s RETURN VALUE 1\n", item.c_str()));
}

// "%d" of one number, and whether the piece kept to its 11 bytes.
struct IntPiece {
    std::string text;
    bool within_room;
};

IntPiece put_int_piece(std::int32_t value) {
    constexpr char kGuard = 0x55;
    char room[1 + 11 + 1];
    std::memset(room, kGuard, sizeof room);
    char* end = trace_put_int(room + 1, value);
    return {std::string(room + 1, static_cast<std::size_t>(end - (room + 1))),
            room[0] == kGuard && room[sizeof room - 1] == kGuard};
}

// Every place where the count of digits changes, on both sides and with
// both signs, the extremes, and a seeded sample of all 32-bit values.
TEST(TracePutInt, MatchesPrintfAcrossEveryDigitCount) {
    std::vector<std::int32_t> values = {0, 1, -1, 2147483647, -2147483647 - 1, -2147483647};
    for (std::int64_t power = 10; power <= 1000000000; power *= 10) {
        for (std::int64_t near = power - 1; near <= power + 1; ++near) {
            values.push_back(static_cast<std::int32_t>(near));
            values.push_back(static_cast<std::int32_t>(-near));
        }
    }
    std::mt19937 rng(0x1d1617U);  // fixed seed: the same values on every run
    for (int sample = 0; sample < 200000; ++sample) {
        // Sampled by digit count too, so that short numbers are not rare.
        values.push_back(static_cast<std::int32_t>(rng()) >> (rng() % 32U));
    }
    for (std::int32_t value : values) {
        const IntPiece piece = put_int_piece(value);
        ASSERT_EQ(piece.text, format("%d", value));
        ASSERT_TRUE(piece.within_room) << "value " << value;
    }
}

INSTANTIATE_TEST_SUITE_P(BufferModes, Trace, testing::ValuesIn(kBufferModes),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(info.param == _IOFBF ? "in_place" : "whole");
                         });

}  // namespace
