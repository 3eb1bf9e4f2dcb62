// The boxed integer item of boxed_int_driver (boxed_int_driver.cpp): a
// std::int32_t in a heap cell of its own, written by trace_put_int_item. The
// functions are public so that tests and benchmarks can reach them directly.
#ifndef DRIVERS_BOXED_INT_ITEM_H
#define DRIVERS_BOXED_INT_ITEM_H

#include <cstdint>

// -1, 0 or 1 by signed comparison of the two cells, without overflow.
std::int32_t compare_int_items(const void* first, const void* second);
// Frees the cell; null is ignored.
void release_int_item(void* item);

#endif
