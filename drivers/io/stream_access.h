// Everything of the programs that is glibc's own, in one file: the read and
// write pointers and ends of its FILE, which its getc_unlocked and
// putc_unlocked use, and its unlocked forms of fwrite and ferror (each
// program has one thread, so the stream's lock buys nothing). Elsewhere, or
// when the build asks for the portable stdio path (QUEUE_PORTABLE_STDIO),
// the same operations go through ISO C's calls. Either way a stream is left
// exactly as the standard calls would leave it.
//
// What the portable build needs of the C library: ISO C's stdio, and
// POSIX's getc_unlocked, which the readers and the command loop call. That
// build is compiled with stdio_poison.h forced in, so that a GNU name or a
// FILE field used anywhere in the programs fails to compile.
#ifndef DRIVERS_IO_STREAM_ACCESS_H
#define DRIVERS_IO_STREAM_ACCESS_H

#include <cstddef>
#include <cstdio>

#if defined(__GLIBC__) && !defined(QUEUE_PORTABLE_STDIO)
#define STREAM_BUFFER_ACCESS 1
#else
#define STREAM_BUFFER_ACCESS 0
#endif

// Where a line of up to `capacity` bytes can be written straight into the
// stream's buffer, or null when the buffer has less room (none at all when
// the stream is line-buffered or unbuffered, whose glibc buffer end stays at
// the write pointer so that every byte passes the library's own checks).
inline char* stream_write_room(std::FILE* stream, std::size_t capacity) {
#if STREAM_BUFFER_ACCESS
    if (static_cast<std::size_t>(stream->_IO_write_end - stream->_IO_write_ptr) >= capacity) {
        return stream->_IO_write_ptr;
    }
#else
    static_cast<void>(stream);
    static_cast<void>(capacity);
#endif
    return nullptr;
}

// Takes the bytes written from stream_write_room's place up to `end` into the
// buffer, as putc_unlocked of each would.
inline void stream_write_commit(std::FILE* stream, char* end) {
#if STREAM_BUFFER_ACCESS
    stream->_IO_write_ptr = end;
#else
    static_cast<void>(stream);
    static_cast<void>(end);
#endif
}

// Gives back `byte`, the byte that getc_unlocked has just returned from the
// stream (not EOF), so that the next read returns it again: what ungetc
// does with the byte just read. With glibc that is stepping the read pointer
// back over it, since no getc leaves the pointer anywhere but one past the
// byte it returned (also when it had to read the buffer in first); elsewhere
// it is ungetc, which always succeeds for one byte.
inline void stream_unget(std::FILE* stream, int byte) {
#if STREAM_BUFFER_ACCESS
    static_cast<void>(byte);
    --stream->_IO_read_ptr;
#else
    static_cast<void>(ungetc(byte, stream));
#endif
}

// The bytes that the stream's buffer holds and that no read has consumed
// yet, from *bytes on; their count, 0 without direct access. A reader
// looks at them in place, consumes what it took with stream_consume, and
// goes on byte by byte (getc, stream_unget) at the end of them: that is the
// only way to read more in, and the only way without direct access.
inline std::size_t stream_buffered(std::FILE* stream, const char** bytes) {
#if STREAM_BUFFER_ACCESS
    *bytes = stream->_IO_read_ptr;
    return static_cast<std::size_t>(stream->_IO_read_end - stream->_IO_read_ptr);
#else
    static_cast<void>(stream);
    *bytes = nullptr;
    return 0;
#endif
}

// Consumes `count` of the bytes that stream_buffered has shown.
inline void stream_consume(std::FILE* stream, std::size_t count) {
#if STREAM_BUFFER_ACCESS
    stream->_IO_read_ptr += count;
#else
    static_cast<void>(stream);
    static_cast<void>(count);
#endif
}

// Whether the stream's error indicator is set: ferror.
inline bool stream_error(std::FILE* stream) {
#if STREAM_BUFFER_ACCESS
    return ferror_unlocked(stream) != 0;
#else
    return std::ferror(stream) != 0;
#endif
}

// Hands `count` bytes to the stream as fwrite does; a failure shows in
// the error indicator.
inline void stream_write(std::FILE* stream, const char* bytes, std::size_t count) {
#if STREAM_BUFFER_ACCESS
    static_cast<void>(fwrite_unlocked(bytes, 1, count, stream));
#else
    static_cast<void>(std::fwrite(bytes, 1, count, stream));
#endif
}

#endif
