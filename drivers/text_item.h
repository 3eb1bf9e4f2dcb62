// The text item of text_driver (text_driver.cpp): a bare word buffer of
// TEXT_BUFFER_SIZE bytes laid out as word.h says, ordered byte by byte. The
// functions are public so that tests can reach them directly.
#ifndef DRIVERS_TEXT_ITEM_H
#define DRIVERS_TEXT_ITEM_H

#include <cstdint>
#include <cstdio>

#include "drivers/io/word.h"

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

#endif
