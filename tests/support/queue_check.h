// Structural checks for the two queues, meant to run after every step of a
// test. They return a GoogleTest AssertionResult so that a failure names the
// broken rule: EXPECT_TRUE(queue_check_invariants(queue)).
#ifndef TESTS_SUPPORT_QUEUE_CHECK_H
#define TESTS_SUPPORT_QUEUE_CHECK_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "int_queue/int_queue.h"
#include "queue/ordered_queue.h"

// The rules that hold between any two operations of an ordered queue:
// count equals the nodes reachable from head, head and tail are null exactly
// when count is 0, tail is the last node (so its next is null), and no node
// holds a null item. The walk stops after count nodes, so a cycle or a list
// longer than count is reported instead of looping.
inline ::testing::AssertionResult queue_check_invariants(const Queue* queue) {
    if (queue == nullptr) {
        return ::testing::AssertionFailure() << "queue is null";
    }
    if (queue->count < 0) {
        return ::testing::AssertionFailure() << "count is negative: " << queue->count;
    }
    std::int32_t reached = 0;
    const QueueNode* last = nullptr;
    for (const QueueNode* node = queue->head; node != nullptr; node = node->next) {
        if (reached == queue->count) {
            return ::testing::AssertionFailure()
                   << "more nodes reachable from head than count " << queue->count;
        }
        if (node->item == nullptr) {
            return ::testing::AssertionFailure() << "null item at position " << reached;
        }
        last = node;
        ++reached;
    }
    if (reached != queue->count) {
        return ::testing::AssertionFailure()
               << reached << " nodes reachable from head, count is " << queue->count;
    }
    if ((queue->head == nullptr) != (queue->count == 0)) {
        return ::testing::AssertionFailure()
               << "head is null: " << (queue->head == nullptr) << ", count: " << queue->count;
    }
    if ((queue->tail == nullptr) != (queue->count == 0)) {
        return ::testing::AssertionFailure()
               << "tail is null: " << (queue->tail == nullptr) << ", count: " << queue->count;
    }
    // last was reached by following next to null, so tail == last also
    // means that tail's next is null.
    if (queue->tail != last) {
        return ::testing::AssertionFailure() << "tail is not the last node reachable from head";
    }
    return ::testing::AssertionSuccess();
}

// The item pointers from head to tail, read from the nodes. Stops after
// count + 1 nodes so that a broken list cannot make it loop.
inline std::vector<void*> queue_check_items(const Queue* queue) {
    std::vector<void*> items;
    if (queue == nullptr) {
        return items;
    }
    const auto limit = static_cast<std::size_t>(queue->count < 0 ? 0 : queue->count) + 1;
    for (const QueueNode* node = queue->head; node != nullptr && items.size() < limit;
         node = node->next) {
        items.push_back(node->item);
    }
    return items;
}

// The values that the cursor visits from the head. Stops after limit
// values so that a broken list cannot make it loop.
inline std::vector<std::int32_t> int_queue_check_traversal(std::size_t limit) {
    std::vector<std::int32_t> values;
    for (const IntNode* node = int_queue_first(); node != nullptr && values.size() < limit;
         node = int_queue_next(node)) {
        values.push_back(int_queue_node_value(node));
    }
    return values;
}

// The integer queue's nodes are private, so it is checked through its
// operations: the size, the value at every index, the same values visited
// by the cursor, -1 just outside the range on both sides, and no negative
// value stored.
inline ::testing::AssertionResult int_queue_check_contents(
    const std::vector<std::int32_t>& expected) {
    const std::int32_t size = int_queue_size();
    std::vector<std::int32_t> actual;
    if (size > 0) {
        actual.reserve(static_cast<std::size_t>(size));
    }
    for (std::int32_t index = 0; index < size; ++index) {
        actual.push_back(int_queue_item_at(index));
    }
    ::testing::Message problems;
    bool ok = true;
    if (int_queue_check_traversal(expected.size() + 1) != expected) {
        ok = false;
        problems << "the cursor visits other values than expected; ";
    }
    if (size != static_cast<std::int32_t>(expected.size())) {
        ok = false;
        problems << "size " << size << ", expected " << expected.size() << "; ";
    }
    if (actual != expected) {
        ok = false;
        problems << "contents {";
        for (std::int32_t value : actual) {
            problems << ' ' << value;
        }
        problems << " }, expected {";
        for (std::int32_t value : expected) {
            problems << ' ' << value;
        }
        problems << " }; ";
    }
    for (std::int32_t value : actual) {
        if (value < 0) {
            ok = false;
            problems << "negative value " << value << " stored; ";
        }
    }
    const std::int32_t before_head = int_queue_item_at(-1);
    const std::int32_t past_tail = int_queue_item_at(size);
    if (before_head != -1) {
        ok = false;
        problems << "index -1 gives " << before_head << "; ";
    }
    if (past_tail != -1) {
        ok = false;
        problems << "index " << size << " (the size) gives " << past_tail << "; ";
    }
    if (ok) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << problems;
}

#endif
