// Reports the heights that both libraries draw in this process: 2000
// inserts into each queue, then, per library, a hash of the values on each
// upper level. With an argument, both queues draw from that state.
//
//   heights_probe [STATE]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "int_queue/int_queue.h"
#include "queue/ordered_queue.h"
#include "tests/support/int_queue_hook.h"
#include "tests/support/skip_check.h"

namespace {

// Positive when the first value is larger. It compares rather than subtracts, so no pair of ints
// can overflow.
std::int32_t compare_ints(const void* first, const void* second) {
    const int a = *static_cast<const int*>(first);
    const int b = *static_cast<const int*>(second);
    return a == b ? 0 : (a > b ? 1 : -1);
}

// FNV-1a over the values, level by level.
std::uint64_t hash_levels(const std::vector<std::vector<std::int32_t>>& levels) {
    std::uint64_t hash = 0xCBF29CE484222325ULL;
    for (const auto& values : levels) {
        for (std::int32_t value : values) {
            // Folds in a whole 32-bit value per step, not one byte; the unsigned cast keeps a
            // negative value from sign-extending into the upper half of the hash.
            hash = (hash ^ static_cast<std::uint32_t>(value)) * 0x100000001B3ULL;
        }
        // Closes each level, so that {1},{2} and {1,2},{} hash differently and an empty level
        // still counts.
        hash = (hash ^ 0xFFU) * 0x100000001B3ULL;
    }
    return hash;
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t state = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 0;
    Queue* queue = queue_create();
    if (queue == nullptr) {
        return 1;
    }
    queue_set_compare(queue, compare_ints);
    queue_set_release(queue, std::free);
    queue->level_state = state;
    int_queue_set_level_state(state);
    std::uint32_t value = 1;
    for (int index = 0; index < 2000; ++index) {
        // Unsigned arithmetic wraps modulo 2^32, so every run inserts the same values. The first
        // step gives 1103527590, stored as 4310654 after the shift by 8; no stored value is
        // negative.
        value = value * 1103515245U + 12345U;
        auto* item = static_cast<int*>(std::malloc(sizeof(int)));
        if (item == nullptr) {
            return 1;
        }
        *item = static_cast<int>(value >> 8U);
        if (!queue_insert(queue, item) || !int_queue_insert(*item)) {
            return 1;
        }
    }
    std::vector<std::vector<std::int32_t>> ordered_levels;
    std::vector<std::vector<std::int32_t>> int_levels;
    // Visits unused levels too, leaving them empty, so both hashes fold in the same number of
    // level ends.
    for (int level = 0; level < kSkipIndexUpperLevels; ++level) {
        std::vector<std::int32_t> values;
        if (level < queue->levels) {
            // The limit is one more than the 2000 inserted items, as int_queue_test_level_values
            // uses count + 1.
            for (const QueueNode* node : skip_check_level(queue, level, 2001)) {
                values.push_back(*static_cast<const int*>(node->item));
            }
        }
        ordered_levels.push_back(values);
        int_levels.push_back(int_queue_test_level_values(level));
    }
    std::printf("ordered_queue %016llx\nint_queue %016llx\n",
                static_cast<unsigned long long>(hash_levels(ordered_levels)),
                static_cast<unsigned long long>(hash_levels(int_levels)));
    queue_destroy(queue);
    int_queue_clear();
    return 0;
}
