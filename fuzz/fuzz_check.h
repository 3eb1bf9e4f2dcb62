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

// When the library targets check their whole queue (every node, the
// cursor, the index), which costs a walk of it: after every step while the
// queue is short, so that the seeds and short inputs see each step whole,
// and in a longer one once the steps since the last such check reach a
// quarter of its length, at a cost per step that does not grow with it. A
// cheap check of results, calls and both ends follows every step, and a
// whole one the last.
struct FuzzWholeCheck {
    std::size_t steps_since;
};

inline constexpr std::size_t kFuzzWholeCheckShort = 32;
inline constexpr std::size_t kFuzzWholeCheckShare = 4;

// Counts one step; true when the whole check is due after it.
inline bool fuzz_whole_check_due(FuzzWholeCheck* schedule, std::size_t length) {
    schedule->steps_since += 1;
    if (length > kFuzzWholeCheckShort && schedule->steps_since * kFuzzWholeCheckShare < length) {
        return false;
    }
    schedule->steps_since = 0;
    return true;
}

// The state that the library targets' queues draw their heights from at
// the start of every input; any value but 0, which stands for the
// process's secret.
inline constexpr std::uint64_t kFuzzLevelState = 0x5DEECE66DULL;

#endif
