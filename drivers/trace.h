// Trace lines: the one output helper that every program writes through. The
// lines are the bytes of the printf formats
//   "QUEUE PUSH <item> RETURN VALUE %i\n"   (INSERT, ERASE likewise)
//   "QUEUE POP VALUE <item>\n"
//   "QUEUE PRINT ITEM[%d] = <item>\n"
//   "QUEUE SIZE: %d\n"
// and puts(line), where <item> is what the program's ItemWriter writes. They
// go through the unlocked stdio calls, since each program has one thread.
#ifndef DRIVERS_TRACE_H
#define DRIVERS_TRACE_H

#include <cstdint>
#include <cstdio>

// Writes one item as its trace lines show it.
using ItemWriter = void (*)(std::FILE* out, const void* item);

// `operation` is "PUSH", "INSERT" or "ERASE"; the result shows as 1 or 0.
void trace_result(std::FILE* out, const char* operation, ItemWriter write, const void* item,
                  bool result);
void trace_pop(std::FILE* out, ItemWriter write, const void* item);
void trace_print(std::FILE* out, std::int32_t position, ItemWriter write, const void* item);
// The generic queues' line for a position that yields no item.
void trace_print_null(std::FILE* out, std::int32_t position);
void trace_size(std::FILE* out, std::int32_t size);
// A fixed line and its line end, as puts writes it.
void trace_line(std::FILE* out, const char* line);

// Pieces for ItemWriters: "%d" and "'%s'".
void trace_int(std::FILE* out, std::int32_t value);
void trace_quoted(std::FILE* out, const char* text);

#endif
