// Unit tests of the ordered queue. The items are malloc'ed ints and the
// callbacks record every call, so each step checks the order, the arguments
// and the number of CompareFn and ReleaseFn calls as well as the contents,
// the allocations and the structural invariants.
#include "queue/ordered_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/fail_alloc.h"
#include "tests/support/model_test.h"
#include "tests/support/queue_check.h"
#include "tests/support/recording_callbacks.h"
#include "tests/support/traversal_cases.h"

namespace {

// ---- Items ---------------------------------------------------------------

// Allocated by the test, so it goes through the allocation counter: create
// items before arming a failure. The recording callbacks read the value.
std::int32_t* item_new(std::int32_t value) {
    auto* item = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t)));
    if (item == nullptr) {
        (void)std::fputs("item_new: out of memory\n", stderr);  // aborts either way
        std::abort();
    }
    *item = value;
    return item;
}

std::vector<int> values_of(const std::vector<void*>& items) {
    std::vector<int> values;
    values.reserve(items.size());
    for (const void* item : items) {
        values.push_back(recording_item_value(item));
    }
    return values;
}

std::vector<int> released_values() {
    std::vector<int> values;
    for (const RecordedRelease& call : recording_log.releases) {
        values.push_back(call.value);
    }
    return values;
}

std::string values_text(const std::vector<int>& values) {
    std::string text = "{";
    for (int value : values) {
        text += ' ';
        text += std::to_string(value);
    }
    return text + " }";
}

// ---- Checks ---------------------------------------------------------------

// The items that the cursor lends, head to tail; stops after limit items so
// that a broken list cannot make it loop.
std::vector<void*> traversal_items(const Queue* queue, std::size_t limit) {
    std::vector<void*> items;
    for (const QueueNode* node = queue_first(queue); node != nullptr && items.size() < limit;
         node = queue_next(node)) {
        items.push_back(queue_node_item(node));
    }
    return items;
}

// The invariants, the contents head to tail, the same items lent by the
// cursor and by queue_item_at at every position, with null just outside on
// both sides.
::testing::AssertionResult queue_matches(const Queue* queue, const std::vector<int>& expected) {
    ::testing::AssertionResult invariants = queue_check_invariants(queue);
    if (!invariants) {
        return invariants;
    }
    const std::vector<void*> items = queue_check_items(queue);
    if (values_of(items) != expected) {
        return ::testing::AssertionFailure() << "contents " << values_text(values_of(items))
                                             << ", expected " << values_text(expected);
    }
    if (traversal_items(queue, items.size() + 1) != items) {
        return ::testing::AssertionFailure() << "the cursor lends other items than the nodes hold";
    }
    const std::int32_t size = queue_size(queue);
    if (size != static_cast<std::int32_t>(expected.size())) {
        return ::testing::AssertionFailure() << "queue_size " << size;
    }
    for (std::int32_t position = 0; position < size; ++position) {
        if (queue_item_at(queue, position) != items[static_cast<std::size_t>(position)]) {
            return ::testing::AssertionFailure()
                   << "queue_item_at(" << position << ") is not the node's item";
        }
    }
    if (queue_item_at(queue, -1) != nullptr || queue_item_at(queue, size) != nullptr) {
        return ::testing::AssertionFailure() << "queue_item_at outside 0 to size - 1 is not null";
    }
    return ::testing::AssertionSuccess();
}

// Every CompareFn call so far got the caller's item or probe second, and
// as its first a queued item: with tail_first the tail, then the others
// head to tail, one call each, as an insert into a queue known to be in
// order makes them; otherwise every item from the head, one call each.
::testing::AssertionResult compares_walk_from_head(const std::vector<void*>& before,
                                                   const void* second, bool tail_first) {
    const std::vector<RecordedCompare>& calls = recording_log.compares;
    std::size_t walk_start = 0;
    if (tail_first) {
        if (calls.empty() || before.empty() || calls[0].first != before.back()) {
            return ::testing::AssertionFailure() << "the first compare call is not with the tail";
        }
        walk_start = 1;
    }
    if (calls.size() > before.size()) {
        return ::testing::AssertionFailure()
               << calls.size() << " compare calls for " << before.size() << " items";
    }
    for (std::size_t index = 0; index < calls.size(); ++index) {
        const RecordedCompare& call = calls[index];
        if (index >= walk_start && call.first != before[index - walk_start]) {
            return ::testing::AssertionFailure()
                   << "compare call " << index << ": first is not the item at position "
                   << index - walk_start;
        }
        if (call.second != second) {
            return ::testing::AssertionFailure()
                   << "compare call " << index << ": second is not the caller's item or probe";
        }
    }
    return ::testing::AssertionSuccess();
}

// Every released item was one of the queued ones, each released once, in
// head-to-tail order.
::testing::AssertionResult released_in_order(const std::vector<void*>& before) {
    std::size_t next = 0;
    for (const RecordedRelease& call : recording_log.releases) {
        while (next < before.size() && before[next] != call.item) {
            ++next;
        }
        if (next == before.size()) {
            return ::testing::AssertionFailure()
                   << "released item " << call.value
                   << " was not queued, was released twice or out of order";
        }
        ++next;
    }
    return ::testing::AssertionSuccess();
}

// ---- Steps ----------------------------------------------------------------

enum QueueOp {
    OP_PUSH,
    OP_INSERT,
    OP_PUSH_NULL,
    OP_INSERT_NULL,
    OP_PUSH_NO_MEMORY,    // push whose node allocation fails
    OP_INSERT_NO_MEMORY,  // insert whose node allocation fails
    OP_POP,
    OP_ERASE,
    OP_CLEAR,
};

constexpr int NO_ITEM = -1;  // pop result standing for a null item

struct QueueStep {
    QueueOp op;
    int value;                  // the item or probe; unused by the null ops, pop and clear
    int result;                 // push, insert, erase: 1 or 0; pop: the item or NO_ITEM; clear: 0
    std::size_t compares;       // CompareFn calls the step makes
    std::vector<int> after;     // contents head to tail after the step
    std::vector<int> released;  // items handed to the ReleaseFn, in order
    bool tail_first = false;    // insert: the first call asks the tail (queue known in order)
};

