// The four programs: each entry point runs one whole script on the given
// streams and returns the run status, which main returns as the exit status.
// The item functions are public so that tests can reach them directly.
#ifndef DRIVERS_PROGRAMS_H
#define DRIVERS_PROGRAMS_H

#include <cstdint>
#include <cstdio>

#include "drivers/command_loop.h"

// text_driver: words, ordered byte by byte. A text item is a bare
// TEXT_CAPACITY + 1 byte buffer holding a NUL-terminated word.
int text_driver_run(const DriverIo* io);
// A new word read by the word-reading rule, or null (no memory, bad
// separator, empty word, end of input, a failed read); consumed bytes stay
// consumed.
char* read_text_item(std::FILE* in);
// strcmp of the two texts, passed on unchanged.
std::int32_t compare_text_items(const void* first, const void* second);
// Frees the buffer; null is ignored.
void release_text_item(void* item);
// The item as its trace lines show it: '<text>' (an ItemWriter).
char* write_text_item(char* cursor, const void* item);

// pair_driver: (key, word) pairs, ordered by key, then by word.
struct PairItem {
    std::int32_t key;
    char* text;  // owned, TEXT_CAPACITY + 1 bytes
};
int pair_driver_run(const DriverIo* io);
// Text buffer, then the key by "%i", then the word by the word-reading rule,
// then the record. Null on any failure, with nothing left allocated.
PairItem* read_pair_item(std::FILE* in);
// 1 or -1 when the keys differ (compared, never subtracted); else strcmp of
// the texts, passed on unchanged.
std::int32_t compare_pair_items(const void* first, const void* second);
// Frees the text (when there is one), then the record; null is ignored.
void release_pair_item(void* item);
// The item as its trace lines show it: (<key>, '<text>') (an ItemWriter).
char* write_pair_item(char* cursor, const void* item);

// boxed_int_driver: integers, each in a heap cell of its own.
int boxed_int_driver_run(const DriverIo* io);
// -1, 0 or 1 by signed comparison of the two cells, without overflow.
std::int32_t compare_int_items(const void* first, const void* second);
// Frees the cell; null is ignored.
void release_int_item(void* item);

// int_driver: plain values in the process-wide int_queue, cleared at the end
// of every run.
int int_driver_run(const DriverIo* io);

#endif
