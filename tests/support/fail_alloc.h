// Test-only allocation failure. Test binaries link with -Wl,--wrap=malloc,
// so every malloc call in the project's own objects goes through a counter
// that can be told to fail a chosen call; the shipped programs are linked
// without it and carry no hook. Calls made inside the C and C++ libraries
// (stdio buffers, operator new) are not counted.
#ifndef TESTS_SUPPORT_FAIL_ALLOC_H
#define TESTS_SUPPORT_FAIL_ALLOC_H

#include <cstddef>

// The nth counted allocation from now (1 = the very next) fails; later ones
// succeed again.
void fail_alloc_at(long n);
// The nth counted allocation from now and every one after it fail.
void fail_alloc_from(long n);
// No allocation fails; the count starts again at 0.
void fail_alloc_reset();
// Allocations counted since the last arm or reset, failed ones included.
long fail_alloc_count();
// Allocations that were made to fail since the last arm or reset.
long fail_alloc_failures();
// The bytes asked for by the last counted allocation, failed or not.
std::size_t fail_alloc_last_size();

#endif
