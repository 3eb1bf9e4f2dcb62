// The integer cell callbacks of boxed_int_driver: the comparison gives
// exactly -1, 0 or 1 by signed comparison (never by subtraction, which would
// overflow on the extremes), and the release accepts null.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>

#include "drivers/boxed_int_item.h"

namespace {

struct IntCompareCase {
    std::int32_t first;
    std::int32_t second;
    std::int32_t expected;
};

constexpr IntCompareCase kIntCompareCases[] = {
    {0, 0, 0},
    {5, 3, 1},  // exactly 1, not the difference
    {3, 5, -1},
    {-7, -7, 0},
    {-1, 1, -1},
    {100, -100, 1},
    {INT32_MIN, INT32_MAX, -1},  // the difference overflows to 1
    {INT32_MAX, INT32_MIN, 1},   // the difference overflows to -1
    {INT32_MIN, INT32_MIN, 0},
    {INT32_MAX, INT32_MAX, 0},
    {INT32_MIN, 1, -1},  // INT32_MIN - 1 overflows to INT32_MAX
    {INT32_MAX, -1, 1},  // INT32_MAX + 1 overflows to INT32_MIN
    {INT32_MIN, 0, -1},
    {0, INT32_MIN, 1},
    {INT32_MAX - 1, INT32_MAX, -1},
    {INT32_MIN + 1, INT32_MIN, 1},
};

TEST(CompareIntItems, ReturnsExactlyMinusOneZeroOrOne) {
    for (const IntCompareCase& c : kIntCompareCases) {
        SCOPED_TRACE(testing::Message() << "first " << c.first << ", second " << c.second);
        EXPECT_EQ(compare_int_items(&c.first, &c.second), c.expected);
        EXPECT_EQ(compare_int_items(&c.second, &c.first), -c.expected);
    }
}

TEST(ReleaseIntItem, NullIsANoOp) {
    // Dereferencing or double-freeing would crash here or under the
    // sanitizer builds.
    release_int_item(nullptr);
    release_int_item(nullptr);
    auto* cell = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t)));
    // The analyzer takes this assertion as able to fail with cell not null,
    // and reports a leak on that return; the assertion fails only on null.
    // NOLINTNEXTLINE(clang-analyzer-unix.Malloc)
    ASSERT_NE(cell, nullptr);
    *cell = 7;
    // A cell is freed exactly once; the leak checker of the sanitizer run
    // reports it if it is not.
    release_int_item(cell);
}

}  // namespace
