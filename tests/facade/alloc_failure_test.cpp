// The facade without memory, through the allocators it really uses: the
// item by the global new(std::nothrow) (failed by tests/support/fail_new.h,
// which replaces operator new in this binary), the node by the C queue's
// malloc (failed by tests/support/fail_alloc.h). Every way an item comes
// in, for a type with a constructor and for an aggregate made by braces,
// and a std::string whose constructor allocates and throws.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "queue/ordered_queue.hpp"
#include "tests/support/fail_alloc.h"
#include "tests/support/fail_new.h"

namespace {

int live = 0;  // items of either kind alive

// The constructor from int sends new_item down its parentheses branch, and being noexcept it lets
// emplace be noexcept too, as asserted further down. Copies are deleted, so live changes only
// through this constructor and the destructor.
struct Constructed {
    int value;
    explicit Constructed(int initial) noexcept : value(initial) {
        ++live;
    }
    Constructed(const Constructed&) = delete;
    Constructed& operator=(const Constructed&) = delete;
    ~Constructed() {
        --live;
    }
};

// Counts the aggregate that holds it.
struct LiveMark {
    // Must stay noexcept: making an Aggregate by braces runs it, and the assertion on emplace_push
    // below needs those braces to throw nothing.
    LiveMark() noexcept {
        ++live;
    }
    LiveMark(const LiveMark&) = delete;
    LiveMark& operator=(const LiveMark&) = delete;
    ~LiveMark() {
        --live;
    }
};

// The count sits in a member because a constructor here would end its being an aggregate. The
// default initialiser lets Item{4} name the value alone.
struct Aggregate {
    int value;
    LiveMark mark{};
};
// Stops the build if the type becomes constructible from an int, since the aggregate rows would
// then no longer exercise the braces.
static_assert(std::is_aggregate<Aggregate>::value && !std::is_constructible<Aggregate, int>::value,
              "emplace makes it by braces");

// Used by the default rank, which puts the greater value ahead: 5, 3 and then 4, all inserted,
// stand as 5, 4, 3.
bool operator<(const Constructed& first, const Constructed& second) {
    return first.value < second.value;
}

bool operator<(const Aggregate& first, const Aggregate& second) {
    return first.value < second.value;
}

template <typename Item>
Item* new_item(int value) {
    // Has to be if constexpr: the branch not taken is discarded, so Item(value) is never compiled
    // for a type that only braces can make.
    if constexpr (std::is_constructible<Item, int>::value) {
        return new Item(value);
    } else {
        return new Item{value};
    }
}

template <typename Item>
std::vector<int> values_of(const ordered_queue::queue<Item>& queue) {
    std::vector<int> values;
    for (const Item& item : queue) {
        values.push_back(item.value);
    }
    return values;
}

enum Way { WAY_PUSH, WAY_INSERT, WAY_EMPLACE_PUSH, WAY_EMPLACE_INSERT };
enum Failing { FAIL_NODE, FAIL_ITEM };

struct WayCase {
    const char* name;
    Way way;
    bool aggregate;
    Failing failing;
    std::vector<int> after_success;  // the queue {5, 3} once 4 comes in
};

// The way, with the value 4 offered to a queue that holds {5, 3}; for push
// and insert the caller makes the item, and keeps it when it is refused.
template <typename Item>
bool offer(ordered_queue::queue<Item>& queue, Way way, std::unique_ptr<Item>& kept) {
    switch (way) {
        case WAY_PUSH:
            kept.reset(new_item<Item>(4));
            return queue.push(std::move(kept));
        case WAY_INSERT:
            kept.reset(new_item<Item>(4));
            return queue.insert(std::move(kept));
        case WAY_EMPLACE_PUSH:
            return queue.emplace_push(4);
        case WAY_EMPLACE_INSERT:
            return queue.emplace_insert(4);
    }
    // Each enumerator returns above; this is reached only by a value outside Way.
    return false;
}

template <typename Item>
void check_way(const WayCase& row) {
    live = 0;
    {
        // The inner block destroys the queue and kept before live is compared with 0 at the end.
        ordered_queue::queue<Item> queue;
        ASSERT_TRUE(queue.emplace_insert(5));
        ASSERT_TRUE(queue.emplace_insert(3));
        std::unique_ptr<Item> kept;
        // The caller's own item is made before the hook is armed.
        if (row.way == WAY_PUSH || row.way == WAY_INSERT) {
            kept.reset(new_item<Item>(4));
            kept.reset();
        }
        const bool emplaced = row.way == WAY_EMPLACE_PUSH || row.way == WAY_EMPLACE_INSERT;
        // Starts as true, so that EXPECT_FALSE passes only if offer really reported a refusal.
        bool accepted = true;
        long failures = 0;
        if (row.failing == FAIL_NODE) {
            // Fails the first malloc from here on. The nodes of 5 and 3 exist already, so this is
            // meant to hit the node for 4.
            fail_alloc_at(1);
            accepted = offer(queue, row.way, kept);
            failures = fail_alloc_failures();
            // The count is read before the reset, and the hook is off before the checks below,
            // which build vectors of their own.
            fail_alloc_reset();
        } else {
            ASSERT_TRUE(emplaced) << "only emplace makes the item";
            fail_new_at(1);
            accepted = offer(queue, row.way, kept);
            failures = fail_new_failures();
            fail_new_reset();
        }
        EXPECT_FALSE(accepted);
        EXPECT_EQ(failures, 1) << "the armed allocation was not the one made";
        EXPECT_EQ(values_of(queue), (std::vector<int>{5, 3})) << "the queue changed";
        if (emplaced) {
            // 5 and 3 are still in the queue; a count of 3 would mean that the item emplace made
            // for 4 had leaked.
            EXPECT_EQ(live, 2) << "the refused item was not deleted";
        } else {
            ASSERT_NE(kept, nullptr) << "the caller lost the refused item";
            EXPECT_EQ(kept->value, 4);
            // Two items in the queue and the refused one, which kept still owns.
            EXPECT_EQ(live, 3);
        }
        kept.reset();
        // The same queue is offered 4 once more, to show that a refusal leaves it working and not
        // merely unchanged.
        EXPECT_TRUE(offer(queue, row.way, kept)) << "with memory again";
        EXPECT_EQ(values_of(queue), row.after_success);
    }
    EXPECT_EQ(live, 0) << "an item outlived its queue";
}

// Defined ahead of kWayCases, which copies both lists: within one source file such objects are
// initialised in order of definition. Push puts 4 at the tail whatever its rank, insert puts it
// between 5 and 3.
const std::vector<int> kPushed{5, 3, 4};
const std::vector<int> kInserted{5, 4, 3};
// push and insert have no FAIL_ITEM rows, because there the caller makes the item. That gives 2
// ways by 2 types, plus 2 emplace ways by 2 types by 2 failures: 12 rows.
const WayCase kWayCases[] = {
    {"push, constructed", WAY_PUSH, false, FAIL_NODE, kPushed},
    {"push, aggregate", WAY_PUSH, true, FAIL_NODE, kPushed},
    {"insert, constructed", WAY_INSERT, false, FAIL_NODE, kInserted},
    {"insert, aggregate", WAY_INSERT, true, FAIL_NODE, kInserted},
    {"emplace_push, constructed, no node", WAY_EMPLACE_PUSH, false, FAIL_NODE, kPushed},
    {"emplace_push, constructed, no item", WAY_EMPLACE_PUSH, false, FAIL_ITEM, kPushed},
    {"emplace_push, aggregate, no node", WAY_EMPLACE_PUSH, true, FAIL_NODE, kPushed},
    {"emplace_push, aggregate, no item", WAY_EMPLACE_PUSH, true, FAIL_ITEM, kPushed},
    {"emplace_insert, constructed, no node", WAY_EMPLACE_INSERT, false, FAIL_NODE, kInserted},
    {"emplace_insert, constructed, no item", WAY_EMPLACE_INSERT, false, FAIL_ITEM, kInserted},
    {"emplace_insert, aggregate, no node", WAY_EMPLACE_INSERT, true, FAIL_NODE, kInserted},
    {"emplace_insert, aggregate, no item", WAY_EMPLACE_INSERT, true, FAIL_ITEM, kInserted},
};

TEST(FacadeAllocationTest, EveryWayAnItemComesInReportsNoMemory) {
    // An ASSERT that fails in check_way returns from check_way alone, so the remaining rows still
    // run, and the trace names the row.
    for (const WayCase& row : kWayCases) {
        SCOPED_TRACE(row.name);
        if (row.aggregate) {
            check_way<Aggregate>(row);
        } else {
            check_way<Constructed>(row);
        }
    }
}

// emplace is noexcept exactly when making the item throws nothing.
using Strings = ordered_queue::queue<std::string>;
// noexcept does not evaluate its operand, so no queue is made here.
static_assert(noexcept(std::declval<ordered_queue::queue<Constructed>&>().emplace_insert(1)),
              "a constructor that throws nothing");
static_assert(noexcept(std::declval<ordered_queue::queue<Aggregate>&>().emplace_push(1)),
              "braces that throw nothing");
static_assert(!noexcept(std::declval<Strings&>().emplace_insert("a word")),
              "std::string's constructor may throw");
static_assert(!noexcept(std::declval<Strings&>().emplace_push(std::size_t{3}, 'x')),
              "std::string's constructor may throw");

// Longer than any short-string buffer, so that making it allocates; it
// ranks between "pear" and "apple".
const char* const kLongWord = "melon, a word long enough that std::string keeps it on the heap";

// The two failures reach the caller differently: want of memory comes back as false, even when the
// string's constructor threw std::bad_alloc, while std::length_error passes through emplace.
enum StringOutcome { STRING_ADDED, STRING_NO_MEMORY, STRING_TOO_LONG };

struct StringCase {
    const char* name;
    bool insert;
    // Counted from the arming: 1 is the item itself, 2 the buffer its constructor asks for.
    long fail_new;   // the operator new to fail, 0 for none
    long fail_node;  // the malloc to fail, 0 for none
    bool too_long;   // a length above max_size(): std::length_error
    StringOutcome outcome;
};

// The item first (new(std::nothrow)), then its buffer (operator new, from
// std::string's constructor), then the node (malloc).
const StringCase kStringCases[] = {
    {"emplace_push", false, 0, 0, false, STRING_ADDED},
    {"emplace_insert", true, 0, 0, false, STRING_ADDED},
    {"emplace_push, no item", false, 1, 0, false, STRING_NO_MEMORY},
    {"emplace_insert, no item", true, 1, 0, false, STRING_NO_MEMORY},
    {"emplace_push, no buffer: std::bad_alloc", false, 2, 0, false, STRING_NO_MEMORY},
    {"emplace_insert, no buffer: std::bad_alloc", true, 2, 0, false, STRING_NO_MEMORY},
    {"emplace_push, no node", false, 0, 1, false, STRING_NO_MEMORY},
    {"emplace_insert, no node", true, 0, 1, false, STRING_NO_MEMORY},
    {"emplace_push, too long: std::length_error", false, 0, 0, true, STRING_TOO_LONG},
    {"emplace_insert, too long: std::length_error", true, 0, 0, true, STRING_TOO_LONG},
};

// Returns copies, so a list taken before the operation can be compared with the queue after it.
std::vector<std::string> strings_of(const Strings& queue) {
    return {queue.begin(), queue.end()};
}

bool emplace_string(Strings& queue, const StringCase& row) {
    if (row.too_long) {
        // One character more than a string can hold makes the constructor throw std::length_error
        // with neither hook set to fail.
        const std::size_t length = std::string().max_size() + 1;
        return row.insert ? queue.emplace_insert(length, 'x') : queue.emplace_push(length, 'x');
    }
    // Passes the bare pointer, so the std::string and its buffer are made inside emplace, while
    // the hooks are armed.
    return row.insert ? queue.emplace_insert(kLongWord) : queue.emplace_push(kLongWord);
}

TEST(FacadeAllocationTest, StringsConstructorThatThrowsLeavesTheQueueAsItWas) {
    for (const StringCase& row : kStringCases) {
        SCOPED_TRACE(row.name);
        Strings queue;
        ASSERT_TRUE(queue.emplace_insert("pear"));
        ASSERT_TRUE(queue.emplace_insert("apple"));
        const std::vector<std::string> before = strings_of(queue);
        // Stays false when emplace throws, so the too-long rows expect no acceptance as well as
        // the exception.
        bool accepted = false;
        bool length_error = false;
        // Armed only after the queue is filled and before is copied, since those allocate too and
        // would shift the count.
        fail_new_at(row.fail_new);
        fail_alloc_at(row.fail_node);
        // Catches std::length_error alone: a std::bad_alloc that got out of emplace would leave
        // the test body and fail it.
        try {
            accepted = emplace_string(queue, row);
        } catch (const std::length_error&) {
            length_error = true;
        }
        const long new_failures = fail_new_failures();
        const long node_failures = fail_alloc_failures();
        fail_new_reset();
        fail_alloc_reset();
        // A count of 0 in an armed row would mean that the allocation was never reached, and the
        // refusal had another cause.
        EXPECT_EQ(new_failures, row.fail_new == 0 ? 0 : 1);
        EXPECT_EQ(node_failures, row.fail_node == 0 ? 0 : 1);
        EXPECT_EQ(length_error, row.outcome == STRING_TOO_LONG);
        EXPECT_EQ(accepted, row.outcome == STRING_ADDED);
        std::vector<std::string> expected = before;
        if (row.outcome == STRING_ADDED) {
            // insert ranks the word between the two, giving pear, melon, apple, hence begin() + 1;
            // push gives pear, apple, melon. In the other rows expected stays equal to before.
            expected.insert(row.insert ? expected.begin() + 1 : expected.end(), kLongWord);
        }
        EXPECT_EQ(strings_of(queue), expected);
    }
}

}  // namespace
