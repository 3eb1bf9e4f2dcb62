// The pair item of pair_driver (pair_driver.cpp): a (key, word) record,
// ordered by key, then by word. The functions are public so that tests can
// reach them directly.
#ifndef DRIVERS_PAIR_ITEM_H
#define DRIVERS_PAIR_ITEM_H

#include <cstdint>
#include <cstdio>

#include "drivers/io/word.h"

struct PairItem {
    std::int32_t key;
    char* text;  // owned, a word buffer of TEXT_BUFFER_SIZE bytes (word.h)
};

// Text buffer, then the key (operand_read_int), then the word by the
// word-reading rule, then the record. Null on any failure, with nothing left
// allocated; *key_out_of_range is then true when the key was a number that
// an int32_t cannot hold, and false for every other failure.
PairItem* read_pair_item(std::FILE* in, bool* key_out_of_range);
// 1 or -1 when the keys differ (compared, never subtracted); else strcmp of
// the texts, passed on unchanged.
std::int32_t compare_pair_items(const void* first, const void* second);
// Frees the text (when there is one), then the record; null is ignored.
void release_pair_item(void* item);
// The item as its trace lines show it: (<key>, '<text>') (an ItemWriter).
char* write_pair_item(char* cursor, const void* item);

#endif
