// A stream whose reads return the chunks that a test chooses, one chunk a
// read, so that a reader meets the end of the buffered data exactly where
// the test wants it. glibc reads every chunk into the start of the stream's
// buffer, so the bytes of an earlier, longer chunk stay behind past the end
// of a shorter one: stale bytes that no reader may take for data. The
// fixture at the end runs a table of such rows under GoogleTest.
#ifndef TESTS_SUPPORT_CHUNKED_STREAM_H
#define TESTS_SUPPORT_CHUNKED_STREAM_H

#include <gtest/gtest.h>
#include <sys/types.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

struct ChunkedSource {
    std::vector<std::string> chunks;
    std::size_t next;  // the chunk that the next read returns
};

// The next chunk, or as much of it as fits (its rest then comes next); 0,
// end of input, once every chunk is out.
inline ssize_t chunked_source_read(void* cookie, char* buffer, std::size_t size) {
    auto* source = static_cast<ChunkedSource*>(cookie);
    if (source->next == source->chunks.size()) {
        return 0;
    }
    std::string& chunk = source->chunks[source->next];
    const std::size_t count = std::min(size, chunk.size());
    std::memcpy(buffer, chunk.data(), count);
    chunk.erase(0, count);
    if (chunk.empty()) {
        ++source->next;
    }
    return static_cast<ssize_t>(count);
}

// A read-only stream over `source`, which must outlive it; null on failure.
inline std::FILE* chunked_stream_open(ChunkedSource* source) {
    cookie_io_functions_t functions{};
    functions.read = chunked_source_read;
    return fopencookie(source, "r", functions);
}

// The chunks one after another: what a stream of any chunking reads.
inline std::string chunked_text(const std::vector<std::string>& chunks) {
    std::string text;
    for (const std::string& chunk : chunks) {
        text += chunk;
    }
    return text;
}

// Every byte left in the stream.
inline std::string chunked_rest(std::FILE* in) {
    std::string rest;
    for (int byte = std::getc(in); byte != EOF; byte = std::getc(in)) {
        rest.push_back(static_cast<char>(byte));
    }
    return rest;
}

// A row of a table of chunked reads: its name and its chunks, none empty.
struct ChunkedCase {
    const char* name;
    std::vector<std::string> chunks;
};

inline void PrintTo(const ChunkedCase& c, std::ostream* os) {
    *os << c.name;
}

// The test name of a row: its name.
inline std::string chunked_case_name(const ::testing::TestParamInfo<ChunkedCase>& info) {
    return info.param.name;
}

// The chunks of a row read in one piece (`whole`, by fmemopen) and chunk by
// chunk (`chunked`), for a reference and the reader under test.
struct ChunkedStreams {
    std::string text;
    ChunkedSource source;
    std::FILE* whole;
    std::FILE* chunked;
};

// Opens both in `streams`, which must stay where it is until closed; false
// when either could not be opened.
inline bool chunked_streams_open(ChunkedStreams* streams, const std::vector<std::string>& chunks) {
    streams->text = chunked_text(chunks);
    streams->source = ChunkedSource{chunks, 0};
    streams->whole = fmemopen(streams->text.data(), streams->text.size(), "r");
    streams->chunked = chunked_stream_open(&streams->source);
    return streams->whole != nullptr && streams->chunked != nullptr;
}

inline void chunked_streams_close(ChunkedStreams* streams) {
    // Both are read only: nothing to lose.
    for (std::FILE* stream : {streams->whole, streams->chunked}) {
        if (stream != nullptr) {
            (void)std::fclose(stream);
        }
    }
    streams->whole = nullptr;
    streams->chunked = nullptr;
}

// A table of rows, each test with the streams of its row to open; they
// are closed when the test ends, also when an ASSERT ended it early.
struct ChunkedReadsTest : ::testing::TestWithParam<ChunkedCase> {
    ChunkedStreams streams{};

    void TearDown() override {
        chunked_streams_close(&streams);
    }
};

#endif
