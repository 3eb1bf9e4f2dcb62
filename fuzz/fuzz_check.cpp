#include "fuzz/fuzz_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// The abort follows whether or not the message could be written.
[[noreturn]] void fuzz_fail_with(const char* format, std::va_list arguments) {
    (void)std::fputs("fuzz check failed: ", stderr);
    (void)std::vfprintf(stderr, format, arguments);
    (void)std::fputc('\n', stderr);
    std::abort();
}

}  // namespace

// C variadics on purpose: the printf format attribute lets the compiler check
// every message against its arguments.
void fuzz_fail(const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
    std::va_list arguments;
    va_start(arguments, format);
    fuzz_fail_with(format, arguments);
}

void fuzz_expect(bool holds, const char* format, ...) {  // NOLINT(cert-dcl50-cpp)
    if (holds) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    fuzz_fail_with(format, arguments);
}
