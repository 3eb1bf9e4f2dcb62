#include "tests/support/fail_new.h"

#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

long counted = 0;
long failed = 0;
long fail_at = 0;  // 0: nothing fails

bool fail_now() {
    ++counted;
    if (fail_at > 0 && counted == fail_at) {
        ++failed;
        return true;
    }
    return false;
}

}  // namespace

// The binary links with -Wl,--wrap=malloc (fail_alloc): the real malloc
// keeps these blocks out of the count of the project's own allocations.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" void* __real_malloc(std::size_t size);
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

// Every form that the tested code and the standard library call, so that
// each block is freed by the heap that made it: new and delete, the
// nothrow and sized forms; the array forms of the library call these.
void* operator new(std::size_t size) {
    void* block = fail_now() ? nullptr : __real_malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();  // operator new's own contract
    }
    return block;
}

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept {
    return fail_now() ? nullptr : __real_malloc(size == 0 ? 1 : size);
}

void operator delete(void* block) noexcept {
    std::free(block);
}

void operator delete(void* block, std::size_t /*size*/) noexcept {
    std::free(block);
}

void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept {
    std::free(block);
}

void fail_new_at(long n) {
    counted = 0;
    failed = 0;
    fail_at = n;
}

void fail_new_reset() {
    fail_new_at(0);
}

long fail_new_count() {
    return counted;
}

long fail_new_failures() {
    return failed;
}
