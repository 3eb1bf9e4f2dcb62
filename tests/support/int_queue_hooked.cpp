// The integer queue's source with the test seams of int_queue_hook.h added
// to the same translation unit, where the queue's private state is in
// reach. The library's own source knows nothing of them.
#include <cstdint>

// Counts the values that each insert asks about.
std::int64_t int_queue_test_asked_count = 0;
#define INT_QUEUE_ASKED() (int_queue_test_asked_count += 1)

#include "int_queue/int_queue.cpp"  // NOLINT(bugprone-suspicious-include): the seams need its state
#include "tests/support/int_queue_hook.h"
#include "tests/support/skip_check.h"

void int_queue_test_set_count(std::int32_t count) {
    queue_state.count = count;
}

void int_queue_test_set_level_state(std::uint64_t state) {
    queue_state.level_state = state;
}

std::string int_queue_test_check_index(const std::vector<bool>& inserted) {
    return skip_check_index(
        &queue_state, inserted,
        [](const IntNode* ahead, const IntNode* behind) { return ahead->value >= behind->value; });
}

std::string int_queue_test_check_inserted_node(const IntNode* node, int height,
                                               const std::vector<std::size_t>& sizes) {
    return skip_check_inserted_node(&queue_state, node, height, sizes);
}

std::vector<std::size_t> int_queue_test_level_sizes() {
    return skip_check_level_sizes(&queue_state);
}

std::vector<std::uintptr_t> int_queue_test_snapshot() {
    return skip_check_snapshot(&queue_state);
}

std::int64_t int_queue_test_asked() {
    return int_queue_test_asked_count;
}

std::vector<std::int32_t> int_queue_test_level_values(int level) {
    std::vector<std::int32_t> values;
    if (level < queue_state.levels) {
        const auto limit = static_cast<std::size_t>(queue_state.count) + 1;
        for (const IntNode* node : skip_check_level(&queue_state, level, limit)) {
            values.push_back(node->value);
        }
    }
    return values;
}
