// Unit tests of the process-wide integer queue. Every test starts and ends
// with int_queue_clear so that no test sees another's values. Each step
// checks its result, the allocations it made, and the whole contents and
// size read back through int_queue_item_at and int_queue_size.
#include "int_queue/int_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/fail_alloc.h"
#include "tests/support/int_model.h"
#include "tests/support/int_queue_hook.h"
#include "tests/support/model_test.h"
#include "tests/support/queue_check.h"
#include "tests/support/skip_check.h"
#include "tests/support/traversal_cases.h"

namespace {

// Read during static initialisation, before main and before any test has
// touched the queue: this is the state at program start.
struct IntStartState {
    std::int32_t size;
    std::int32_t pop;
    std::int32_t at_zero;
};

IntStartState int_start_probe() {
    return {int_queue_size(), int_queue_pop(), int_queue_item_at(0)};
}

const IntStartState int_start_state = int_start_probe();

void int_fixture_reset() {
    int_queue_clear();
    fail_alloc_reset();
}

// Each test starts and ends with an empty queue and no armed failure.
template <typename Base>
struct IntFixture : Base {
    void SetUp() override {
        int_fixture_reset();
    }

    void TearDown() override {
        int_fixture_reset();
    }
};

// ---- Steps ----------------------------------------------------------------

enum IntOp {
    INT_PUSH,
    INT_INSERT,
    INT_PUSH_NO_MEMORY,    // push whose node allocation fails
    INT_INSERT_NO_MEMORY,  // insert whose node allocation fails
    INT_POP,
    INT_ERASE,
    INT_AT,
    INT_CLEAR,
};

struct IntStep {
    IntOp op;
    std::int32_t arg;     // value or index; unused by pop and clear
    std::int32_t result;  // push, insert, erase: 1 or 0; pop, at: the value or -1; clear: 0
    std::vector<std::int32_t> after;  // contents head to tail after the step
};

// The bytes of a node of the height: the value, padded to a pointer, the
// link, and one link a level above the list. A pushed node has height 1.
std::size_t int_node_bytes(int height) {
    return (2 + static_cast<std::size_t>(height - 1)) * sizeof(void*);
}

// A push or insert allocates exactly one node when its value is not
// negative (even when that allocation fails); nothing else allocates.
bool int_step_lacks_memory(const IntStep& step) {
    return step.op == INT_PUSH_NO_MEMORY || step.op == INT_INSERT_NO_MEMORY;
}

// Runs the step's operation, its node allocation made to fail where the
// step says so, and gives its result (clear: 0). The allocation counter
// counts from the operation's start.
std::int32_t int_step_run(const IntStep& step) {
    if (int_step_lacks_memory(step)) {
        fail_alloc_at(1);
    } else {
        fail_alloc_reset();
    }
    switch (step.op) {
        case INT_PUSH:
        case INT_PUSH_NO_MEMORY:
            return int_queue_push(step.arg) ? 1 : 0;
        case INT_INSERT:
        case INT_INSERT_NO_MEMORY:
            return int_queue_insert(step.arg) ? 1 : 0;
        case INT_POP:
            return int_queue_pop();
        case INT_ERASE:
            return int_queue_erase(step.arg) ? 1 : 0;
        case INT_AT:
            return int_queue_item_at(step.arg);
        case INT_CLEAR:
            int_queue_clear();
            break;
    }
    return 0;
}

void int_run_step(const IntStep& step) {
    const bool no_memory = int_step_lacks_memory(step);
    const bool adds = no_memory || step.op == INT_PUSH || step.op == INT_INSERT;
    const std::int32_t result = int_step_run(step);
    const long allocations = fail_alloc_count();
    const long failures = fail_alloc_failures();
    const std::size_t last_size = fail_alloc_last_size();
    fail_alloc_reset();

    const bool allocates = adds && step.arg >= 0;
    EXPECT_EQ(result, step.result);
    EXPECT_EQ(allocations, allocates ? 1 : 0) << "allocations";
    EXPECT_EQ(failures, (allocates && no_memory) ? 1 : 0) << "failed allocations";
    const bool push = step.op == INT_PUSH || step.op == INT_PUSH_NO_MEMORY;
    if (push && allocates) {
        EXPECT_EQ(last_size, int_node_bytes(1)) << "bytes of the pushed node";
    }
    EXPECT_TRUE(int_queue_check_contents(step.after));
}

// ---- Table of operation sequences -----------------------------------------

struct IntCase {
    const char* name;
    std::vector<IntStep> steps;
};

void PrintTo(const IntCase& int_case, std::ostream* out) {
    *out << int_case.name;
}

const std::vector<IntCase> int_cases = {
    // Nothing to give: pop and item_at answer -1, erase 0, negatives are
    // refused by push and insert without an allocation.
    {"empty_queue",
     {
         {INT_POP, 0, -1, {}},
         {INT_AT, 0, -1, {}},
         {INT_AT, -1, -1, {}},
         {INT_ERASE, 3, 0, {}},
         {INT_PUSH, -1, 0, {}},
         {INT_INSERT, -3, 0, {}},
     }},
    // Zero is a value; every negative is refused, in a non-empty queue too,
    // and erasing one finds nothing.
    {"zero_stored_negatives_refused",
     {
         {INT_PUSH, 0, 1, {0}},
         {INT_PUSH, -1, 0, {0}},
         {INT_INSERT, -3, 0, {0}},
         {INT_PUSH, INT32_MIN, 0, {0}},
         {INT_INSERT, 0, 1, {0, 0}},
         {INT_ERASE, -1, 0, {0, 0}},
         {INT_ERASE, 0, 1, {}},
     }},
    // Pushes keep arrival order; pop takes the head until -1.
    {"push_keeps_arrival_order",
     {
         {INT_PUSH, 5, 1, {5}},
         {INT_PUSH, 1, 1, {5, 1}},
         {INT_PUSH, 9, 1, {5, 1, 9}},
         {INT_POP, 0, 5, {1, 9}},
         {INT_POP, 0, 1, {9}},
         {INT_POP, 0, 9, {}},
         {INT_POP, 0, -1, {}},
     }},
    // Inserts keep the largest at the head.
    {"insert_keeps_descending_order",
     {
         {INT_INSERT, 5, 1, {5}},
         {INT_INSERT, 1, 1, {5, 1}},
         {INT_INSERT, 9, 1, {9, 5, 1}},
         {INT_POP, 0, 9, {5, 1}},
         {INT_POP, 0, 5, {1}},
         {INT_POP, 0, 1, {}},
     }},
    // The least value is appended and becomes the tail: a push follows it.
    {"insert_of_least_appends_then_push",
     {
         {INT_INSERT, 9, 1, {9}},
         {INT_INSERT, 5, 1, {9, 5}},
         {INT_INSERT, 2, 1, {9, 5, 2}},
         {INT_PUSH, 7, 1, {9, 5, 2, 7}},
     }},
    // Values below a tail that came by insert are appended. After a push
    // nothing is known of the tail: a look at the tail 8 alone would append
    // 6 behind it.
    {"push_forgets_inserted_tail",
     {
         {INT_INSERT, 9, 1, {9}},
         {INT_INSERT, 7, 1, {9, 7}},
         {INT_INSERT, 5, 1, {9, 7, 5}},
         {INT_INSERT, 3, 1, {9, 7, 5, 3}},
         {INT_PUSH, 8, 1, {9, 7, 5, 3, 8}},
         {INT_INSERT, 6, 1, {9, 7, 6, 5, 3, 8}},
         {INT_INSERT, 1, 1, {9, 7, 6, 5, 3, 8, 1}},
     }},
    // Pops and erases between inserts, pushed values among them: each insert
    // lands where a scan from the head puts it, also once a pop or an erase
    // has taken the tail, and pops down to none leave nothing behind.
    {"inserts_between_removals",
     {
         {INT_INSERT, 9, 1, {9}},       {INT_INSERT, 7, 1, {9, 7}},
         {INT_INSERT, 5, 1, {9, 7, 5}}, {INT_POP, 0, 9, {7, 5}},
         {INT_INSERT, 1, 1, {7, 5, 1}}, {INT_ERASE, 5, 1, {7, 1}},
         {INT_INSERT, 0, 1, {7, 1, 0}}, {INT_CLEAR, 0, 0, {}},
         {INT_PUSH, 2, 1, {2}},         {INT_PUSH, 8, 1, {2, 8}},
         {INT_INSERT, 5, 1, {5, 2, 8}}, {INT_POP, 0, 5, {2, 8}},
         {INT_INSERT, 4, 1, {4, 2, 8}}, {INT_POP, 0, 4, {2, 8}},
         {INT_POP, 0, 2, {8}},          {INT_INSERT, 1, 1, {8, 1}},
         {INT_INSERT, 3, 1, {8, 3, 1}}, {INT_POP, 0, 8, {3, 1}},
         {INT_POP, 0, 3, {1}},          {INT_POP, 0, 1, {}},
         {INT_INSERT, 3, 1, {3}},
     }},
    // Erasing the tail 1 leaves the pushed 8 there, which is greater than 5
    // while the 3 in front of it is not: were the erased tail's standing
    // kept, 5 would be appended behind 8.
    {"erase_of_inserted_tail_forgets_it",
     {
         {INT_PUSH, 3, 1, {3}},
         {INT_PUSH, 8, 1, {3, 8}},
         {INT_INSERT, 1, 1, {3, 8, 1}},
         {INT_ERASE, 1, 1, {3, 8}},
         {INT_INSERT, 5, 1, {5, 3, 8}},
     }},
    // Among equal values the new one goes first; 10 becomes the head and 1
    // the tail.
    {"insert_among_equal_values",
     {
         {INT_INSERT, 9, 1, {9}},
         {INT_INSERT, 7, 1, {9, 7}},
         {INT_INSERT, 7, 1, {9, 7, 7}},
         {INT_INSERT, 3, 1, {9, 7, 7, 3}},
         {INT_INSERT, 7, 1, {9, 7, 7, 7, 3}},
         {INT_INSERT, 10, 1, {10, 9, 7, 7, 7, 3}},
         {INT_INSERT, 1, 1, {10, 9, 7, 7, 7, 3, 1}},
     }},
    // On a pushed list the scan stops at the first value not greater than
    // the new one, whatever follows: 4 goes before 2, 1 after 5.
    {"insert_scans_pushed_list",
     {
         {INT_PUSH, 2, 1, {2}},
         {INT_PUSH, 8, 1, {2, 8}},
         {INT_PUSH, 5, 1, {2, 8, 5}},
         {INT_INSERT, 4, 1, {4, 2, 8, 5}},
         {INT_INSERT, 1, 1, {4, 2, 8, 5, 1}},
     }},
    // A tie stops the scan: the new 4 goes in front of the queued 4, not
    // behind it (which would put it after the 9 as the tail).
    {"insert_stops_at_equal_head",
     {
         {INT_PUSH, 4, 1, {4}},
         {INT_PUSH, 9, 1, {4, 9}},
         {INT_INSERT, 4, 1, {4, 4, 9}},
     }},
    // A run at the head and one further in go; the single 3 left is head
    // and tail, so the push lands behind it and the insert in front.
    {"erase_of_head_run_leaves_one_node",
     {
         {INT_PUSH, 7, 1, {7}},
         {INT_PUSH, 7, 1, {7, 7}},
         {INT_PUSH, 3, 1, {7, 7, 3}},
         {INT_PUSH, 7, 1, {7, 7, 3, 7}},
         {INT_ERASE, 7, 1, {3}},
         {INT_PUSH, 8, 1, {3, 8}},
         {INT_INSERT, 5, 1, {5, 3, 8}},
     }},
    // Erasing the tail moves it to its predecessor.
    {"erase_of_tail_moves_tail",
     {
         {INT_PUSH, 1, 1, {1}},
         {INT_PUSH, 2, 1, {1, 2}},
         {INT_PUSH, 3, 1, {1, 2, 3}},
         {INT_ERASE, 3, 1, {1, 2}},
         {INT_PUSH, 4, 1, {1, 2, 4}},
     }},
    // Consecutive matches in the body, the tail among them: the predecessor
    // stays put while the run is unlinked, then becomes the tail.
    {"erase_of_inner_runs",
     {
         {INT_PUSH, 5, 1, {5}},
         {INT_PUSH, 7, 1, {5, 7}},
         {INT_PUSH, 7, 1, {5, 7, 7}},
         {INT_PUSH, 2, 1, {5, 7, 7, 2}},
         {INT_PUSH, 7, 1, {5, 7, 7, 2, 7}},
         {INT_ERASE, 7, 1, {5, 2}},
         {INT_PUSH, 6, 1, {5, 2, 6}},
     }},
    // Erasing every node empties the queue as at start; a second erase
    // finds nothing and the queue takes values again.
    {"erase_of_every_node",
     {
         {INT_PUSH, 6, 1, {6}},
         {INT_PUSH, 6, 1, {6, 6}},
         {INT_ERASE, 6, 1, {}},
         {INT_ERASE, 6, 0, {}},
         {INT_POP, 0, -1, {}},
         {INT_PUSH, 3, 1, {3}},
         {INT_PUSH, 4, 1, {3, 4}},
     }},
    // No node holds the value: 0 and nothing changes.
    {"erase_without_match",
     {
         {INT_PUSH, 4, 1, {4}},
         {INT_PUSH, 2, 1, {4, 2}},
         {INT_ERASE, 3, 0, {4, 2}},
         {INT_ERASE, -4, 0, {4, 2}},
     }},
    // Positions: the head at 0, the tail at count - 1, -1 before the head,
    // at count and far outside on both sides.
    {"item_at_positions",
     {
         {INT_PUSH, 8, 1, {8}},
         {INT_PUSH, 6, 1, {8, 6}},
         {INT_PUSH, 4, 1, {8, 6, 4}},
         {INT_AT, 0, 8, {8, 6, 4}},
         {INT_AT, 1, 6, {8, 6, 4}},
         {INT_AT, 2, 4, {8, 6, 4}},
         {INT_AT, 3, -1, {8, 6, 4}},
         {INT_AT, -1, -1, {8, 6, 4}},
         {INT_AT, INT32_MIN, -1, {8, 6, 4}},
         {INT_AT, INT32_MAX, -1, {8, 6, 4}},
     }},
    // Clearing an empty queue changes nothing; after a clear the queue
    // behaves as at start, with push, insert and pop working as before.
    {"clear_then_reuse",
     {
         {INT_CLEAR, 0, 0, {}},
         {INT_PUSH, 1, 1, {1}},
         {INT_INSERT, 5, 1, {5, 1}},
         {INT_CLEAR, 0, 0, {}},
         {INT_POP, 0, -1, {}},
         {INT_AT, 0, -1, {}},
         {INT_PUSH, 3, 1, {3}},
         {INT_INSERT, 5, 1, {5, 3}},
         {INT_INSERT, 1, 1, {5, 3, 1}},
     }},
    // A failed node allocation refuses the value and changes nothing, in
    // an empty queue and in a full one; the queue works normally afterwards.
    {"node_allocation_failure",
     {
         {INT_PUSH_NO_MEMORY, 4, 0, {}},
         {INT_INSERT_NO_MEMORY, 4, 0, {}},
         {INT_PUSH, 7, 1, {7}},
         {INT_PUSH, 3, 1, {7, 3}},
         {INT_PUSH_NO_MEMORY, 4, 0, {7, 3}},
         {INT_INSERT_NO_MEMORY, 4, 0, {7, 3}},
         {INT_INSERT, 4, 1, {7, 4, 3}},
         {INT_PUSH, 1, 1, {7, 4, 3, 1}},
     }},
};

struct IntQueueCaseTest : IntFixture<::testing::TestWithParam<IntCase>> {};

TEST_P(IntQueueCaseTest, Steps) {
    const IntCase& int_case = GetParam();
    for (std::size_t index = 0; index < int_case.steps.size(); ++index) {
        SCOPED_TRACE("step " + std::to_string(index));
        int_run_step(int_case.steps[index]);
    }
}

INSTANTIATE_TEST_SUITE_P(IntQueue, IntQueueCaseTest, ::testing::ValuesIn(int_cases),
                         [](const ::testing::TestParamInfo<IntCase>& info) {
                             return std::string(info.param.name);
                         });

struct IntQueueTest : IntFixture<::testing::Test> {};

// Static zero initialisation alone makes the queue empty before main.
TEST_F(IntQueueTest, EmptyAtProgramStart) {
    EXPECT_EQ(int_start_state.size, 0);
    EXPECT_EQ(int_start_state.pop, -1);
    EXPECT_EQ(int_start_state.at_zero, -1);
}

// ---- Traversal ------------------------------------------------------------

// The cursor at a null node: no next node and no value, so a loop that runs
// past the tail ends instead of reading freed or foreign memory.
TEST_F(IntQueueTest, CursorAtNullNodeGivesNothing) {
    EXPECT_EQ(int_queue_first(), nullptr) << "empty queue";
    EXPECT_EQ(int_queue_next(nullptr), nullptr);
    EXPECT_EQ(int_queue_node_value(nullptr), -1);
}

TEST_F(IntQueueTest, CursorVisitsEveryValueHeadToTailOnce) {
    for (const TraversalCase& traversal : traversal_cases) {
        SCOPED_TRACE(traversal.name);
        int_queue_clear();
        for (std::int32_t value : traversal.pushed) {
            ASSERT_TRUE(int_queue_push(value));
        }
        if (traversal.erased >= 0) {
            ASSERT_TRUE(int_queue_erase(traversal.erased));
        }
        fail_alloc_reset();
        EXPECT_EQ(int_queue_check_traversal(traversal.pushed.size() + 1), traversal.visited);
        EXPECT_EQ(fail_alloc_count(), 0) << "a traversal allocates nothing";
        EXPECT_TRUE(int_queue_check_contents(traversal.visited));
    }
}

// ---- The count's limit ----------------------------------------------------

// The count is a signed 32-bit value, so at INT32_MAX push and insert refuse
// before they allocate, and the queue stays as it was. The hook stands in
// for 2^31 nodes; the true count is put back before the contents are read.
TEST_F(IntQueueTest, PushAndInsertRefuseAtCountLimit) {
    ASSERT_TRUE(int_queue_push(7));
    ASSERT_TRUE(int_queue_push(3));
    const std::int32_t real_count = int_queue_size();

    int_queue_test_set_count(INT32_MAX - 1);
    fail_alloc_reset();
    EXPECT_TRUE(int_queue_push(1)) << "one below the limit still takes a value";
    EXPECT_EQ(int_queue_size(), INT32_MAX);
    EXPECT_FALSE(int_queue_push(2));
    EXPECT_FALSE(int_queue_insert(9)) << "would go to the head";
    EXPECT_FALSE(int_queue_insert(0)) << "would go to the tail";
    EXPECT_EQ(int_queue_size(), INT32_MAX);
    EXPECT_EQ(fail_alloc_count(), 1) << "only the accepted push allocates";
    EXPECT_EQ(int_queue_pop(), 7) << "pop still works at the limit";
    EXPECT_EQ(int_queue_size(), INT32_MAX - 1);
    EXPECT_TRUE(int_queue_insert(9)) << "below the limit again";

    int_queue_test_set_count(real_count + 1);
    EXPECT_TRUE(int_queue_check_contents({9, 3, 1}));
}

// ---- Random operations against a reference model --------------------------

// The reference (int_model.h), changed by the rules of each operation. It
// yields the expected step.
IntStep int_model_apply(std::vector<IntModelEntry>& model, IntOp op, std::int32_t arg) {
    IntStep step{op, arg, 0, {}};
    switch (op) {
        case INT_PUSH:
        case INT_INSERT:
            if (arg >= 0) {
                int_model_entries_add(model, arg, op == INT_INSERT);
                step.result = 1;
            }
            break;
        case INT_PUSH_NO_MEMORY:
        case INT_INSERT_NO_MEMORY:
            break;  // refused: result 0, nothing changes
        case INT_POP:
            if (model.empty()) {
                step.result = -1;
            } else {
                step.result = model.front().value;
                model.erase(model.begin());
            }
            break;
        case INT_ERASE:
            step.result = int_model_entries_erase(model, arg) ? 1 : 0;
            break;
        case INT_AT:
            step.result = arg >= 0 && static_cast<std::size_t>(arg) < model.size()
                              ? model[static_cast<std::size_t>(arg)].value
                              : -1;
            break;
        case INT_CLEAR:
            model.clear();
            break;
    }
    step.after = int_model_entries_values(model);
    return step;
}

// Runs a step of the model test with the checks of int_run_step, and after
// every step the index too; a refused value must leave the index and the
// list as they were.
void int_run_model_step(const IntStep& step, const std::vector<bool>& inserted) {
    const bool no_memory = int_step_lacks_memory(step);
    const std::vector<std::uintptr_t> before = no_memory ? int_queue_test_snapshot()
                                                         : std::vector<std::uintptr_t>{};
    int_run_step(step);
    if (no_memory) {
        EXPECT_EQ(int_queue_test_snapshot(), before) << "a refused value changes nothing";
    }
    EXPECT_EQ(int_queue_test_check_index(inserted), "");
}

// The odds of each operation; the rest of the rolls draw a clear. Inserts
// outweigh removals, so that the queue grows past the length where
// inserted nodes start to draw heights.
constexpr ModelOdds<IntOp> int_model_odds[] = {
    {15, INT_PUSH},
    {62, INT_INSERT},
    {74, INT_POP},
    {77, INT_ERASE},
    {91, INT_AT},
    {95, INT_PUSH_NO_MEMORY},
    {99, INT_INSERT_NO_MEMORY},
};

struct IntQueueModelTest : IntFixture<::testing::TestWithParam<ModelTestSeedKeys>> {};

constexpr int INT_MODEL_STEPS = 4000;

TEST_P(IntQueueModelTest, RandomOperationsMatchAScanFromTheHead) {
    const std::int32_t keys = std::get<1>(GetParam());
    std::vector<IntModelEntry> model;
    std::size_t longest = 0;
    model_test_run(std::get<0>(GetParam()), INT_MODEL_STEPS, [&](std::mt19937& random) {
        const IntOp op = model_test_draw(random, int_model_odds, INT_CLEAR);
        // Values from -1 up, so that negatives occur; indexes from -1 to one
        // past the tail.
        const auto span = static_cast<std::uint32_t>(op == INT_AT ? model.size() + 2 : keys + 1);
        const std::int32_t arg = static_cast<std::int32_t>(random() % span) - 1;
        const IntStep step = int_model_apply(model, op, arg);
        int_run_model_step(step, int_model_entries_inserted(model));
        longest = std::max(longest, model.size());
    });
    EXPECT_GT(longest, 4U * kSkipIndexShortList) << "the index was in use";
}

INSTANTIATE_TEST_SUITE_P(IntQueue, IntQueueModelTest, model_test_seeds_and_keys(),
                         model_test_seed_keys_name);

}  // namespace
