/*
 * Counts the malloc calls that arrive at __wrap_malloc and turns chosen ones into null returns,
 * passing the others to the real allocator. Arming zeroes both counters, so a position is relative
 * to the latest arm or reset.
 */
#include "tests/support/fail_alloc.h"

#include <cstddef>

namespace {

long counted = 0;
long failed = 0;
long fail_at = 0;  // 0: nothing fails
bool fail_onwards = false;
std::size_t last_size = 0;

void arm(long n, bool onwards) {
    counted = 0;
    failed = 0;
    fail_at = n;
    fail_onwards = onwards;
}

}  // namespace

// The linker's --wrap=malloc gives these two names; they cannot be others.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void* __real_malloc(std::size_t size);

extern "C" void* __wrap_malloc(std::size_t size) {
    ++counted;
    last_size = size;
    // Counting came first, so 1 means the next call. With fail_at 3, call 3 fails, and calls 4, 5
    // and later too if fail_onwards is set.
    if (fail_at > 0 && (counted == fail_at || (fail_onwards && counted > fail_at))) {
        ++failed;
        return nullptr;
    }
    return __real_malloc(size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

void fail_alloc_at(long n) {
    arm(n, false);
}

void fail_alloc_from(long n) {
    arm(n, true);
}

void fail_alloc_reset() {
    arm(0, false);
}

long fail_alloc_count() {
    return counted;
}

long fail_alloc_failures() {
    return failed;
}

std::size_t fail_alloc_last_size() {
    return last_size;
}
