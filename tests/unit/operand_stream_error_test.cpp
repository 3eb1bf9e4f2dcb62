// Both operand readers on a stream that is already in error: they yield
// nothing, take none of the bytes that the stream's buffer still holds (which
// the in-place paths could read straight from it) and read nothing more from
// the source (which getc would do, since a read error is not final). The
// error is set by a write to the read-only stream, which leaves its buffer
// as it is; the rows read from fmemopen's buffer, where the in-place paths
// can take the operand, and from a chunked stream (chunked_stream.h) whose
// buffer holds too little for them, or nothing at all.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "drivers/io/operand.h"
#include "drivers/io/word.h"
#include "tests/support/chunked_stream.h"

namespace {

enum ErrorReader { READ_INT, READ_WORD };

struct StreamErrorCase {
    const char* name;
    ErrorReader reader;
    bool whole;  // fmemopen's stream, else the chunked one
    std::vector<std::string> chunks;
    std::size_t taken;  // bytes read before the error; 0: the buffer only read in
};

void PrintTo(const StreamErrorCase& c, std::ostream* os) {
    *os << c.name;
}

const StreamErrorCase kStreamErrorCases[] = {
    // Sixteen bytes and more after the operand's start: the in-place paths'.
    {"int_in_place", READ_INT, true, {"  12345 678 9101112 13141516\n"}, 0},
    {"word_in_place", READ_WORD, true, {" apple pear plum fig kiwi lime\n"}, 0},
    // Buffered, but too few bytes for the in-place paths.
    {"int_buffered", READ_INT, false, {" 0x1f 7\n", " 8\n"}, 0},
    {"word_buffered", READ_WORD, false, {" apple\n", " pear\n"}, 0},
    // The buffer used up: the next byte would come from the source.
    {"int_buffer_empty", READ_INT, false, {" 7", " 8\n"}, 2},
    {"word_buffer_empty", READ_WORD, false, {"a", " apple\n"}, 1},
};

struct OperandStreamError : ::testing::TestWithParam<StreamErrorCase> {
    ChunkedStreams streams{};

    void TearDown() override {
        chunked_streams_close(&streams);
    }
};

TEST_P(OperandStreamError, YieldsNothingAndTakesNothing) {
    const StreamErrorCase& c = GetParam();
    ASSERT_TRUE(chunked_streams_open(&streams, c.chunks));
    std::FILE* in = c.whole ? streams.whole : streams.chunked;
    if (c.taken == 0) {
        ASSERT_NE(std::ungetc(std::getc(in), in), EOF);
    }
    for (std::size_t at = 0; at < c.taken; ++at) {
        ASSERT_NE(std::getc(in), EOF);
    }
    ASSERT_EQ(std::fputc('x', in), EOF);
    ASSERT_NE(std::ferror(in), 0) << "the write did not set the error indicator";

    bool yielded = false;
    if (c.reader == READ_INT) {
        constexpr std::int32_t kUntouched = 0x5eed5eed;
        std::int32_t value = kUntouched;
        yielded = operand_read_int(in, &value) != OPERAND_INT_NONE;
        EXPECT_EQ(value, kUntouched);
    } else {
        char buffer[TEXT_BUFFER_SIZE];
        std::memset(buffer, 'X', sizeof buffer);
        yielded = operand_read_word(in, buffer);
        EXPECT_EQ(std::string(buffer, sizeof buffer), std::string(sizeof buffer, 'X'));
    }
    EXPECT_FALSE(yielded);
    EXPECT_NE(std::ferror(in), 0);
    const std::size_t chunks_read = streams.source.next;
    std::clearerr(in);
    EXPECT_EQ(chunked_rest(in), streams.text.substr(c.taken));
    if (!c.whole) {
        // Every row's first chunk was read in before the error, and only it.
        EXPECT_EQ(chunks_read, 1U) << "the source was read after the error";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OperandStreamError, testing::ValuesIn(kStreamErrorCases),
                         [](const testing::TestParamInfo<StreamErrorCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
