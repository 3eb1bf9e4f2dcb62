#include "int_queue/int_queue.h"

#include <cstdlib>

struct IntNode {
    std::int32_t value;  // never negative
    IntNode* next;       // null on the last node
};

namespace {

// The single instance; zero-initialised, hence empty before main runs.
struct IntQueueState {
    IntNode* head;
    IntNode* tail;
    std::int32_t count;
    bool in_order;  // known to descend from head to tail (see int_queue_insert)
};

IntQueueState queue_state;

// A full queue refuses more values, so that count, a signed 32-bit value,
// can never overflow and go on lying about the list.
bool queue_is_full() {
    return queue_state.count == INT32_MAX;
}

IntNode* node_create(std::int32_t value) {
    auto* node = static_cast<IntNode*>(std::malloc(sizeof(IntNode)));
    if (node != nullptr) {
        node->value = value;
        node->next = nullptr;
    }
    return node;
}

void append_node(IntNode* node) {
    if (queue_state.tail == nullptr) {
        queue_state.head = node;
    } else {
        queue_state.tail->next = node;
    }
    queue_state.tail = node;
    queue_state.count += 1;
}

// Unlinks and frees the head node; the queue must not be empty.
std::int32_t detach_head() {
    IntNode* node = queue_state.head;
    std::int32_t value = node->value;
    queue_state.head = node->next;
    std::free(node);
    queue_state.count -= 1;
    if (queue_state.head == nullptr) {
        queue_state.tail = nullptr;
    }
    return value;
}

}  // namespace

bool int_queue_push(std::int32_t value) {
    if (value < 0 || queue_is_full()) {
        return false;
    }
    IntNode* node = node_create(value);
    if (node == nullptr) {
        return false;
    }
    append_node(node);
    queue_state.in_order = false;  // nothing is known of where it belongs
    return true;
}

bool int_queue_insert(std::int32_t value) {
    if (value < 0 || queue_is_full()) {
        return false;
    }
    IntNode* node = node_create(value);
    if (node == nullptr) {
        return false;
    }
    // A queue of one value is in order, a longer one only while every value
    // came in by insert; pop, erase and clear keep an order. In an ordered
    // queue every value is ahead of the new one when the tail is, so one
    // look at the tail settles an append, and otherwise the scan ends there.
    const bool in_order = queue_state.count > 0 && (queue_state.in_order || queue_state.count == 1);
    queue_state.in_order = in_order;
    IntNode* previous = nullptr;
    IntNode* current = queue_state.head;
    if (in_order && queue_state.tail->value > value) {
        current = nullptr;
    } else {
        IntNode* const stop = in_order ? queue_state.tail : nullptr;
        while (current != stop && current->value > value) {
            previous = current;
            current = current->next;
        }
    }
    if (current == nullptr) {
        append_node(node);
        return true;
    }
    node->next = current;
    if (previous == nullptr) {
        queue_state.head = node;
    } else {
        previous->next = node;
    }
    queue_state.count += 1;
    return true;
}

std::int32_t int_queue_pop() {
    if (queue_state.count <= 0) {
        return -1;
    }
    return detach_head();
}

bool int_queue_erase(std::int32_t value) {
    bool removed = false;
    while (queue_state.head != nullptr && queue_state.head->value == value) {
        detach_head();
        removed = true;
    }
    if (queue_state.head == nullptr) {
        return removed;
    }
    // The head now holds another value, so it anchors the rest of the walk.
    IntNode* previous = queue_state.head;
    IntNode* current = previous->next;
    while (current != nullptr) {
        IntNode* next = current->next;
        if (current->value == value) {
            previous->next = next;
            if (queue_state.tail == current) {
                queue_state.tail = previous;
            }
            std::free(current);
            queue_state.count -= 1;
            removed = true;
        } else {
            previous = current;
        }
        current = next;
    }
    return removed;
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
    queue_state.head = nullptr;
    queue_state.tail = nullptr;
    queue_state.count = 0;
}

const char* int_queue_version() {
    return INT_QUEUE_VERSION_STRING;
}

std::int32_t int_queue_version_number() {
    return INT_QUEUE_VERSION_NUMBER;
}