// Runs one step and checks everything it must and must not do. A refused
// item stays with the caller and a popped one is handed back, so both are
// freed here: if the queue had kept or released either, the sanitizers
// report a double free and the contents check fails.
void queue_run_step(Queue* queue, const QueueStep& step, CompareFn compare, ReleaseFn release) {
    const std::vector<void*> before = queue_check_items(queue);
    const bool adds = step.op == OP_PUSH || step.op == OP_INSERT || step.op == OP_PUSH_NO_MEMORY ||
                      step.op == OP_INSERT_NO_MEMORY;
    std::int32_t* item = adds ? item_new(step.value) : nullptr;
    const int probe = step.value;
    const void* second = nullptr;
    int result = 0;
    recording_log_reset();
    if (step.op == OP_PUSH_NO_MEMORY || step.op == OP_INSERT_NO_MEMORY) {
        fail_alloc_at(1);
    } else {
        fail_alloc_reset();
    }
    switch (step.op) {
        case OP_PUSH:
        case OP_PUSH_NULL:
        case OP_PUSH_NO_MEMORY:
            result = queue_push(queue, item) ? 1 : 0;
            break;
        case OP_INSERT:
        case OP_INSERT_NULL:
        case OP_INSERT_NO_MEMORY:
            second = item;
            result = queue_insert(queue, item) ? 1 : 0;
            break;
        case OP_POP: {
            void* popped = queue_pop(queue);
            result = popped != nullptr ? recording_item_value(popped) : NO_ITEM;
            if (popped != nullptr) {
                EXPECT_TRUE(!before.empty() && popped == before.front())
                    << "pop did not take the head";
                std::free(popped);
            }
            break;
        }
        case OP_ERASE:
            second = &probe;
            result = queue_erase(queue, &probe) ? 1 : 0;
            break;
        case OP_CLEAR:
            queue_clear(queue);
            break;
    }
    const long allocations = fail_alloc_count();
    const long failures = fail_alloc_failures();
    fail_alloc_reset();
    if (item != nullptr && result == 0) {
        std::free(item);
    }

    const bool no_memory = step.op == OP_PUSH_NO_MEMORY || step.op == OP_INSERT_NO_MEMORY;
    EXPECT_EQ(result, step.result);
    EXPECT_EQ(allocations, (no_memory || (adds && result == 1)) ? 1 : 0) << "allocations";
    EXPECT_EQ(failures, no_memory ? 1 : 0) << "failed allocations";
    EXPECT_EQ(recording_log.compares.size(), step.compares) << "compare calls";
    EXPECT_TRUE(compares_walk_from_head(before, second, step.tail_first));
    EXPECT_EQ(released_values(), step.released) << "released items";
    EXPECT_TRUE(released_in_order(before));
    EXPECT_TRUE(queue_matches(queue, step.after));
    EXPECT_EQ(queue->compare, compare) << "CompareFn changed";
    EXPECT_EQ(queue->release, release) << "ReleaseFn changed";
}

// ---- Queues under test ----------------------------------------------------

enum QueueSetup {
    SETUP_BOTH,        // recording_compare_greater_first and recording_release
    SETUP_NO_COMPARE,  // recording_release only
    SETUP_NO_RELEASE,  // recording_compare_greater_first only: items go to std::free
};

CompareFn setup_compare(QueueSetup setup) {
    return setup == SETUP_NO_COMPARE ? nullptr : recording_compare_greater_first;
}

ReleaseFn setup_release(QueueSetup setup) {
    return setup == SETUP_NO_RELEASE ? nullptr : recording_release;
}

Queue* queue_make(QueueSetup setup) {
    Queue* queue = queue_create();
    queue_set_release(queue, setup_release(setup));
    queue_set_compare(queue, setup_compare(setup));
    return queue;
}

void queue_dispose(Queue* queue) {
    queue_destroy(queue);
    fail_alloc_reset();
    recording_log_reset();
}

// Fills a queue by pushes, which keep the given order.
void queue_fill(Queue* queue, const std::vector<int>& values) {
    for (int value : values) {
        ASSERT_TRUE(queue_push(queue, item_new(value)));
    }
    recording_log_reset();
}

// Each test starts from an empty call log, no armed allocation failure and
// a fresh queue, and disposes of the queue at its end.
template <typename Base>
struct QueueFixture : Base {
    Queue* queue = nullptr;

    void queue_open(QueueSetup setup) {
        recording_log_reset();
        fail_alloc_reset();
        queue = queue_make(setup);
        ASSERT_NE(queue, nullptr);
    }

    void SetUp() override {
        queue_open(SETUP_BOTH);
    }

    void TearDown() override {
        queue_dispose(queue);
    }
};

// ---- Table of operation sequences -----------------------------------------

struct QueueCase {
    const char* name;
    QueueSetup setup;
    std::vector<QueueStep> steps;
};

void PrintTo(const QueueCase& queue_case, std::ostream* out) {
    *out << queue_case.name;
}

