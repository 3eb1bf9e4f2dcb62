#include "int_queue/int_queue.h"

#include <cstdlib>

#include "skip_index/skip_index.h"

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
    std::int32_t levels;
    std::uint64_t level_state;
    IntNode* level_heads[kSkipIndexUpperLevels];
    IntNode* level_tails[kSkipIndexUpperLevels];
};

IntQueueState queue_state;

// A full queue refuses more values, so that count, a signed 32-bit value,
// can never overflow and go on lying about the list.
bool queue_is_full() {
    return queue_state.count == INT32_MAX;
}

// A node of that height holding the value, or null when the value is
// refused: a negative one, a full queue, no memory.
IntNode* node_create(std::int32_t value, int height) {
    if (value < 0 || queue_is_full()) {
        return nullptr;
    }
    auto* node = static_cast<IntNode*>(std::malloc(skip_index_node_size<IntNode>(height)));
    if (node != nullptr) {
        node->value = value;
    }
    return node;
}

}  // namespace

bool int_queue_push(std::int32_t value) {
    IntNode* node = node_create(value, 1);
    if (node == nullptr) {
        return false;
    }
    skip_index_push(&queue_state, node);
    return true;
}

bool int_queue_insert(std::int32_t value) {
    // The height is drawn on a copy, so that a refused value leaves the
    // state as it was.
    std::uint64_t state = queue_state.level_state;
    const int height = skip_index_next_height(&queue_state, &state);
    IntNode* node = node_create(value, height);
    if (node == nullptr) {
        return false;
    }
    queue_state.level_state = state;
    skip_index_insert(&queue_state, node, height,
                      [value](const IntNode* current) { return current->value > value; });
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

// Out of line: the programs are linked with link-time optimisation, and
// inlined into the erase command the walk made int_driver's mix cost about
// 8 instructions a command more than the call does.
__attribute__((noinline)) bool int_queue_erase(std::int32_t value) {
    IntNode* removed = skip_index_erase(
        &queue_state, [value](const IntNode* current) { return current->value == value; });
    const bool any_removed = removed != nullptr;
    while (removed != nullptr) {
        IntNode* next = removed->next;
        std::free(removed);
        removed = next;
    }
    return any_removed;
}

std::int32_t int_queue_item_at(std::int32_t index) {
    if (index < 0) {
        return -1;
    }
    const IntNode* node = queue_state.head;
    for (std::int32_t position = 0; node != nullptr && position < index; ++position) {
        node = node->next;
    }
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
    IntNode* node = queue_state.head;
    while (node != nullptr) {
        IntNode* next = node->next;
        std::free(node);
        node = next;
    }
    skip_index_reset(&queue_state);
}

const char* int_queue_version() {
    return INT_QUEUE_VERSION_STRING;
}

std::int32_t int_queue_version_number() {
    return INT_QUEUE_VERSION_NUMBER;
}
