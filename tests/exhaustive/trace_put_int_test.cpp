// trace_put_int on every one of the 2^32 values, against a decimal counter
// that counts the magnitudes up one by one: each magnitude m from 0 to 2^31
// is written as m (when it is an int32_t) and as -m (from 1 on, 2^31 being
// the most negative value), which together are every value once. The
// magnitudes are shared out among one thread per core.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "drivers/io/trace.h"

namespace {

// The decimal digits of a magnitude, kept as text.
struct DecimalCounter {
    char digits[16];
    std::size_t length;
};

DecimalCounter decimal_counter(std::uint64_t magnitude) {
    DecimalCounter counter{};
    const int length = std::snprintf(counter.digits, sizeof counter.digits, "%llu",
                                     static_cast<unsigned long long>(magnitude));
    counter.length = length > 0 ? static_cast<std::size_t>(length) : 0;
    return counter;
}

void decimal_counter_step(DecimalCounter* counter) {
    std::size_t place = counter->length;
    while (place > 0 && counter->digits[place - 1] == '9') {
        counter->digits[--place] = '0';
    }
    if (place > 0) {
        ++counter->digits[place - 1];
        return;
    }
    // All nines: one digit more, a 1 followed by the zeros.
    std::memmove(counter->digits + 1, counter->digits, counter->length);
    counter->digits[0] = '1';
    ++counter->length;
}

struct RangeResult {
    std::uint64_t checked;
    std::uint64_t mismatches;
    std::int64_t first_mismatch;  // the value, when there is one
};

// Whether trace_put_int writes `value` as the counter's digits, after a
// minus sign when `negative`.
bool written_as(std::int32_t value, bool negative, const DecimalCounter& counter) {
    char room[16];
    const char* end = trace_put_int(room, value);
    const std::size_t sign = negative ? 1 : 0;
    return static_cast<std::size_t>(end - room) == sign + counter.length &&
           (!negative || room[0] == '-') &&
           std::memcmp(room + sign, counter.digits, counter.length) == 0;
}

// Every value whose magnitude lies in [low, high).
RangeResult check_magnitudes(std::uint64_t low, std::uint64_t high) {
    constexpr std::uint64_t kMostPositive = 2147483647U;
    RangeResult result{0, 0, 0};
    DecimalCounter counter = decimal_counter(low);
    for (std::uint64_t magnitude = low; magnitude < high; ++magnitude) {
        const auto bits = static_cast<std::uint32_t>(magnitude);
        if (magnitude <= kMostPositive) {
            ++result.checked;
            if (!written_as(static_cast<std::int32_t>(bits), false, counter) &&
                result.mismatches++ == 0) {
                result.first_mismatch = static_cast<std::int64_t>(magnitude);
            }
        }
        if (magnitude >= 1) {
            ++result.checked;
            if (!written_as(static_cast<std::int32_t>(0U - bits), true, counter) &&
                result.mismatches++ == 0) {
                result.first_mismatch = -static_cast<std::int64_t>(magnitude);
            }
        }
        decimal_counter_step(&counter);
    }
    return result;
}

TEST(TracePutIntExhaustive, EveryValueMatchesItsDecimal) {
    constexpr std::uint64_t kMagnitudes = (std::uint64_t{1} << 31U) + 1;  // 0 to 2^31
    const unsigned threads = std::max(1U, std::thread::hardware_concurrency());
    std::vector<RangeResult> results(threads);
    std::vector<std::thread> workers;
    for (unsigned index = 0; index < threads; ++index) {
        const std::uint64_t low = kMagnitudes * index / threads;
        const std::uint64_t high = kMagnitudes * (index + 1) / threads;
        workers.emplace_back(
            [&results, index, low, high] { results[index] = check_magnitudes(low, high); });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::uint64_t checked = 0;
    for (const RangeResult& result : results) {
        checked += result.checked;
        EXPECT_EQ(result.mismatches, 0U) << "first at " << result.first_mismatch;
    }
    EXPECT_EQ(checked, std::uint64_t{1} << 32U);
    std::printf("[ values   ] %llu values on %u threads\n",
                static_cast<unsigned long long>(checked), threads);
}

}  // namespace
