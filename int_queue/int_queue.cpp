#include "int_queue/int_queue.h"

#include <cstdlib>

#include "skip_index/skip_queue.h"

// A node of height 1; an inserted node's links on the upper levels of the
// index follow it in the same allocation.
struct IntNode {
    std::int32_t value;  // never negative
    IntNode* next;       // null on the last node
};

namespace {

// The single instance, a record of the skip index over the list;
// zero-initialised, hence empty before main runs.
struct IntQueueState {
    IntNode* head;
    IntNode* tail;
    std::int32_t count;
    bool tail_inserted;
    bool holds_pushed;
    std::int32_t levels;
    std::uint64_t level_state;
    IntNode* level_heads[kSkipIndexUpperLevels];
    IntNode* level_tails[kSkipIndexUpperLevels];
};

IntQueueState queue_state;

// The queue takes no negative value, and no value when it is full.
bool queue_takes(std::int32_t value) {
    return value >= 0 && !skip_queue_is_full(&queue_state);
}

// The values that an insert asks about; the unit tests' build counts them.
#ifndef INT_QUEUE_ASKED
#define INT_QUEUE_ASKED()
#endif

}  // namespace

bool int_queue_push(std::int32_t value) {
    if (!queue_takes(value)) {
        return false;
    }
    auto* node = skip_queue_node_new<IntNode>(1);
    if (node == nullptr) {
        return false;
    }
    node->value = value;
    skip_index_push(&queue_state, node);
    return true;
}

bool int_queue_insert(std::int32_t value) {
    if (!queue_takes(value)) {
        return false;
    }
    int height = 0;
    IntNode* node = skip_queue_node_for_insert(&queue_state, &height);
    if (node == nullptr) {
        return false;
    }
    node->value = value;
    skip_index_insert(&queue_state, node, height, [value](const IntNode* current) {
        INT_QUEUE_ASKED();
        return current->value > value;
    });
    return true;
}

std::int32_t int_queue_pop() {
    if (queue_state.count <= 0) {
        return -1;
    }
    IntNode* node = skip_index_pop(&queue_state);
    const std::int32_t value = node->value;
    std::free(node);
    return value;
}

// Out of line: inlined into the programs, the walk costs more than the
// call (bench/README.md).
__attribute__((noinline)) bool int_queue_erase(std::int32_t value) {
    IntNode* removed = skip_index_erase(
        &queue_state, [value](const IntNode* current) { return current->value == value; });
    const bool any_removed = removed != nullptr;
    skip_queue_free(removed, [](const IntNode*) {});
    return any_removed;
}

std::int32_t int_queue_item_at(std::int32_t index) {
    const IntNode* node = skip_queue_at(&queue_state, index);
    return node != nullptr ? node->value : -1;
}

const IntNode* int_queue_first() {
    return queue_state.head;
}

const IntNode* int_queue_next(const IntNode* node) {
    return node != nullptr ? node->next : nullptr;
}

std::int32_t int_queue_node_value(const IntNode* node) {
    return node != nullptr ? node->value : -1;
}

std::int32_t int_queue_size() {
    return queue_state.count;
}

void int_queue_clear() {
    skip_queue_clear(&queue_state, [](const IntNode*) {});
}

void int_queue_set_level_state(std::uint64_t state) {
    queue_state.level_state = state;
}

const char* int_queue_version() {
    return INT_QUEUE_VERSION_STRING;
}

std::int32_t int_queue_version_number() {
    return INT_QUEUE_VERSION_NUMBER;
}
