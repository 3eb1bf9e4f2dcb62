// Trace lines: the one output helper that every program writes through. The
// lines are the bytes of the printf formats
//   "QUEUE PUSH <item> RETURN VALUE %i\n"   (INSERT, ERASE likewise)
//   "QUEUE POP VALUE <item>\n"
//   "QUEUE PRINT ITEM[%d] = <item>\n"
//   "QUEUE SIZE: %d\n"
// and puts of the fixed lines below, where <item> is what the program's
// ItemWriter writes. Each line is put together in a local buffer and handed
// to the stream in one unlocked write (each program has one thread), so the
// stream's buffering is the same as with printf and puts.
#ifndef DRIVERS_TRACE_H
#define DRIVERS_TRACE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>

// The longest item an ItemWriter may write: a pair with two extreme numbers
// and a full word, "(-2147483648, '<128 bytes>')".
constexpr std::size_t TRACE_ITEM_CAPACITY = 160;

// Writes one item as its trace lines show it, at most TRACE_ITEM_CAPACITY
// bytes from `cursor` on, and returns the end of what it wrote.
using ItemWriter = char* (*)(char* cursor, const void* item);

// `operation` is "PUSH", "INSERT" or "ERASE"; the result shows as 1 or 0.
void trace_result(std::FILE* out, const char* operation, ItemWriter write, const void* item,
                  bool result);
void trace_pop(std::FILE* out, ItemWriter write, const void* item);
void trace_print(std::FILE* out, std::int32_t position, ItemWriter write, const void* item);
// The generic queues' line for a position that yields no item.
void trace_print_null(std::FILE* out, std::int32_t position);
void trace_size(std::FILE* out, std::int32_t size);

// The fixed lines, written by trace_line: before 'c' clears the queue, at
// 'q', and at 'g' on an empty generic queue and on an empty int_queue (whose
// pop yields -1).
constexpr char TRACE_CLEAR[] = "QUEUE CLEAR";
constexpr char TRACE_EXIT[] = "EXIT";
constexpr char TRACE_POP_NULL[] = "QUEUE POP VALUE 'NULL'";
constexpr char TRACE_POP_NEGATIVE[] = "QUEUE POP VALUE IS NEGATIVE, QUEUE SEEMS TO BE EMPTY";
// A fixed line and its line end, as puts writes it.
void trace_line(std::FILE* out, const char* line);

// The error number of the write that first put `out` in error while a trace
// line went to it, or 0; the record is forgotten. The C library drops the
// buffer it failed to write, so a later flush may find nothing to write and
// errno may have changed since: the reason is kept from the failure itself.
// One stream is remembered at a time, the last to fail.
int trace_take_write_error(const std::FILE* out);

// Pieces for ItemWriters: "%d" (at most 11 bytes) and "'%s'" of a word
// (at most 130 bytes: the text up to its NUL, and never more than a word's
// 128 bytes). Each returns the end of what it wrote.
char* trace_put_int(char* cursor, std::int32_t value);
char* trace_put_quoted(char* cursor, const char* text);
// The ItemWriter of both integer programs: the std::int32_t behind `value`.
char* trace_put_int_item(char* cursor, const void* value);

#endif
