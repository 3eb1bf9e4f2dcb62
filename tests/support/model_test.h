// The frame of the seeded model tests of the two queues: random operations
// drawn from a table of odds, run against a simple reference, with the seed
// in the test's name so that a failure can be replayed.
#ifndef TESTS_SUPPORT_MODEL_TEST_H
#define TESTS_SUPPORT_MODEL_TEST_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <tuple>

// The seeds every model test runs, and their names: seed_1, seed_20240601.
inline constexpr std::uint32_t model_test_seeds[] = {1U, 2U, 3U, 20240601U};

inline std::string model_test_seed_name(const ::testing::TestParamInfo<std::uint32_t>& info) {
    return "seed_" + std::to_string(info.param);
}

// Model tests of the queues also run each seed over a few keys, where ties
// and erase matches are frequent, and over many, where they are rare:
// seed_1_keys_3.
using ModelTestSeedKeys = std::tuple<std::uint32_t, std::int32_t>;

inline auto model_test_seeds_and_keys() {
    return ::testing::Combine(::testing::ValuesIn(model_test_seeds),
                              ::testing::Values(3, 10, 1000000));
}

inline std::string model_test_seed_keys_name(
    const ::testing::TestParamInfo<ModelTestSeedKeys>& info) {
    return "seed_" + std::to_string(std::get<0>(info.param)) + "_keys_" +
           std::to_string(std::get<1>(info.param));
}

// One row of a table of odds: a roll below `below` (in percent) draws `op`.
template <typename Op>
struct ModelOdds {
    std::uint32_t below;
    Op op;
};

// Draws an operation from the table; a roll past its last row draws `rest`.
// Raw mt19937 output keeps a seed replayable with any standard library; the
// slight modulo bias does not matter here.
template <typename Op, std::size_t N>
Op model_test_draw(std::mt19937& random, const ModelOdds<Op> (&odds)[N], Op rest) {
    const std::uint32_t roll = random() % 100;
    for (const ModelOdds<Op>& row : odds) {
        if (roll < row.below) {
            return row.op;
        }
    }
    return rest;
}

// Runs `steps` steps from the seed, each one `step(random)`, which draws an
// operation and checks it; stops at the first failure, whose message names
// the seed and the step.
template <typename Step>
void model_test_run(std::uint32_t seed, int steps, Step step) {
    std::mt19937 random(seed);
    for (int index = 0; index < steps && !::testing::Test::HasFailure(); ++index) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(index));
        step(random);
    }
}

#endif
