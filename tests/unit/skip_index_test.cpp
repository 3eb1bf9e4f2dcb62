// The height generator of the skip index that both queues keep: the
// distribution of the heights it draws, from a zeroed state on, and the
// seam that lets a test choose the next height.
#include "skip_index/skip_index.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/skip_check.h"

namespace {

struct ShortRecord {
    std::int32_t count;
};

// Height h comes with probability (3/4)(1/4)^(h-1), the cap taking what is
// left above it; every count is within six standard deviations of its
// expectation. A zeroed state draws like any other, and the draws of
// neighbouring heights do not cling together: a height of 2 or more is
// followed by another as often as any draw is.
TEST(SkipIndexHeights, FallByAQuarterALevelFromAZeroedState) {
    constexpr int kDraws = 1000000;
    std::uint64_t state = 0;
    std::vector<int> drawn(kSkipIndexHeights + 1, 0);
    int tall_pairs = 0;
    bool last_tall = false;
    for (int draw = 0; draw < kDraws; ++draw) {
        const int height = skip_index_draw_height(&state);
        ASSERT_GE(height, 1);
        ASSERT_LE(height, kSkipIndexHeights);
        drawn[static_cast<std::size_t>(height)] += 1;
        tall_pairs += last_tall && height > 1 ? 1 : 0;
        last_tall = height > 1;
    }
    double chance = 0.75;
    for (int height = 1; height <= 6; ++height) {
        const double expected = kDraws * chance;
        EXPECT_NEAR(drawn[static_cast<std::size_t>(height)], expected,
                    6 * std::sqrt(expected * (1 - chance)))
            << "height " << height;
        chance /= 4;
    }
    const double pairs = kDraws / 16.0;
    EXPECT_NEAR(tall_pairs, pairs, 6 * std::sqrt(pairs));
}

// The seam gives, for every height, a state whose next draw is that
// height; a draw of nothing but zero bits, the likeliest to run past the
// top, gives the cap.
TEST(SkipIndexHeights, SeamChoosesEveryHeightUpToTheCap) {
    for (int height = 1; height <= kSkipIndexHeights; ++height) {
        std::uint64_t state = skip_check_state_for_height(height);
        EXPECT_EQ(skip_index_draw_height(&state), height);
    }
    std::uint64_t state = skip_check_state_for_draw(0);
    EXPECT_EQ(skip_index_next_random(&state), 0U);
    state = skip_check_state_for_draw(0);
    EXPECT_EQ(skip_index_draw_height(&state), kSkipIndexHeights);
}

// A list shorter than kSkipIndexShortList takes height 1 and leaves the
// state alone; from that length on every insert draws.
TEST(SkipIndexHeights, ShortListsDrawNothing) {
    const std::uint64_t tall = skip_check_state_for_height(5);
    struct LengthCase {
        std::int32_t count;
        int height;
        bool draws;
    };
    const LengthCase cases[] = {
        {0, 1, false},
        {kSkipIndexShortList - 1, 1, false},
        {kSkipIndexShortList, 5, true},
        {INT32_MAX - 1, 5, true},
    };
    for (const LengthCase& length : cases) {
        SCOPED_TRACE("count " + std::to_string(length.count));
        const ShortRecord record{length.count};
        std::uint64_t state = tall;
        EXPECT_EQ(skip_index_next_height(&record, &state), length.height);
        EXPECT_EQ(state != tall, length.draws);
    }
}

}  // namespace