const std::vector<QueueCase> queue_cases = {
    // A queue filled by inserts is known to be in order, so each insert asks
    // the tail first: none into an empty queue; one for 7, since the tail 3
    // is also the head; for 5 the tail 3, then the head 7, and the walk stops
    // at the tail without asking it again.
    {"insert_puts_greatest_first",
     SETUP_BOTH,
     {
         {OP_INSERT, 3, 1, 0, {3}, {}},
         {OP_INSERT, 7, 1, 1, {7, 3}, {}, true},
         {OP_INSERT, 5, 1, 2, {7, 5, 3}, {}, true},
     }},
    // On a pushed list the walk stops at 1, the first item not ahead of 3,
    // and never looks at the 5 behind it.
    {"insert_stops_at_first_item_not_ahead",
     SETUP_BOTH,
     {
         {OP_PUSH, 1, 1, 0, {1}, {}},
         {OP_PUSH, 5, 1, 0, {1, 5}, {}},
         {OP_INSERT, 3, 1, 1, {3, 1, 5}, {}},
     }},
    // A compare result of zero stops the walk too: the new 5 goes in front
    // of the queued 5 after two calls.
    {"insert_stops_at_equal_item",
     SETUP_BOTH,
     {
         {OP_PUSH, 7, 1, 0, {7}, {}},
         {OP_PUSH, 5, 1, 0, {7, 5}, {}},
         {OP_PUSH, 3, 1, 0, {7, 5, 3}, {}},
         {OP_INSERT, 5, 1, 2, {7, 5, 5, 3}, {}},
     }},
    // An item behind everything in an ordered queue is appended after one
    // compare with the tail, and tail moves to it: the next push lands
    // behind it.
    {"insert_of_least_appends_and_moves_tail",
     SETUP_BOTH,
     {
         {OP_INSERT, 3, 1, 0, {3}, {}},
         {OP_INSERT, 7, 1, 1, {7, 3}, {}, true},
         {OP_INSERT, 5, 1, 2, {7, 5, 3}, {}, true},
         {OP_INSERT, 0, 1, 1, {7, 5, 3, 0}, {}, true},
         {OP_PUSH, 9, 1, 0, {7, 5, 3, 0, 9}, {}},
     }},
    // An in-order run costs one compare per insert. A push breaks the order,
    // so the next insert walks from the head as on any pushed list: asking
    // the tail 8 first would append 6 behind it. A tie with the tail goes in
    // front of it after a walk that does not ask the tail twice.
    {"insert_in_order_until_push",
     SETUP_BOTH,
     {
         {OP_INSERT, 9, 1, 0, {9}, {}},
         {OP_INSERT, 7, 1, 1, {9, 7}, {}, true},
         {OP_INSERT, 5, 1, 1, {9, 7, 5}, {}, true},
         {OP_INSERT, 3, 1, 1, {9, 7, 5, 3}, {}, true},
         {OP_INSERT, 3, 1, 4, {9, 7, 5, 3, 3}, {}, true},
         {OP_PUSH, 8, 1, 0, {9, 7, 5, 3, 3, 8}, {}},
         {OP_INSERT, 6, 1, 3, {9, 7, 6, 5, 3, 3, 8}, {}},
         {OP_INSERT, 1, 1, 7, {9, 7, 6, 5, 3, 3, 8, 1}, {}},
     }},
    // Pop and erase keep an ordered queue in order, so the insert after
    // each is still one compare with the tail. A pushed queue is known to be
    // in order again only once it is down to one item.
    {"order_kept_by_removals",
     SETUP_BOTH,
     {
         {OP_INSERT, 9, 1, 0, {9}, {}},
         {OP_INSERT, 7, 1, 1, {9, 7}, {}, true},
         {OP_INSERT, 5, 1, 1, {9, 7, 5}, {}, true},
         {OP_POP, 0, 9, 0, {7, 5}, {}},
         {OP_INSERT, 1, 1, 1, {7, 5, 1}, {}, true},
         {OP_ERASE, 5, 1, 3, {7, 1}, {5}},
         {OP_INSERT, 0, 1, 1, {7, 1, 0}, {}, true},
         {OP_CLEAR, 0, 0, 0, {}, {7, 1, 0}},
         {OP_PUSH, 2, 1, 0, {2}, {}},
         {OP_PUSH, 8, 1, 0, {2, 8}, {}},
         {OP_INSERT, 5, 1, 1, {5, 2, 8}, {}},
         {OP_POP, 0, 5, 0, {2, 8}, {}},
         {OP_INSERT, 4, 1, 1, {4, 2, 8}, {}},
         {OP_POP, 0, 4, 0, {2, 8}, {}},
         {OP_POP, 0, 2, 0, {8}, {}},
         {OP_INSERT, 1, 1, 1, {8, 1}, {}, true},
         {OP_INSERT, 0, 1, 1, {8, 1, 0}, {}, true},
     }},
    // Pop takes the head: arrival order after pushes, greatest first after
    // inserts; it never releases and gives null once empty.
    {"pop_takes_head",
     SETUP_BOTH,
     {
         {OP_PUSH, 5, 1, 0, {5}, {}},
         {OP_PUSH, 1, 1, 0, {5, 1}, {}},
         {OP_PUSH, 9, 1, 0, {5, 1, 9}, {}},
         {OP_POP, 0, 5, 0, {1, 9}, {}},
         {OP_POP, 0, 1, 0, {9}, {}},
         {OP_POP, 0, 9, 0, {}, {}},
         {OP_POP, 0, NO_ITEM, 0, {}, {}},
         {OP_INSERT, 5, 1, 0, {5}, {}},
         {OP_INSERT, 1, 1, 1, {5, 1}, {}, true},
         {OP_INSERT, 9, 1, 2, {9, 5, 1}, {}, true},
         {OP_POP, 0, 9, 0, {5, 1}, {}},
         {OP_POP, 0, 5, 0, {1}, {}},
         {OP_POP, 0, 1, 0, {}, {}},
     }},
    // Popping the only item resets head and tail, so the next push is both
    // and the insert after it links in front of it.
    {"pop_of_only_item_then_reuse",
     SETUP_BOTH,
     {
         {OP_POP, 0, NO_ITEM, 0, {}, {}},
         {OP_PUSH, 4, 1, 0, {4}, {}},
         {OP_POP, 0, 4, 0, {}, {}},
         {OP_PUSH, 6, 1, 0, {6}, {}},
         {OP_INSERT, 8, 1, 1, {8, 6}, {}, true},
         {OP_PUSH, 2, 1, 0, {8, 6, 2}, {}},
     }},
    // Null items are refused by push and insert, empty queue or not,
    // without a compare call or an allocation.
    {"null_item_refused",
     SETUP_BOTH,
     {
         {OP_PUSH_NULL, 0, 0, 0, {}, {}},
         {OP_INSERT_NULL, 0, 0, 0, {}, {}},
         {OP_PUSH, 4, 1, 0, {4}, {}},
         {OP_PUSH_NULL, 0, 0, 0, {4}, {}},
         {OP_INSERT_NULL, 0, 0, 0, {4}, {}},
     }},
    // Head phase and rest phase: every item is compared once, head to tail,
    // and the three 5s are released in that order.
    {"erase_removes_every_equal_item",
     SETUP_BOTH,
     {
         {OP_PUSH, 5, 1, 0, {5}, {}},
         {OP_PUSH, 5, 1, 0, {5, 5}, {}},
         {OP_PUSH, 7, 1, 0, {5, 5, 7}, {}},
         {OP_PUSH, 5, 1, 0, {5, 5, 7, 5}, {}},
         {OP_PUSH, 3, 1, 0, {5, 5, 7, 5, 3}, {}},
         {OP_ERASE, 5, 1, 5, {7, 3}, {5, 5, 5}},
     }},
    // Erasing the tail makes the node before it the tail: the push after it
    // appends behind 5.
    {"erase_of_tail_moves_tail",
     SETUP_BOTH,
     {
         {OP_PUSH, 7, 1, 0, {7}, {}},
         {OP_PUSH, 5, 1, 0, {7, 5}, {}},
         {OP_PUSH, 3, 1, 0, {7, 5, 3}, {}},
         {OP_ERASE, 3, 1, 3, {7, 5}, {3}},
         {OP_PUSH, 9, 1, 0, {7, 5, 9}, {}},
     }},
    // A run at the tail leaves the head as the tail.
    {"erase_of_tail_run_leaves_head_as_tail",
     SETUP_BOTH,
     {
         {OP_PUSH, 7, 1, 0, {7}, {}},
         {OP_PUSH, 5, 1, 0, {7, 5}, {}},
         {OP_PUSH, 5, 1, 0, {7, 5, 5}, {}},
         {OP_ERASE, 5, 1, 3, {7}, {5, 5}},
         {OP_PUSH, 2, 1, 0, {7, 2}, {}},
     }},
    // Erasing every item (one, then a run of three) empties the queue as
    // after creation, and it takes items again.
    {"erase_of_every_item_empties",
     SETUP_BOTH,
     {
         {OP_PUSH, 4, 1, 0, {4}, {}},
         {OP_ERASE, 4, 1, 1, {}, {4}},
         {OP_POP, 0, NO_ITEM, 0, {}, {}},
         {OP_PUSH, 2, 1, 0, {2}, {}},
         {OP_PUSH, 2, 1, 0, {2, 2}, {}},
         {OP_PUSH, 2, 1, 0, {2, 2, 2}, {}},
         {OP_ERASE, 2, 1, 3, {}, {2, 2, 2}},
         {OP_INSERT, 1, 1, 0, {1}, {}},
         {OP_PUSH, 6, 1, 0, {1, 6}, {}},
     }},
    // No equal item: 0, nothing released, yet every item compared once.
    {"erase_without_match",
     SETUP_BOTH,
     {
         {OP_ERASE, 4, 0, 0, {}, {}},
         {OP_PUSH, 7, 1, 0, {7}, {}},
         {OP_PUSH, 5, 1, 0, {7, 5}, {}},
         {OP_PUSH, 3, 1, 0, {7, 5, 3}, {}},
         {OP_ERASE, 4, 0, 3, {7, 5, 3}, {}},
     }},
    // Clear releases nothing when empty and every item once, head to tail,
    // when full; both callbacks stay, as the insert and erase after it show.
    {"clear_releases_all_and_keeps_callbacks",
     SETUP_BOTH,
     {
         {OP_CLEAR, 0, 0, 0, {}, {}},
         {OP_INSERT, 3, 1, 0, {3}, {}},
         {OP_INSERT, 7, 1, 1, {7, 3}, {}, true},
         {OP_PUSH, 1, 1, 0, {7, 3, 1}, {}},
         {OP_PUSH, 9, 1, 0, {7, 3, 1, 9}, {}},
         {OP_CLEAR, 0, 0, 0, {}, {7, 3, 1, 9}},
         {OP_INSERT, 4, 1, 0, {4}, {}},
         {OP_INSERT, 6, 1, 1, {6, 4}, {}, true},
         {OP_ERASE, 4, 1, 2, {6}, {4}},
     }},
    // Without a CompareFn only an empty queue takes an insert; push still
    // appends and erase finds nothing even with an equal item queued.
    {"no_compare_fn",
     SETUP_NO_COMPARE,
     {
         {OP_ERASE, 5, 0, 0, {}, {}},
         {OP_INSERT, 5, 1, 0, {5}, {}},
         {OP_INSERT, 7, 0, 0, {5}, {}},
         {OP_PUSH, 7, 1, 0, {5, 7}, {}},
         {OP_ERASE, 5, 0, 0, {5, 7}, {}},
         {OP_POP, 0, 5, 0, {7}, {}},
         {OP_INSERT, 9, 0, 0, {7}, {}},
         {OP_CLEAR, 0, 0, 0, {}, {7}},
         {OP_INSERT, 3, 1, 0, {3}, {}},
     }},
    // Without a ReleaseFn erase and clear hand items to std::free (a missed
    // or doubled free shows under the sanitizers); pop still releases none.
    {"no_release_fn",
     SETUP_NO_RELEASE,
     {
         {OP_PUSH, 5, 1, 0, {5}, {}},
         {OP_PUSH, 5, 1, 0, {5, 5}, {}},
         {OP_PUSH, 7, 1, 0, {5, 5, 7}, {}},
         {OP_PUSH, 8, 1, 0, {5, 5, 7, 8}, {}},
         {OP_ERASE, 5, 1, 4, {7, 8}, {}},
         {OP_POP, 0, 7, 0, {8}, {}},
         {OP_INSERT, 9, 1, 1, {9, 8}, {}, true},
         {OP_CLEAR, 0, 0, 0, {}, {}},
     }},
    // A failed node allocation refuses the item with the queue unchanged,
    // empty or not; insert allocates before its walk, so it compares
    // nothing. The queue works normally afterwards.
    {"node_allocation_failure",
     SETUP_BOTH,
     {
         {OP_PUSH_NO_MEMORY, 4, 0, 0, {}, {}},
         {OP_INSERT_NO_MEMORY, 4, 0, 0, {}, {}},
         {OP_PUSH, 7, 1, 0, {7}, {}},
         {OP_PUSH, 3, 1, 0, {7, 3}, {}},
         {OP_PUSH_NO_MEMORY, 4, 0, 0, {7, 3}, {}},
         {OP_INSERT_NO_MEMORY, 4, 0, 0, {7, 3}, {}},
         {OP_INSERT, 4, 1, 2, {7, 4, 3}, {}},
         {OP_PUSH, 1, 1, 0, {7, 4, 3, 1}, {}},
     }},
};

