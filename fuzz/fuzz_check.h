// What every fuzz target shares: the entry point that libFuzzer (or the
// replay driver) calls with one input, and the one way a target reports a
// broken property. A failure prints what broke and aborts, so that libFuzzer
// saves the input as a crash and the replay driver dies with it.
#ifndef FUZZ_FUZZ_CHECK_H
#define FUZZ_FUZZ_CHECK_H

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Prints the printf-style message and aborts.
[[noreturn]] void fuzz_fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Aborts with the printf-style message when `holds` is false.
void fuzz_expect(bool holds, const char* format, ...) __attribute__((format(printf, 2, 3)));

#endif
