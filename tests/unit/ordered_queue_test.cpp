// Unit tests of the ordered queue. The items are malloc'ed ints and the
// callbacks record every call, so each step checks the order, the arguments
// and the number of CompareFn and ReleaseFn calls as well as the contents,
// the allocations and the structural invariants.
#include "queue/ordered_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <unordered_set>
#include <vector>

#include "tests/support/fail_alloc.h"
#include "tests/support/model_test.h"
#include "tests/support/ordered_model.h"
#include "tests/support/queue_check.h"
#include "tests/support/recording_callbacks.h"
#include "tests/support/skip_check.h"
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

template <typename Pointer>
std::vector<int> values_of(const std::vector<Pointer>& items) {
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

// An erase's CompareFn calls: every queued item once, head to tail, each
// with the probe second.
::testing::AssertionResult compares_each_once_in_order(const std::vector<void*>& before,
                                                       const void* probe) {
    const std::vector<RecordedCompare>& calls = recording_log.compares;
    if (calls.size() != before.size()) {
        return ::testing::AssertionFailure()
               << calls.size() << " compare calls for " << before.size() << " items";
    }
    for (std::size_t index = 0; index < calls.size(); ++index) {
        if (calls[index].first != before[index] || calls[index].second != probe) {
            return ::testing::AssertionFailure()
                   << "compare call " << index << " is not (item at position " << index
                   << ", probe)";
        }
    }
    return ::testing::AssertionSuccess();
}

// The mark that the recording CompareFn `compare` leaves in the log; 0,
// which no call leaves, for any other.
char compare_mark(CompareFn compare) {
    for (int order = 0; order < RECORDING_ORDER_COUNT; ++order) {
        if (recording_compare_fns[order] == compare) {
            return recording_compare_marks[order];
        }
    }
    return 0;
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

// The bytes of a node of the height: its QueueNode, then one link a level
// above the list. A pushed node has height 1: the QueueNode alone.
std::size_t queue_node_bytes(int height) {
    return sizeof(QueueNode) + static_cast<std::size_t>(height - 1) * sizeof(QueueNode*);
}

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
    std::vector<int> after;     // contents head to tail after the step
    std::vector<int> released;  // items handed to the ReleaseFn, in order
    bool tail_append = false;   // insert: behind a tail that an insert appended, so one call
};

// What the allocator saw during one step.
struct StepAllocations {
    long count;
    long failures;
    std::size_t last_size;
};

// An add allocates one node when it is accepted or its allocation is made
// to fail, a push one of height 1; nothing else allocates.
void expect_step_allocations(const QueueStep& step, bool adds, int result,
                             const StepAllocations& seen) {
    const bool no_memory = step.op == OP_PUSH_NO_MEMORY || step.op == OP_INSERT_NO_MEMORY;
    EXPECT_EQ(seen.count, (no_memory || (adds && result == 1)) ? 1 : 0) << "allocations";
    EXPECT_EQ(seen.failures, no_memory ? 1 : 0) << "failed allocations";
    if ((step.op == OP_PUSH && result == 1) || step.op == OP_PUSH_NO_MEMORY) {
        EXPECT_EQ(seen.last_size, queue_node_bytes(1)) << "bytes of the pushed node";
    }
}

// Runs one step and checks everything it must and must not do. A refused
// item stays with the caller and a popped one is handed back, so both are
// freed here: if the queue had kept or released either, the sanitizers
// report a double free and the contents check fails. Only an accepted
// insert into a non-empty queue and an erase under a comparison compare.
void queue_run_step(Queue* queue, const QueueStep& step, CompareFn compare, ReleaseFn release) {
    const std::vector<void*> before = queue_check_items(queue);
    const bool adds = step.op == OP_PUSH || step.op == OP_INSERT || step.op == OP_PUSH_NO_MEMORY ||
                      step.op == OP_INSERT_NO_MEMORY;
    std::int32_t* item = adds ? item_new(step.value) : nullptr;
    const int probe = step.value;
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
            result = queue_erase(queue, &probe) ? 1 : 0;
            break;
        case OP_CLEAR:
            queue_clear(queue);
            break;
    }
    const StepAllocations seen = {fail_alloc_count(), fail_alloc_failures(),
                                  fail_alloc_last_size()};
    fail_alloc_reset();
    if (item != nullptr && result == 0) {
        std::free(item);
    }

    EXPECT_EQ(result, step.result);
    expect_step_allocations(step, adds, result, seen);
    if (step.op == OP_INSERT && result == 1 && !before.empty()) {
        EXPECT_EQ(
            recording_check_insert_calls(before, item, compare_mark(compare), step.tail_append),
            "");
    } else if (step.op == OP_ERASE && compare != nullptr) {
        EXPECT_TRUE(compares_each_once_in_order(before, &probe));
    } else {
        EXPECT_TRUE(recording_log.compares.empty()) << "compare calls";
    }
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
    // Inserts alone keep the greatest at the head; into an empty queue the
    // item goes in without a call.
    {"insert_puts_greatest_first",
     SETUP_BOTH,
     {
         {OP_INSERT, 3, 1, {3}, {}},
         {OP_INSERT, 7, 1, {7, 3}, {}},
         {OP_INSERT, 5, 1, {7, 5, 3}, {}},
     }},
    // On a pushed list the walk stops at 1, the first item not ahead of 3,
    // whatever the 5 behind it.
    {"insert_stops_at_first_item_not_ahead",
     SETUP_BOTH,
     {
         {OP_PUSH, 1, 1, {1}, {}},
         {OP_PUSH, 5, 1, {1, 5}, {}},
         {OP_INSERT, 3, 1, {3, 1, 5}, {}},
     }},
    // A compare result of zero stops the walk too: the new 5 goes in front
    // of the queued 5.
    {"insert_stops_at_equal_item",
     SETUP_BOTH,
     {
         {OP_PUSH, 7, 1, {7}, {}},
         {OP_PUSH, 5, 1, {7, 5}, {}},
         {OP_PUSH, 3, 1, {7, 5, 3}, {}},
         {OP_INSERT, 5, 1, {7, 5, 5, 3}, {}},
     }},
    // An item behind an inserted tail is appended after one call, with the
    // tail, and tail moves to it: the next push lands behind it.
    {"insert_of_least_appends_and_moves_tail",
     SETUP_BOTH,
     {
         {OP_INSERT, 3, 1, {3}, {}},
         {OP_INSERT, 7, 1, {7, 3}, {}},
         {OP_INSERT, 5, 1, {7, 5, 3}, {}},
         {OP_INSERT, 0, 1, {7, 5, 3, 0}, {}, true},
         {OP_PUSH, 9, 1, {7, 5, 3, 0, 9}, {}},
     }},
    // Items that arrive in the order they rank cost one call each. A tie
    // with the tail goes in front of it. After a push nothing is known of
    // the tail's rank: asking the tail 8 alone would append 6 behind it.
    {"insert_in_order_until_push",
     SETUP_BOTH,
     {
         {OP_INSERT, 9, 1, {9}, {}},
         {OP_INSERT, 7, 1, {9, 7}, {}, true},
         {OP_INSERT, 5, 1, {9, 7, 5}, {}, true},
         {OP_INSERT, 3, 1, {9, 7, 5, 3}, {}, true},
         {OP_INSERT, 3, 1, {9, 7, 5, 3, 3}, {}},
         {OP_PUSH, 8, 1, {9, 7, 5, 3, 3, 8}, {}},
         {OP_INSERT, 6, 1, {9, 7, 6, 5, 3, 3, 8}, {}},
         {OP_INSERT, 1, 1, {9, 7, 6, 5, 3, 3, 8, 1}, {}},
         {OP_INSERT, 0, 1, {9, 7, 6, 5, 3, 3, 8, 1, 0}, {}, true},
     }},
    // A pop or an erase that leaves the tail in place keeps what is known
    // of it, so the insert after each is one call with the tail.
    {"tail_kept_by_removals_in_front",
     SETUP_BOTH,
     {
         {OP_INSERT, 9, 1, {9}, {}},
         {OP_INSERT, 7, 1, {9, 7}, {}, true},
         {OP_INSERT, 5, 1, {9, 7, 5}, {}, true},
         {OP_POP, 0, 9, {7, 5}, {}},
         {OP_INSERT, 1, 1, {7, 5, 1}, {}, true},
         {OP_ERASE, 5, 1, {7, 1}, {5}},
         {OP_INSERT, 0, 1, {7, 1, 0}, {}, true},
     }},
    // An erase of the tail leaves a pushed 8 there, which ranks ahead of 5
    // while 3 in front of it does not: were the erased tail's standing kept,
    // 5 would be appended behind 8.
    {"erase_of_inserted_tail_forgets_it",
     SETUP_BOTH,
     {
         {OP_PUSH, 3, 1, {3}, {}},
         {OP_PUSH, 8, 1, {3, 8}, {}},
         {OP_INSERT, 1, 1, {3, 8, 1}, {}},
         {OP_ERASE, 1, 1, {3, 8}, {1}},
         {OP_INSERT, 5, 1, {5, 3, 8}, {}},
     }},
    // Pop takes the head: arrival order after pushes, greatest first after
    // inserts; it never releases and gives null once empty.
    {"pop_takes_head",
     SETUP_BOTH,
     {
         {OP_PUSH, 5, 1, {5}, {}},
         {OP_PUSH, 1, 1, {5, 1}, {}},
         {OP_PUSH, 9, 1, {5, 1, 9}, {}},
         {OP_POP, 0, 5, {1, 9}, {}},
         {OP_POP, 0, 1, {9}, {}},
         {OP_POP, 0, 9, {}, {}},
         {OP_POP, 0, NO_ITEM, {}, {}},
         {OP_INSERT, 5, 1, {5}, {}},
         {OP_INSERT, 1, 1, {5, 1}, {}, true},
         {OP_INSERT, 9, 1, {9, 5, 1}, {}},
         {OP_POP, 0, 9, {5, 1}, {}},
         {OP_POP, 0, 5, {1}, {}},
         {OP_POP, 0, 1, {}, {}},
     }},
    // Popping the only item resets head and tail, so the next push is both
    // and the insert after it links in front of it.
    {"pop_of_only_item_then_reuse",
     SETUP_BOTH,
     {
         {OP_POP, 0, NO_ITEM, {}, {}},
         {OP_PUSH, 4, 1, {4}, {}},
         {OP_POP, 0, 4, {}, {}},
         {OP_PUSH, 6, 1, {6}, {}},
         {OP_INSERT, 8, 1, {8, 6}, {}},
         {OP_PUSH, 2, 1, {8, 6, 2}, {}},
     }},
    // Null items are refused by push and insert, empty queue or not,
    // without a compare call or an allocation.
    {"null_item_refused",
     SETUP_BOTH,
     {
         {OP_PUSH_NULL, 0, 0, {}, {}},
         {OP_INSERT_NULL, 0, 0, {}, {}},
         {OP_PUSH, 4, 1, {4}, {}},
         {OP_PUSH_NULL, 0, 0, {4}, {}},
         {OP_INSERT_NULL, 0, 0, {4}, {}},
     }},
    // Head phase and rest phase: every item is compared once, head to tail,
    // and the three 5s are released in that order.
    {"erase_removes_every_equal_item",
     SETUP_BOTH,
     {
         {OP_PUSH, 5, 1, {5}, {}},
         {OP_PUSH, 5, 1, {5, 5}, {}},
         {OP_PUSH, 7, 1, {5, 5, 7}, {}},
         {OP_PUSH, 5, 1, {5, 5, 7, 5}, {}},
         {OP_PUSH, 3, 1, {5, 5, 7, 5, 3}, {}},
         {OP_ERASE, 5, 1, {7, 3}, {5, 5, 5}},
     }},
    // Erasing the tail makes the node before it the tail: the push after it
    // appends behind 5.
    {"erase_of_tail_moves_tail",
     SETUP_BOTH,
     {
         {OP_PUSH, 7, 1, {7}, {}},
         {OP_PUSH, 5, 1, {7, 5}, {}},
         {OP_PUSH, 3, 1, {7, 5, 3}, {}},
         {OP_ERASE, 3, 1, {7, 5}, {3}},
         {OP_PUSH, 9, 1, {7, 5, 9}, {}},
     }},
    // A run at the tail leaves the head as the tail.
    {"erase_of_tail_run_leaves_head_as_tail",
     SETUP_BOTH,
     {
         {OP_PUSH, 7, 1, {7}, {}},
         {OP_PUSH, 5, 1, {7, 5}, {}},
         {OP_PUSH, 5, 1, {7, 5, 5}, {}},
         {OP_ERASE, 5, 1, {7}, {5, 5}},
         {OP_PUSH, 2, 1, {7, 2}, {}},
     }},
    // Erasing every item (one, then a run of three) empties the queue as
    // after creation, and it takes items again.
    {"erase_of_every_item_empties",
     SETUP_BOTH,
     {
         {OP_PUSH, 4, 1, {4}, {}},
         {OP_ERASE, 4, 1, {}, {4}},
         {OP_POP, 0, NO_ITEM, {}, {}},
         {OP_PUSH, 2, 1, {2}, {}},
         {OP_PUSH, 2, 1, {2, 2}, {}},
         {OP_PUSH, 2, 1, {2, 2, 2}, {}},
         {OP_ERASE, 2, 1, {}, {2, 2, 2}},
         {OP_INSERT, 1, 1, {1}, {}},
         {OP_PUSH, 6, 1, {1, 6}, {}},
     }},
    // No equal item: 0, nothing released, yet every item compared once.
    {"erase_without_match",
     SETUP_BOTH,
     {
         {OP_ERASE, 4, 0, {}, {}},
         {OP_PUSH, 7, 1, {7}, {}},
         {OP_PUSH, 5, 1, {7, 5}, {}},
         {OP_PUSH, 3, 1, {7, 5, 3}, {}},
         {OP_ERASE, 4, 0, {7, 5, 3}, {}},
     }},
    // Clear releases nothing when empty and every item once, head to tail,
    // when full; both callbacks stay, as the insert and erase after it show.
    {"clear_releases_all_and_keeps_callbacks",
     SETUP_BOTH,
     {
         {OP_CLEAR, 0, 0, {}, {}},
         {OP_INSERT, 3, 1, {3}, {}},
         {OP_INSERT, 7, 1, {7, 3}, {}},
         {OP_PUSH, 1, 1, {7, 3, 1}, {}},
         {OP_PUSH, 9, 1, {7, 3, 1, 9}, {}},
         {OP_CLEAR, 0, 0, {}, {7, 3, 1, 9}},
         {OP_INSERT, 4, 1, {4}, {}},
         {OP_INSERT, 6, 1, {6, 4}, {}},
         {OP_ERASE, 4, 1, {6}, {4}},
     }},
    // Without a CompareFn only an empty queue takes an insert; push still
    // appends and erase finds nothing even with an equal item queued.
    {"no_compare_fn",
     SETUP_NO_COMPARE,
     {
         {OP_ERASE, 5, 0, {}, {}},
         {OP_INSERT, 5, 1, {5}, {}},
         {OP_INSERT, 7, 0, {5}, {}},
         {OP_PUSH, 7, 1, {5, 7}, {}},
         {OP_ERASE, 5, 0, {5, 7}, {}},
         {OP_POP, 0, 5, {7}, {}},
         {OP_INSERT, 9, 0, {7}, {}},
         {OP_CLEAR, 0, 0, {}, {7}},
         {OP_INSERT, 3, 1, {3}, {}},
     }},
    // Without a ReleaseFn erase and clear hand items to std::free (a missed
    // or doubled free shows under the sanitizers); pop still releases none.
    {"no_release_fn",
     SETUP_NO_RELEASE,
     {
         {OP_PUSH, 5, 1, {5}, {}},
         {OP_PUSH, 5, 1, {5, 5}, {}},
         {OP_PUSH, 7, 1, {5, 5, 7}, {}},
         {OP_PUSH, 8, 1, {5, 5, 7, 8}, {}},
         {OP_ERASE, 5, 1, {7, 8}, {}},
         {OP_POP, 0, 7, {8}, {}},
         {OP_INSERT, 9, 1, {9, 8}, {}},
         {OP_CLEAR, 0, 0, {}, {}},
     }},
    // A failed node allocation refuses the item with the queue unchanged,
    // empty or not; insert allocates before its walk, so it compares
    // nothing. The queue works normally afterwards.
    {"node_allocation_failure",
     SETUP_BOTH,
     {
         {OP_PUSH_NO_MEMORY, 4, 0, {}, {}},
         {OP_INSERT_NO_MEMORY, 4, 0, {}, {}},
         {OP_PUSH, 7, 1, {7}, {}},
         {OP_PUSH, 3, 1, {7, 3}, {}},
         {OP_PUSH_NO_MEMORY, 4, 0, {7, 3}, {}},
         {OP_INSERT_NO_MEMORY, 4, 0, {7, 3}, {}},
         {OP_INSERT, 4, 1, {7, 4, 3}, {}},
         {OP_PUSH, 1, 1, {7, 4, 3, 1}, {}},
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

    const std::vector<void*> before = queue_check_items(queue);
    recording_log_reset();
    std::int32_t* third = item_new(5);
    ASSERT_TRUE(queue_insert(queue, third));
    EXPECT_EQ(recording_check_insert_calls(before, third,
                                           recording_compare_marks[RECORDING_GREATER_FIRST], false),
              "");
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
        EXPECT_TRUE(compares_each_once_in_order(before, probe));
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
    ASSERT_FALSE(recording_log.compares.empty());
    for (const RecordedCompare& call : recording_log.compares) {
        EXPECT_EQ(call.by, 's');
    }
    EXPECT_TRUE(queue_matches(queue, {5, 7, 3})) << "smaller first: 5 goes ahead of 7";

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

// Installing a comparison, of either kind or the same one again, drops the
// index and what is known of the tail, and nothing else: every queued item
// counts as pushed. 100 is pushed in front of 63 down to 0, inserted
// greatest first, so smaller first 70 belongs in front of 100; the tail 0
// and every inserted item rank ahead of 70 then, so a stale tail or index
// would append it.
TEST_F(OrderedQueueTest, InstallingAComparisonDropsTheIndex) {
    RecordingOrder order = RECORDING_SMALLER_FIRST;
    struct Reinstall {
        const char* name;
        void (*install)(Queue* queue, RecordingOrder* order);
        bool smaller_first;
    };
    const Reinstall reinstalls[] = {
        {"another CompareFn",
         [](Queue* target, RecordingOrder*) {
             queue_set_compare(target, recording_compare_smaller_first);
         },
         true},
        {"a CompareDataFn",
         [](Queue* target, RecordingOrder* data) {
             queue_set_compare_data(target, recording_compare_with_data, data);
         },
         true},
        {"the same CompareFn",
         [](Queue* target, RecordingOrder*) {
             queue_set_compare(target, recording_compare_greater_first);
         },
         false},
    };
    for (const Reinstall& reinstall : reinstalls) {
        SCOPED_TRACE(reinstall.name);
        queue_set_compare(queue, recording_compare_greater_first);
        queue_clear(queue);
        ASSERT_TRUE(queue_push(queue, item_new(100)));
        std::vector<int> values = {100};
        for (int value = 63; value >= 0; --value) {
            if (value == 20) {
                // Drawn among the pushed 100.
                queue->level_state = skip_check_state_for_height(3, true);
            }
            ASSERT_TRUE(queue_insert(queue, item_new(value)));
            values.push_back(value);
        }
        ASSERT_GE(queue->levels, 2) << "the index holds the 20";
        ASSERT_TRUE(queue->tail_inserted);
        reinstall.install(queue, &order);
        EXPECT_EQ(queue->levels, 0);
        EXPECT_FALSE(queue->tail_inserted);
        EXPECT_TRUE(queue_matches(queue, values)) << "the items stay as they were";
        recording_log_reset();
        std::int32_t* item = item_new(70);
        ASSERT_TRUE(queue_insert(queue, item));
        values.insert(values.begin() + (reinstall.smaller_first ? 0 : 1), 70);
        EXPECT_TRUE(queue_matches(queue, values));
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

// ---- The index --------------------------------------------------------------

// The values on each upper level of the index, level 0 first.
std::vector<std::vector<int>> index_values(const Queue* queue) {
    std::vector<std::vector<int>> levels;
    for (int level = 0; level < queue->levels; ++level) {
        std::vector<int> values;
        for (const QueueNode* node :
             skip_check_level(queue, level, queue_check_items(queue).size())) {
            values.push_back(recording_item_value(node->item));
        }
        levels.push_back(values);
    }
    return levels;
}

// The queue's items are its values greatest first, and the index is sound
// with every item counted as inserted (the queue was filled by inserts
// under the installed greatest-first order).
::testing::AssertionResult queue_inserted_in_order(const Queue* queue) {
    ::testing::AssertionResult invariants = queue_check_invariants(queue);
    if (!invariants) {
        return invariants;
    }
    const std::vector<int> values = values_of(queue_check_items(queue));
    if (!std::is_sorted(values.rbegin(), values.rend())) {
        return ::testing::AssertionFailure() << "not greatest first: " << values_text(values);
    }
    const std::string broken = skip_check_index(queue, std::vector<bool>(values.size(), true),
                                                recording_index_order(RECORDING_GREATER_FIRST));
    if (!broken.empty()) {
        return ::testing::AssertionFailure() << "index: " << broken;
    }
    return ::testing::AssertionSuccess();
}

// The heights come from each queue's own record: queues given the same
// state and inserts are built alike, whatever another queue draws in
// between, and an insert into a short queue draws nothing.
TEST(OrderedQueueIndex, EachQueueDrawsItsOwnHeights) {
    recording_log_reset();
    Queue* alone = queue_make(SETUP_BOTH);
    Queue* interleaved = queue_make(SETUP_BOTH);
    Queue* other = queue_make(SETUP_BOTH);
    ASSERT_TRUE(alone != nullptr && interleaved != nullptr && other != nullptr);
    constexpr std::uint64_t kState = 12345;
    alone->level_state = kState;
    interleaved->level_state = kState;
    std::mt19937 random(5);
    for (int index = 0; index < 500; ++index) {
        const auto value = static_cast<std::int32_t>(random() % 1000);
        if (index == kSkipIndexShortList - 1) {
            EXPECT_EQ(alone->level_state, kState) << "no draw below the short length";
            EXPECT_EQ(other->level_state, 0U) << "no seed below the short length";
        }
        ASSERT_TRUE(queue_insert(alone, item_new(value)));
        ASSERT_TRUE(queue_insert(other, item_new(value + 1)));
        ASSERT_TRUE(queue_insert(interleaved, item_new(value)));
    }
    EXPECT_NE(alone->level_state, kState);
    EXPECT_NE(other->level_state, 0U);
    EXPECT_EQ(alone->level_state, interleaved->level_state);
    EXPECT_FALSE(index_values(alone).empty());
    EXPECT_EQ(index_values(alone), index_values(interleaved));
    for (Queue* queue : {alone, interleaved, other}) {
        EXPECT_TRUE(queue_inserted_in_order(queue));
        queue_dispose(queue);
    }
}

// A comparison that is not consistent gets other places than a walk from
// the head would give, and the queue stays sound: every item handed in is
// queued once until popped or released, count and traversal agree, the
// index links the inserted nodes in list order, and clearing releases the
// rest (a leak shows under the sanitizers and valgrind). One comparison
// answers at random; the other ranks by data that changes without being
// installed again.
std::int32_t compare_at_random(const void*, const void*, void* data) {
    return static_cast<std::int32_t>((*static_cast<std::mt19937*>(data))() % 3) - 1;
}

// The items handed to the queue and still its own, and those of them that
// came by insert under the installed comparison.
struct HandedIn {
    std::vector<void*> queued;
    std::unordered_set<const void*> inserted;
};

// The queue holds exactly the items handed in, once each, its count and
// traversal agree, and its index links inserted nodes in list order.
::testing::AssertionResult queue_holds_sound(const Queue* queue, const HandedIn& handed) {
    ::testing::AssertionResult invariants = queue_check_invariants(queue);
    if (!invariants) {
        return invariants;
    }
    std::vector<void*> items = queue_check_items(queue);
    if (traversal_items(queue, items.size() + 1) != items) {
        return ::testing::AssertionFailure() << "the cursor lends other items than the nodes hold";
    }
    std::vector<bool> flags;
    flags.reserve(items.size());
    for (void* item : items) {
        flags.push_back(handed.inserted.count(item) != 0);
    }
    const std::string broken = skip_check_index(
        queue, flags, [](const QueueNode*, const QueueNode*) { return true; });
    if (!broken.empty()) {
        return ::testing::AssertionFailure() << "index: " << broken;
    }
    std::vector<void*> expected = handed.queued;
    std::sort(items.begin(), items.end());
    std::sort(expected.begin(), expected.end());
    if (items != expected) {
        return ::testing::AssertionFailure() << "other items than those handed in";
    }
    return ::testing::AssertionSuccess();
}

// One random operation: more inserts than removals, so that the queue
// grows long enough for the index.
void inconsistent_step(Queue* queue, HandedIn& handed, RecordingOrder& order,
                       std::mt19937& random) {
    const std::uint32_t roll = random() % 100;
    const auto value = static_cast<std::int32_t>(random() % 50);
    recording_log_reset();
    if (roll < 55) {
        std::int32_t* item = item_new(value);
        const bool insert = roll < 45;
        ASSERT_TRUE(insert ? queue_insert(queue, item) : queue_push(queue, item));
        handed.queued.push_back(item);
        if (insert) {
            handed.inserted.insert(item);
        }
    } else if (roll < 85) {
        const void* head = queue_node_item(queue_first(queue));
        void* popped = queue_pop(queue);
        ASSERT_EQ(popped, head);
        if (popped != nullptr) {
            handed.queued.erase(std::find(handed.queued.begin(), handed.queued.end(), popped));
            std::free(popped);
        }
    } else if (roll < 87) {
        static_cast<void>(queue_erase(queue, &value));
        for (const void* released : recording_released_items()) {
            const auto at = std::find(handed.queued.begin(), handed.queued.end(), released);
            ASSERT_NE(at, handed.queued.end()) << "released an item that was not queued";
            handed.queued.erase(at);
        }
    } else {
        order = order == RECORDING_GREATER_FIRST ? RECORDING_SMALLER_FIRST
                                                 : RECORDING_GREATER_FIRST;
    }
}

TEST_F(OrderedQueueTest, InconsistentComparisonLeavesASoundQueue) {
    for (const bool at_random : {true, false}) {
        SCOPED_TRACE(at_random ? "random results" : "data that changes");
        std::mt19937 random(17);
        std::mt19937 answers(18);
        RecordingOrder order = RECORDING_GREATER_FIRST;
        queue_clear(queue);
        if (at_random) {
            queue_set_compare_data(queue, compare_at_random, &answers);
        } else {
            queue_set_compare_data(queue, recording_compare_with_data, &order);
        }
        HandedIn handed;
        std::size_t longest = 0;
        for (int step = 0; step < 3000 && !HasFailure(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            inconsistent_step(queue, handed, order, random);
            ASSERT_TRUE(queue_holds_sound(queue, handed));
            longest = std::max(longest, handed.queued.size());
        }
        EXPECT_GT(longest, 4U * kSkipIndexShortList) << "the index was in use";
    }
}

// ---- Random operations against a reference model --------------------------

// The reference of tests/support/ordered_model.h, with what the test adds:
// the installed comparison and the range of values drawn.
struct QueueModel {
    OrderedModel list;
    RecordingOrder order = RECORDING_GREATER_FIRST;  // the installed comparison's
    RecordingOrder data = RECORDING_GREATER_FIRST;   // what the CompareDataFn's data names
    bool with_data = false;  // the comparison is recording_compare_with_data on &data
    std::int32_t keys = 10;  // values are drawn from 0 to keys - 1
};

// The rank of the installed order, as the model takes it.
auto model_rank(const QueueModel& model) {
    return [order = model.order](const void* queued, const void* offered) {
        return recording_rank(order, queued, offered);
    };
}

// The queue holds the very items of the model, in its order, and its index
// is sound for them under the installed order.
::testing::AssertionResult queue_matches_model(const Queue* queue, const QueueModel& model) {
    const std::string broken = ordered_model_check_whole(queue, model.list,
                                                         recording_index_order(model.order));
    if (!broken.empty()) {
        return ::testing::AssertionFailure()
               << broken << "; contents " << values_text(values_of(queue_check_items(queue)))
               << ", expected " << values_text(values_of(model.list.items));
    }
    return ::testing::AssertionSuccess();
}

enum ModelOp {
    MODEL_PUSH,
    MODEL_INSERT,
    MODEL_INSERT_RUN,  // up to 16 inserts, each behind or tied with the tail
    MODEL_POP,
    MODEL_ERASE,
    MODEL_ITEM_AT,
    MODEL_SET_COMPARE,  // either kind, any of the orders
    MODEL_NO_MEMORY,    // a push or insert whose node allocation fails
    MODEL_NULL_ITEM,    // a push or insert of a null item
    MODEL_CLEAR,
};

// The odds of each operation; the rest of the rolls draw a clear. Inserts
// outweigh removals, so that queues grow past the length where inserted
// nodes start to draw heights.
constexpr ModelOdds<ModelOp> queue_model_odds[] = {
    {15, MODEL_PUSH},        {50, MODEL_INSERT},    {56, MODEL_INSERT_RUN},
    {70, MODEL_POP},         {75, MODEL_ERASE},     {90, MODEL_ITEM_AT},
    {92, MODEL_SET_COMPARE}, {96, MODEL_NO_MEMORY}, {99, MODEL_NULL_ITEM},
};

void model_insert(Queue* queue, QueueModel& model, std::int32_t value) {
    std::int32_t* item = item_new(value);
    const OrderedModelPlace place = ordered_model_place(model.list, item, model_rank(model));
    recording_log_reset();
    fail_alloc_reset();
    if (!queue_insert(queue, item)) {
        ADD_FAILURE() << "insert refused";
        std::free(item);
        return;
    }
    EXPECT_EQ(fail_alloc_count(), 1) << "allocations";
    // None into an empty queue.
    EXPECT_EQ(recording_check_insert_calls(model.list.items, item,
                                           recording_mark(model.order, model.with_data),
                                           place.tail_append),
              "");
    ordered_model_insert(model.list, item, place);
}

// A value that ranks behind the tail under the installed order, or ties
// with it when `tie`.
std::int32_t model_value_behind_tail(const QueueModel& model, bool tie) {
    const std::int32_t tail = recording_item_value(model.list.items.back());
    if (tie) {
        return tail;
    }
    return model.order == RECORDING_SMALLER_FIRST ? tail + 1 : tail - 1;
}

// The model goes first: the queue frees what it releases.
void model_erase(Queue* queue, QueueModel& model, std::int32_t value) {
    const std::vector<const void*> before = model.list.items;
    const std::vector<int> released = values_of(
        ordered_model_erase(model.list, &value, model_rank(model)));
    EXPECT_EQ(queue_erase(queue, &value), !released.empty());
    EXPECT_EQ(
        recording_check_erase_calls(before, &value, recording_mark(model.order, model.with_data)),
        "");
    EXPECT_EQ(released_values(), released);
}

void model_pop(Queue* queue, QueueModel& model) {
    void* popped = queue_pop(queue);
    EXPECT_EQ(popped, ordered_model_pop(model.list));
    std::free(popped);
}

void model_set_compare(Queue* queue, QueueModel& model, std::mt19937& random) {
    const auto order = static_cast<RecordingOrder>(random() % RECORDING_ORDER_COUNT);
    model.with_data = (random() & 1U) != 0;
    if (model.with_data) {
        model.data = order;
        queue_set_compare_data(queue, recording_compare_with_data, &model.data);
    } else {
        queue_set_compare(queue, recording_compare_fns[order]);
    }
    model.order = order;
    ordered_model_forget_inserts(model.list);
}

// A push or insert refused for want of memory, or of a null item, changes
// nothing at all; only the one for want of memory asks for its node.
void model_refused(Queue* queue, ModelOp op, std::int32_t value, std::mt19937& random) {
    const bool insert = (random() & 1U) != 0;
    const bool no_memory = op == MODEL_NO_MEMORY;
    std::int32_t* item = no_memory ? item_new(value) : nullptr;
    const std::vector<std::uintptr_t> before = skip_check_snapshot(queue);
    if (no_memory) {
        fail_alloc_at(1);
    } else {
        fail_alloc_reset();
    }
    EXPECT_FALSE(insert ? queue_insert(queue, item) : queue_push(queue, item));
    const long allocations = fail_alloc_count();
    const long failures = fail_alloc_failures();
    fail_alloc_reset();
    EXPECT_EQ(allocations, no_memory ? 1 : 0) << "allocations";
    EXPECT_EQ(failures, no_memory ? 1 : 0) << "failed allocations";
    EXPECT_EQ(skip_check_snapshot(queue), before) << "a refused item changes nothing";
    std::free(item);
}

void model_clear(Queue* queue, QueueModel& model) {
    const std::vector<int> released = values_of(ordered_model_clear(model.list));
    queue_clear(queue);
    EXPECT_EQ(released_values(), released);
}

void model_step(Queue* queue, QueueModel& model, std::mt19937& random) {
    const std::vector<const void*>& items = model.list.items;
    const ModelOp op = model_test_draw(random, queue_model_odds, MODEL_CLEAR);
    const auto value = static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(model.keys));
    recording_log_reset();
    fail_alloc_reset();
    switch (op) {
        case MODEL_PUSH: {
            std::int32_t* item = item_new(value);
            fail_alloc_reset();
            ASSERT_TRUE(queue_push(queue, item));
            EXPECT_EQ(fail_alloc_count(), 1) << "allocations";
            ordered_model_push(model.list, item);
            break;
        }
        case MODEL_INSERT:
            model_insert(queue, model, value);
            break;
        case MODEL_INSERT_RUN: {
            const std::uint32_t shape = random();
            const bool tie = (shape & 16U) != 0;
            for (std::uint32_t index = 0; index <= (shape & 15U); ++index) {
                model_insert(queue, model,
                             items.empty() ? value : model_value_behind_tail(model, tie));
            }
            break;
        }
        case MODEL_POP:
            model_pop(queue, model);
            break;
        case MODEL_ERASE:
            model_erase(queue, model, value);
            break;
        case MODEL_ITEM_AT: {
            const auto position = static_cast<std::int32_t>(random() % (items.size() + 2)) - 1;
            const bool inside = position >= 0 && static_cast<std::size_t>(position) < items.size();
            EXPECT_EQ(queue_item_at(queue, position),
                      inside ? items[static_cast<std::size_t>(position)] : nullptr);
            break;
        }
        case MODEL_SET_COMPARE:
            model_set_compare(queue, model, random);
            break;
        case MODEL_NO_MEMORY:
        case MODEL_NULL_ITEM:
            model_refused(queue, op, value, random);
            break;
        case MODEL_CLEAR:
            model_clear(queue, model);
            break;
    }
    if (op != MODEL_ERASE && op != MODEL_CLEAR) {
        EXPECT_TRUE(recording_log.releases.empty());
    }
    if (op != MODEL_INSERT && op != MODEL_INSERT_RUN && op != MODEL_ERASE) {
        EXPECT_TRUE(recording_log.compares.empty()) << "compare calls";
    }
    // Only a push or an insert asks for memory, each for its node alone.
    const bool offers = op == MODEL_PUSH || op == MODEL_INSERT || op == MODEL_INSERT_RUN ||
                        op == MODEL_NO_MEMORY || op == MODEL_NULL_ITEM;
    if (!offers) {
        EXPECT_EQ(fail_alloc_count(), 0) << "allocations";
    }
    EXPECT_TRUE(queue_matches_model(queue, model));
}

struct OrderedQueueModelTest : QueueFixture<::testing::TestWithParam<ModelTestSeedKeys>> {};

constexpr int MODEL_STEPS = 4000;

TEST_P(OrderedQueueModelTest, RandomOperationsMatchAWalkFromTheHead) {
    QueueModel model;
    model.keys = std::get<1>(GetParam());
    std::size_t longest = 0;
    model_test_run(std::get<0>(GetParam()), MODEL_STEPS, [&](std::mt19937& random) {
        model_step(queue, model, random);
        longest = std::max(longest, ordered_model_size(model.list));
    });
    EXPECT_GT(longest, 4U * kSkipIndexShortList) << "the index was in use";
}

INSTANTIATE_TEST_SUITE_P(OrderedQueue, OrderedQueueModelTest, model_test_seeds_and_keys(),
                         model_test_seed_keys_name);

}  // namespace
