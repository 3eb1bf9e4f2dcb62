// Trace lines: the one output module of the programs' standard output
// while a script runs. It composes each line, hands it to the stream and
// keeps the first failed write's reason. The trace lines are every line
// that a command writes, the bytes of the printf formats
//   "QUEUE PUSH <item> RETURN VALUE %i\n"   (INSERT, ERASE likewise)
//   "QUEUE POP VALUE <item>\n"
//   "QUEUE PRINT ITEM[%d] = <item>\n"
//   "QUEUE SIZE: %d\n"
// and the fixed lines of TraceFixed, where <item> is what the program's
// ItemWriter writes. Not trace lines, and written elsewhere: the --help and
// --version texts (usage.cpp, by fprintf to standard output before any
// script is read) and the error messages (command_loop.cpp, by one raw write
// each to standard error).
//
// The stream's buffer holds after each line exactly what printf and puts
// would leave in it: a line goes straight into the buffer when the buffer
// has room for the longest line, as putc would put its bytes, and is
// otherwise handed over whole in one write (stream_access.h). A
// line-buffered or unbuffered stream always takes the write, so its lines
// are out as soon as they are complete.
#ifndef DRIVERS_IO_TRACE_H
#define DRIVERS_IO_TRACE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The longest item an ItemWriter may write: a pair with two extreme numbers
// and a full word, "(-2147483648, '<128 bytes>')".
constexpr std::size_t TRACE_ITEM_CAPACITY = 160;

// Writes one item as its trace lines show it, at most TRACE_ITEM_CAPACITY
// bytes from `cursor` on, and returns the end of what it wrote.
using ItemWriter = char* (*)(char* cursor, const void* item);

// The stream the trace lines go to, with the record of the first write that
// put it in error: the C library drops the buffer it failed to write, so a
// later flush may find nothing to write, and errno changes with later calls.
struct TraceOutput {
    std::FILE* stream;
    bool failed;  // a line found the stream in error
    int error;    // errno right after that line
};

// A stream with no failure recorded yet.
constexpr TraceOutput trace_output(std::FILE* stream) {
    return TraceOutput{stream, false, 0};
}

enum TraceOperation {
    TRACE_PUSH,
    TRACE_INSERT,
    TRACE_ERASE,
};

// The fixed lines: before 'c' clears the queue, at 'q', and at 'g' on an
// empty generic queue and on an empty int_queue (whose pop yields -1).
enum TraceFixed {
    TRACE_CLEAR,         // "QUEUE CLEAR"
    TRACE_EXIT,          // "EXIT"
    TRACE_POP_NULL,      // "QUEUE POP VALUE 'NULL'"
    TRACE_POP_NEGATIVE,  // "QUEUE POP VALUE IS NEGATIVE, QUEUE SEEMS TO BE EMPTY"
};

// The result shows as 1 or 0.
void trace_result(TraceOutput* out, TraceOperation operation, ItemWriter write, const void* item,
                  bool result);
void trace_pop(TraceOutput* out, ItemWriter write, const void* item);
void trace_print(TraceOutput* out, std::int32_t position, ItemWriter write, const void* item);
// The generic queues' line for a position that yields no item.
void trace_print_null(TraceOutput* out, std::int32_t position);
void trace_size(TraceOutput* out, std::int32_t size);
// A fixed line and its line end, as puts writes it.
void trace_fixed(TraceOutput* out, TraceFixed fixed);

// The error number of the first failed write of a trace line, or 0 when no
// line failed or errno held none; the record is forgotten.
int trace_take_write_error(TraceOutput* out);

// Pieces for ItemWriters: "%d" (at most 11 bytes) and "'%s'" of a word
// (at most 130 bytes: the text up to its NUL, and never more than a word's
// TEXT_CAPACITY bytes). `text` is a word as word.h lays it out, in its whole
// buffer of TEXT_BUFFER_SIZE bytes, and the piece may write bytes past its
// own end within its 130 bytes. Each returns the end of what it wrote.
char* trace_put_int(char* cursor, std::int32_t value);
char* trace_put_quoted(char* cursor, const char* text);
// The ItemWriter of both integer programs: the std::int32_t behind `value`.
char* trace_put_int_item(char* cursor, const void* value);

#endif