struct QueueCaseTest : QueueFixture<::testing::TestWithParam<QueueCase>> {
    void SetUp() override {
        queue_open(GetParam().setup);
    }
};

TEST_P(QueueCaseTest, Steps) {
    const QueueCase& queue_case = GetParam();
    for (std::size_t index = 0; index < queue_case.steps.size(); ++index) {
        SCOPED_TRACE("step " + std::to_string(index));
        queue_run_step(queue, queue_case.steps[index], setup_compare(queue_case.setup),
                       setup_release(queue_case.setup));
    }
}

INSTANTIATE_TEST_SUITE_P(OrderedQueue, QueueCaseTest, ::testing::ValuesIn(queue_cases),
                         [](const ::testing::TestParamInfo<QueueCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- Single behaviours ----------------------------------------------------

struct OrderedQueueTest : QueueFixture<::testing::Test> {};

TEST(OrderedQueueCreate, GivesEmptyQueueWithoutCallbacks) {
    fail_alloc_reset();
    Queue* queue = queue_create();
    const long allocations = fail_alloc_count();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(allocations, 1) << "only the record is allocated";
    EXPECT_EQ(queue->head, nullptr);
    EXPECT_EQ(queue->tail, nullptr);
    EXPECT_EQ(queue->compare, nullptr);
    EXPECT_EQ(queue->release, nullptr);
    EXPECT_EQ(queue->count, 0);
    EXPECT_EQ(queue->compare_data, nullptr);
    EXPECT_EQ(queue->data, nullptr);
    EXPECT_TRUE(queue_check_invariants(queue));
    std::free(queue);
}

TEST(OrderedQueueCreate, GivesNullWhenRecordCannotBeAllocated) {
    fail_alloc_at(1);
    Queue* queue = queue_create();
    const long allocations = fail_alloc_count();
    const long failures = fail_alloc_failures();
    fail_alloc_reset();
    EXPECT_EQ(queue, nullptr);
    EXPECT_EQ(allocations, 1);
    EXPECT_EQ(failures, 1);
    std::free(queue);
}

// Every operation accepts a null queue, allocates and calls nothing, and
// reports failure or emptiness; the refused item stays with the caller.
TEST(OrderedQueueNull, EveryOperationReportsFailureOrEmptiness) {
    recording_log_reset();
    std::int32_t* item = item_new(4);
    const int probe = 4;
    fail_alloc_reset();
    EXPECT_FALSE(queue_push(nullptr, item));
    EXPECT_FALSE(queue_insert(nullptr, item));
    EXPECT_FALSE(queue_erase(nullptr, &probe));
    EXPECT_EQ(queue_pop(nullptr), nullptr);
    EXPECT_EQ(queue_item_at(nullptr, 0), nullptr);
    EXPECT_EQ(queue_first(nullptr), nullptr);
    EXPECT_EQ(queue_next(nullptr), nullptr);
    EXPECT_EQ(queue_node_item(nullptr), nullptr);
    EXPECT_EQ(queue_size(nullptr), 0);
    queue_clear(nullptr);
    queue_destroy(nullptr);
    queue_set_compare(nullptr, recording_compare_greater_first);
    RecordingOrder order = RECORDING_GREATER_FIRST;
    queue_set_compare_data(nullptr, recording_compare_with_data, &order);
    queue_set_release(nullptr, recording_release);
    EXPECT_EQ(fail_alloc_count(), 0);
    EXPECT_TRUE(recording_log.compares.empty());
    EXPECT_TRUE(recording_log.releases.empty());
    std::free(item);
}

// Both ends of a queue's life release the items head to tail through the
// ReleaseFn and leave nothing allocated: queue_destroy, and queue_clear
// followed by the owner's free of the record, as the programs end theirs
// (a leak or a second free shows under the sanitizers and valgrind).
TEST(OrderedQueueDestroy, ReleasesEveryItemThenTheRecord) {
    for (const bool destroy : {true, false}) {
        SCOPED_TRACE(destroy ? "queue_destroy" : "queue_clear, then free");
        recording_log_reset();
        Queue* queue = queue_make(SETUP_BOTH);
        ASSERT_NE(queue, nullptr);
        queue_fill(queue, {4, 1, 3});
        if (destroy) {
            queue_destroy(queue);
        } else {
            queue_clear(queue);
            std::free(queue);
        }
        EXPECT_EQ(released_values(), (std::vector<int>{4, 1, 3}));
        EXPECT_TRUE(recording_log.compares.empty());
    }
    recording_log_reset();
}

// Ties are told apart by identity: of equal items the one inserted last
// stands first and pops first, and the walk stops at the first equal one.
TEST_F(OrderedQueueTest, EqualItemsPopNewestFirst) {
    // Each item is made right before its insert, so that a failed assertion,
    // which returns at once, leaks no item that was never offered.
    std::int32_t* first = item_new(5);
    ASSERT_TRUE(queue_insert(queue, first));
    std::int32_t* second = item_new(5);
    ASSERT_TRUE(queue_insert(queue, second));
    ASSERT_EQ(recording_log.compares.size(), 1U);
    EXPECT_EQ(recording_log.compares[0].first, first);
    EXPECT_EQ(recording_log.compares[0].second, second);
    ASSERT_TRUE(queue_insert(queue, item_new(7)));
    ASSERT_TRUE(queue_insert(queue, item_new(3)));
    EXPECT_TRUE(queue_matches(queue, {7, 5, 5, 3}));

    recording_log_reset();
    std::int32_t* third = item_new(5);
    ASSERT_TRUE(queue_insert(queue, third));
    EXPECT_EQ(recording_log.compares.size(), 3U) << "the tail 3 is behind, 7 ahead, a 5 ties";
    EXPECT_TRUE(queue_matches(queue, {7, 5, 5, 5, 3}));

    void* popped = queue_pop(queue);
    EXPECT_EQ(recording_item_value(popped), 7);
    std::free(popped);
    const std::int32_t* expected_order[] = {third, second, first};
    for (const std::int32_t* expected : expected_order) {
        popped = queue_pop(queue);
        EXPECT_EQ(popped, expected);
        std::free(popped);
    }
    EXPECT_TRUE(queue_matches(queue, {3}));
    EXPECT_TRUE(recording_log.releases.empty());
}

// Only the sign of a compare result counts, however large its magnitude.
TEST_F(OrderedQueueTest, OnlyTheSignOfCompareResultsCounts) {
    queue_set_compare(queue, recording_compare_extreme);
    for (int value : {3, 7, 5, 5, 9}) {
        ASSERT_TRUE(queue_insert(queue, item_new(value)));
    }
    EXPECT_TRUE(queue_matches(queue, {9, 7, 5, 5, 3}));
    recording_log_reset();
    const int probe = 5;
    EXPECT_TRUE(queue_erase(queue, &probe));
    EXPECT_TRUE(queue_matches(queue, {9, 7, 3}));
    EXPECT_EQ(released_values(), (std::vector<int>{5, 5}));
    EXPECT_EQ(recording_log.compares.size(), 5U);
}

// The probe may be a queued item itself, here the item at a position of
// 5, 5, 7, 5, 3: the matches are only released once every item has been
// compared, so the probe is never read after its release, and the result,
// the calls and the releases are those of any other probe of that value.
TEST_F(OrderedQueueTest, EraseTakesAQueuedItemAsProbe) {
    struct ProbeCase {
        const char* where;
        std::size_t position;
        std::vector<int> after;
        std::vector<int> released;
    };
    const ProbeCase cases[] = {
        {"head", 0, {7, 3}, {5, 5, 5}},
        {"second of the head run", 1, {7, 3}, {5, 5, 5}},
        {"middle", 3, {7, 3}, {5, 5, 5}},
        {"tail", 4, {5, 5, 7, 5}, {3}},
    };
    for (const ProbeCase& probe_case : cases) {
        SCOPED_TRACE(probe_case.where);
        queue_clear(queue);
        queue_fill(queue, {5, 5, 7, 5, 3});
        const std::vector<void*> before = queue_check_items(queue);
        const void* probe = before[probe_case.position];
        EXPECT_TRUE(queue_erase(queue, probe));
        EXPECT_EQ(recording_log.compares.size(), before.size()) << "each item compared once";
        EXPECT_TRUE(compares_walk_from_head(before, probe, false));
        EXPECT_EQ(released_values(), probe_case.released);
        EXPECT_TRUE(released_in_order(before));
        EXPECT_TRUE(queue_matches(queue, probe_case.after));
        ASSERT_TRUE(queue_push(queue, item_new(9))) << "the tail is the last kept node";
        std::vector<int> pushed = probe_case.after;
        pushed.push_back(9);
        EXPECT_TRUE(queue_matches(queue, pushed));
    }
}

TEST_F(OrderedQueueTest, ItemAtLendsByPosition) {
    queue_fill(queue, {7, 5, 3});
    const std::vector<void*> items = queue_check_items(queue);
    struct PositionCase {
        std::int32_t position;
        const void* expected;
    };
    const PositionCase cases[] = {
        {-1, nullptr},                        // negative: never reached
        {INT32_MIN, nullptr}, {0, items[0]},  // the head
        {1, items[1]},        {2, items[2]},  // the last, the tail
        {3, nullptr},                         // the count: one past the tail
        {INT32_MAX, nullptr},
    };
    fail_alloc_reset();
    for (const PositionCase& position_case : cases) {
        EXPECT_EQ(queue_item_at(queue, position_case.position), position_case.expected)
            << "position " << position_case.position;
    }
    EXPECT_EQ(fail_alloc_count(), 0);
    EXPECT_TRUE(recording_log.compares.empty());
    EXPECT_TRUE(recording_log.releases.empty());
    EXPECT_TRUE(queue_matches(queue, {7, 5, 3})) << "lending leaves the item queued";
    queue_clear(queue);
    EXPECT_EQ(queue_item_at(queue, 0), nullptr) << "empty queue";
}

// The cursor lends the very item pointers, head to tail, and neither
// allocates nor calls a callback.
TEST_F(OrderedQueueTest, CursorLendsEveryItemHeadToTailOnce) {
    for (const TraversalCase& traversal : traversal_cases) {
        SCOPED_TRACE(traversal.name);
        queue_clear(queue);
        queue_fill(queue, traversal.pushed);
        if (traversal.erased >= 0) {
            ASSERT_TRUE(queue_erase(queue, &traversal.erased));
        }
        const std::vector<void*> nodes = queue_check_items(queue);
        recording_log_reset();
        fail_alloc_reset();
        const std::vector<void*> lent = traversal_items(queue, traversal.pushed.size() + 1);
        EXPECT_EQ(fail_alloc_count(), 0);
        EXPECT_TRUE(recording_log.compares.empty());
        EXPECT_TRUE(recording_log.releases.empty());
        EXPECT_EQ(lent, nodes);
        EXPECT_EQ(values_of(lent), traversal.visited);
        EXPECT_TRUE(queue_matches(queue, traversal.visited)) << "lending leaves the items queued";
    }
}

// The count is a signed 32-bit value, so at INT32_MAX push and insert refuse
// before they allocate or compare, and the item stays with the caller (a
// release by the queue would show as a double free below). The count field
// stands in for 2^31 nodes; the true count is put back before any check.
TEST_F(OrderedQueueTest, PushAndInsertRefuseAtCountLimit) {
    queue_fill(queue, {7, 3});
    queue->count = INT32_MAX - 1;
    fail_alloc_reset();
    EXPECT_TRUE(queue_push(queue, item_new(1))) << "one below the limit still takes an item";
    EXPECT_EQ(queue_size(queue), INT32_MAX);
    const long accepted_allocations = fail_alloc_count();
    for (const bool insert : {false, true}) {
        SCOPED_TRACE(insert ? "insert" : "push");
        std::int32_t* refused = item_new(5);
        fail_alloc_reset();
        EXPECT_FALSE(insert ? queue_insert(queue, refused) : queue_push(queue, refused));
        EXPECT_EQ(fail_alloc_count(), 0);
        EXPECT_EQ(queue_size(queue), INT32_MAX);
        std::free(refused);
    }
    EXPECT_EQ(accepted_allocations, 2) << "the item and its node";
    EXPECT_TRUE(recording_log.compares.empty());
    EXPECT_TRUE(recording_log.releases.empty());
    queue->count = 3;
    EXPECT_TRUE(queue_matches(queue, {7, 3, 1}));
}

// A new CompareFn replaces the old one at once; a null one uninstalls it,
// after which insert into a non-empty queue and erase refuse.
TEST_F(OrderedQueueTest, CompareSetterReplacesAndNullUninstalls) {
    queue_fill(queue, {7, 3});
    queue_set_compare(queue, recording_compare_smaller_first);
    EXPECT_EQ(queue->compare, recording_compare_smaller_first);
    ASSERT_TRUE(queue_insert(queue, item_new(5)));
    ASSERT_EQ(recording_log.compares.size(), 1U) << "smaller first: 5 goes ahead of 7 at once";
    EXPECT_EQ(recording_log.compares[0].by, 's');
    EXPECT_TRUE(queue_matches(queue, {5, 7, 3}));

    queue_set_compare(queue, nullptr);
    EXPECT_EQ(queue->compare, nullptr);
    recording_log_reset();
    std::int32_t* refused = item_new(4);
    EXPECT_FALSE(queue_insert(queue, refused));
    std::free(refused);
    const int probe = 7;
    EXPECT_FALSE(queue_erase(queue, &probe));
    EXPECT_TRUE(queue_push(queue, item_new(1)));
    EXPECT_TRUE(recording_log.compares.empty());
    EXPECT_TRUE(recording_log.releases.empty());
    EXPECT_TRUE(queue_matches(queue, {5, 7, 3, 1}));

    queue_set_compare(queue, recording_compare_greater_first);
    EXPECT_TRUE(queue_erase(queue, &probe));
    EXPECT_EQ(released_values(), (std::vector<int>{7}));
    EXPECT_TRUE(queue_matches(queue, {5, 3, 1}));
}

// A CompareDataFn gets the caller's pointer with every call, and either
// kind of comparison replaces the other: at most one is installed.
TEST_F(OrderedQueueTest, CompareDataSetterPassesDataAndReplacesEitherKind) {
    RecordingOrder order = RECORDING_SMALLER_FIRST;
    queue_set_compare_data(queue, recording_compare_with_data, &order);
    EXPECT_EQ(queue->compare, nullptr) << "the plain CompareFn is replaced";
    EXPECT_EQ(queue->compare_data, recording_compare_with_data);
    EXPECT_EQ(queue->data, &order);
    for (int value : {5, 3, 7}) {
        ASSERT_TRUE(queue_insert(queue, item_new(value)));
    }
    EXPECT_TRUE(queue_matches(queue, {3, 5, 7})) << "ranked by the order the data names";
    ASSERT_FALSE(recording_log.compares.empty());
    for (const RecordedCompare& call : recording_log.compares) {
        EXPECT_EQ(call.by, 'd');
    }

    // The data is read at each call, not copied at installation; a caller
    // that changes what it ranks by installs it again, so that the queue
    // forgets the order it knew.
    order = RECORDING_GREATER_FIRST;
    queue_set_compare_data(queue, recording_compare_with_data, &order);
    recording_log_reset();
    ASSERT_TRUE(queue_insert(queue, item_new(4)));
    EXPECT_TRUE(queue_matches(queue, {4, 3, 5, 7})) << "3 does not rank ahead of 4 any more";

    queue_set_compare(queue, recording_compare_greater_first);
    EXPECT_EQ(queue->compare_data, nullptr) << "a plain CompareFn replaces the one with data";
    EXPECT_EQ(queue->data, nullptr);
    recording_log_reset();
    ASSERT_TRUE(queue_insert(queue, item_new(6)));
    ASSERT_FALSE(recording_log.compares.empty());
    EXPECT_EQ(recording_log.compares[0].by, 'g');

    queue_set_compare_data(queue, nullptr, &order);
    EXPECT_EQ(queue->compare, nullptr);
    EXPECT_EQ(queue->compare_data, nullptr);
    EXPECT_EQ(queue->data, nullptr) << "no data is kept without a function";
    recording_log_reset();
    std::int32_t* refused = item_new(1);
    EXPECT_FALSE(queue_insert(queue, refused)) << "null uninstalls";
    std::free(refused);
    EXPECT_TRUE(recording_log.compares.empty());
}

// Installing a comparison, of either kind or the same one again, forgets
// the order the queue knew: the insert after it walks from the head. Were
// the order kept, the first compare would be with the tail, and 4 would be
// appended behind 3 (smaller first) or 0 behind 1 (greater first).
TEST_F(OrderedQueueTest, InstallingAComparisonForgetsTheOrder) {
    RecordingOrder order = RECORDING_SMALLER_FIRST;
    struct Reinstall {
        const char* name;
        void (*install)(Queue* queue, RecordingOrder* order);
        int inserted;
        std::vector<int> after;
    };
    const Reinstall reinstalls[] = {
        {"another CompareFn",
         [](Queue* target, RecordingOrder*) {
             queue_set_compare(target, recording_compare_smaller_first);
         },
         4,
         {4, 7, 5, 3}},
        {"the same CompareFn",
         [](Queue* target, RecordingOrder*) {
             queue_set_compare(target, recording_compare_greater_first);
         },
         0,
         {7, 5, 3, 1, 0}},
        {"a CompareDataFn",
         [](Queue* target, RecordingOrder* data) {
             queue_set_compare_data(target, recording_compare_with_data, data);
         },
         4,
         {4, 7, 5, 3}},
    };
    for (const Reinstall& reinstall : reinstalls) {
        SCOPED_TRACE(reinstall.name);
        queue_set_compare(queue, recording_compare_greater_first);
        queue_clear(queue);
        for (int value : {3, 5, 7}) {
            ASSERT_TRUE(queue_insert(queue, item_new(value)));
        }
        if (reinstall.inserted == 0) {
            ASSERT_TRUE(queue_insert(queue, item_new(1)));
        }
        const std::vector<void*> before = queue_check_items(queue);
        reinstall.install(queue, &order);
        recording_log_reset();
        std::int32_t* item = item_new(reinstall.inserted);
        ASSERT_TRUE(queue_insert(queue, item));
        EXPECT_TRUE(compares_walk_from_head(before, item, false));
        EXPECT_TRUE(queue_matches(queue, reinstall.after));
    }
}

// A new ReleaseFn replaces the old one; a null one hands items to std::free.
TEST_F(OrderedQueueTest, ReleaseSetterReplacesAndNullUninstalls) {
    queue_fill(queue, {1, 2, 3, 4});
    const int probes[] = {1, 2, 3};

    queue_set_release(queue, recording_release_other);
    EXPECT_EQ(queue->release, recording_release_other);
    EXPECT_TRUE(queue_erase(queue, &probes[1]));
    ASSERT_EQ(recording_log.releases.size(), 1U);
    EXPECT_EQ(recording_log.releases[0].by, 'b');
    EXPECT_EQ(recording_log.releases[0].value, 2);

    queue_set_release(queue, nullptr);
    EXPECT_EQ(queue->release, nullptr);
    recording_log_reset();
    EXPECT_TRUE(queue_erase(queue, &probes[0]));
    EXPECT_TRUE(recording_log.releases.empty()) << "std::free, not a recorded ReleaseFn";
    EXPECT_TRUE(queue_matches(queue, {3, 4}));

    queue_set_release(queue, recording_release);
    queue_clear(queue);
    ASSERT_EQ(recording_log.releases.size(), 2U);
    EXPECT_EQ(recording_log.releases[0].by, 'a');
    EXPECT_EQ(released_values(), (std::vector<int>{3, 4}));
}

// ---- Random operations against a reference model --------------------------

// The reference: a vector of values, head first, changed by the rules of
// each operation, and whether the queue is known to be in order: only
// inserts since it last held one item or none, under one CompareFn. It
// yields the expected step, which queue_run_step checks in full (results,
// compare calls, releases, allocations, contents).
QueueStep model_apply(std::vector<int>& model, bool& in_order, QueueOp op, int value) {
    QueueStep step{op, value, 0, 0, {}, {}};
    if (model.size() <= 1) {
        in_order = true;
    }
    switch (op) {
        case OP_PUSH:
            model.push_back(value);
            in_order = model.size() == 1;
            step.result = 1;
            break;
        case OP_INSERT: {
            // Stop at the first queued item that does not rank ahead.
            std::size_t position = 0;
            while (position < model.size() && model[position] > value) {
                ++position;
            }
            if (model.empty()) {
                step.compares = 0;
            } else if (in_order) {
                // The tail, then, unless it ranks ahead, the walk up to the
                // stop or the tail, whichever comes first.
                step.tail_first = true;
                step.compares = position == model.size()
                                    ? 1
                                    : 1 + std::min(position + 1, model.size() - 1);
            } else {
                step.compares = std::min(position + 1, model.size());
            }
            model.insert(model.begin() + static_cast<std::ptrdiff_t>(position), value);
            step.result = 1;
            break;
        }
        case OP_POP:
            if (model.empty()) {
                step.result = NO_ITEM;
            } else {
                step.result = model.front();
                model.erase(model.begin());
            }
            break;
        case OP_ERASE: {
            step.compares = model.size();
            std::vector<int> kept;
            for (int queued : model) {
                (queued == value ? step.released : kept).push_back(queued);
            }
            step.result = step.released.empty() ? 0 : 1;
            model = kept;
            break;
        }
        case OP_CLEAR:
            step.released = model;
            model.clear();
            break;
        case OP_PUSH_NULL:
        case OP_INSERT_NULL:
        case OP_PUSH_NO_MEMORY:
        case OP_INSERT_NO_MEMORY:
            break;  // refused: result 0, nothing changes
    }
    step.after = model;
    return step;
}

// The odds of each operation; the rest of the rolls draw a clear.
constexpr ModelOdds<QueueOp> model_odds[] = {
    {24, OP_PUSH},           {56, OP_INSERT},           {70, OP_POP},
    {86, OP_ERASE},          {88, OP_PUSH_NULL},        {90, OP_INSERT_NULL},
    {94, OP_PUSH_NO_MEMORY}, {98, OP_INSERT_NO_MEMORY},
};

struct OrderedQueueModelTest : QueueFixture<::testing::TestWithParam<std::uint32_t>> {};

constexpr int MODEL_STEPS = 4000;

TEST_P(OrderedQueueModelTest, RandomOperationsMatchModel) {
    std::vector<int> model;
    bool in_order = true;
    model_test_run(GetParam(), MODEL_STEPS, [&](std::mt19937& random) {
        const QueueOp op = model_test_draw(random, model_odds, OP_CLEAR);
        // Ten values, so that ties and erase matches are frequent.
        const int value = static_cast<int>(random() % 10);
        queue_run_step(queue, model_apply(model, in_order, op, value),
                       recording_compare_greater_first, recording_release);
    });
}

INSTANTIATE_TEST_SUITE_P(OrderedQueue, OrderedQueueModelTest, ::testing::ValuesIn(model_test_seeds),
                         model_test_seed_name);

}  // namespace
