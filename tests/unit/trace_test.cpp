// The output helper must write exactly the bytes of the printf formats that
// the trace lines are defined by; every line is compared with snprintf of its
// format over extreme numbers and words.
#include "drivers/trace.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drivers/pair_item.h"
#include "drivers/text_item.h"

namespace {

// Collects what a trace call writes.
struct Capture {
    char* bytes;
    std::size_t size;
    std::FILE* stream;
};

Capture capture_open() {
    Capture capture{nullptr, 0, nullptr};
    capture.stream = open_memstream(&capture.bytes, &capture.size);
    return capture;
}

std::string capture_close(Capture* capture) {
    // Closing is what writes the stream's bytes out to the buffer.
    EXPECT_EQ(std::fclose(capture->stream), 0) << "the capture lost bytes";
    std::string text(capture->bytes, capture->size);
    std::free(capture->bytes);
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

constexpr std::int32_t kNumbers[] = {0, 7, -1, 10, -10, 99999, 2147483647, -2147483647 - 1};

// Braces would pick the initializer-list constructor: {length, fill} is
// not `length` copies of `fill`.
std::string word_of(std::size_t length, char fill) {
    return std::string(length, fill);  // NOLINT(modernize-return-braced-init-list)
}

TEST(Trace, IntegerLinesMatchTheirFormats) {
    for (std::int32_t value : kNumbers) {
        for (bool result : {false, true}) {
            Capture capture = capture_open();
            trace_result(capture.stream, "PUSH", trace_put_int_item, &value, result);
            trace_result(capture.stream, "INSERT", trace_put_int_item, &value, result);
            trace_result(capture.stream, "ERASE", trace_put_int_item, &value, result);
            trace_pop(capture.stream, trace_put_int_item, &value);
            trace_print(capture.stream, value, trace_put_int_item, &value);
            trace_print_null(capture.stream, value);
            trace_size(capture.stream, value);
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

TEST(Trace, TextAndPairLinesMatchTheirFormats) {
    // Empty, ordinary, quote marks, control bytes and a full word.
    const std::string words[] = {
        "", "apple", "it's", "a'b'c", "\x01\x7f", word_of(1, 'z'), word_of(TEXT_CAPACITY, 'w')};
    for (const std::string& word : words) {
        for (std::int32_t key : kNumbers) {
            // Positions are never negative in a run, but the line is defined
            // for any; the extremes are the widest.
            const std::int32_t position = key;
            char text[TEXT_CAPACITY + 1];
            (void)std::snprintf(text, sizeof text, "%s", word.c_str());  // every word fits
            PairItem pair{key, text};
            Capture capture = capture_open();
            trace_result(capture.stream, "INSERT", write_text_item, text, true);
            trace_pop(capture.stream, write_text_item, text);
            trace_print(capture.stream, position, write_text_item, text);
            trace_result(capture.stream, "ERASE", write_pair_item, &pair, false);
            trace_pop(capture.stream, write_pair_item, &pair);
            trace_print(capture.stream, position, write_pair_item, &pair);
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

TEST(Trace, TextEndsAtItsFirstNul) {
    const char text[] = "ab\0cd";
    Capture capture = capture_open();
    trace_pop(capture.stream, write_text_item, text);
    EXPECT_EQ(capture_close(&capture), "QUEUE POP VALUE 'ab'\n");
}

TEST(Trace, FixedLinesAreWrittenAsPutsWritesThem) {
    Capture capture = capture_open();
    trace_line(capture.stream, TRACE_CLEAR);
    trace_line(capture.stream, TRACE_EXIT);
    EXPECT_EQ(capture_close(&capture), "QUEUE CLEAR\nEXIT\n");
}

}  // namespace
