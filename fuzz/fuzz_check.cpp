#include "fuzz/fuzz_check.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fuzz_fail_with(const char* format, std::va_list arguments) {
    std::fputs("fuzz check failed: ", stderr);
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    std::abort();
}

}  // namespace

void fuzz_fail(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    fuzz_fail_with(format, arguments);
}

void fuzz_expect(bool holds, const char* format, ...) {
    if (holds) {
        return;
    }
    std::va_list arguments;
    va_start(arguments, format);
    fuzz_fail_with(format, arguments);
}
