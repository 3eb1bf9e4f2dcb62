// int_queue against a reference model. The input is decoded into a sequence
// of operations with signed operands (negative ones exercise refusal), run
// on the process-wide queue and on a vector that follows its rules, inserts
// placed by a plain scan from the head. Every result, the size, the head
// and the position before it are checked after every operation; on the
// schedule of fuzz_whole_check_due and after the last operation, the tail,
// the position after it, the whole traversal by the cursor and the skip
// index over the inserted values (through the test seams of
// tests/support/int_queue_hook.h), and every position at the end of the
// input; the queue is cleared at the end, so no node outlives the input.
// Runs of inserts that each belong at the tail, mixed with pushes, drive
// the tail check and grow the queue past the length where the index
// starts.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/input_cursor.h"
#include "int_queue/int_queue.h"
#include "tests/support/int_model.h"
#include "tests/support/int_queue_hook.h"

namespace {

enum IntOp {
    INT_OP_PUSH,
    INT_OP_INSERT,
    INT_OP_POP,
    INT_OP_ERASE,
    INT_OP_ITEM_AT,
    INT_OP_SIZE,
    INT_OP_CLEAR,
    INT_OP_INSERT_RUN,
    INT_OP_COUNT,
};

constexpr const char* kIntOpNames[INT_OP_COUNT] = {"push",    "insert", "pop",   "erase",
                                                   "item_at", "size",   "clear", "insert_run"};

struct IntModel {
    std::vector<IntModelEntry> entries;  // head first (tests/support/int_model.h)
    std::size_t step;
    IntOp op;
    FuzzWholeCheck whole;
};

// Mostly small values, a few of them negative, so that equal values are
// common; the top bytes give the extremes.
std::int32_t int_cursor_value(InputCursor* cursor) {
    constexpr std::int32_t kExtremes[] = {INT32_MIN, INT32_MIN + 1, -1,
                                          0,         INT32_MAX - 1, INT32_MAX};
    constexpr std::uint8_t kFirstExtreme = 0x100 - sizeof kExtremes / sizeof kExtremes[0];
    const std::uint8_t byte = cursor_take(cursor);
    if (byte >= kFirstExtreme) {
        return kExtremes[byte - kFirstExtreme];
    }
    return static_cast<std::int32_t>(byte % 20) - 4;
}

void int_model_expect_value(const IntModel* model, const char* what, std::int32_t got,
                            std::int32_t wanted) {
    fuzz_expect(got == wanted, "operation %zu (%s): %s: got %d, want %d", model->step,
                kIntOpNames[model->op], what, got, wanted);
}

std::int32_t int_model_at(const IntModel* model, std::int32_t index) {
    const std::vector<IntModelEntry>& entries = model->entries;
    return index >= 0 && static_cast<std::size_t>(index) < entries.size()
               ? entries[static_cast<std::size_t>(index)].value
               : -1;
}

std::int32_t int_model_size(const IntModel* model) {
    return static_cast<std::int32_t>(model->entries.size());
}

// What every operation is checked for: the size, the head and the
// position before it, none of which walks the queue.
void int_model_check_cheap(const IntModel* model) {
    int_model_expect_value(model, "size", int_queue_size(), int_model_size(model));
    int_model_expect_value(model, "head", int_queue_item_at(0), int_model_at(model, 0));
    int_model_expect_value(model, "position -1", int_queue_item_at(-1), -1);
}

// The cheap checks, the tail and the position after it, every value that
// the cursor visits, which must end right after the tail, and the index.
void int_model_check_queue(const IntModel* model) {
    int_model_check_cheap(model);
    const std::int32_t size = int_model_size(model);
    int_model_expect_value(model, "tail", int_queue_item_at(size - 1),
                           int_model_at(model, size - 1));
    int_model_expect_value(model, "position size", int_queue_item_at(size), -1);
    const IntNode* node = int_queue_first();
    for (const IntModelEntry& wanted : model->entries) {
        int_model_expect_value(model, "value visited by the cursor", int_queue_node_value(node),
                               wanted.value);
        node = int_queue_next(node);
    }
    fuzz_expect(node == nullptr, "operation %zu (%s): the cursor goes past the tail", model->step,
                kIntOpNames[model->op]);
    const std::string broken = int_queue_test_check_index(
        int_model_entries_inserted(model->entries));
    fuzz_expect(broken.empty(), "operation %zu (%s): index: %s", model->step,
                kIntOpNames[model->op], broken.c_str());
}

void int_model_check_all(const IntModel* model) {
    for (std::int32_t index = 0; index < int_model_size(model); ++index) {
        int_model_expect_value(model, "value at a position", int_queue_item_at(index),
                               int_model_at(model, index));
    }
}

// Accepts the value in front of the first stored value not greater than it.
void int_model_insert(IntModel* model, std::int32_t value) {
    fuzz_expect(int_queue_insert(value), "operation %zu (%s): %d refused", model->step,
                kIntOpNames[model->op], value);
    int_model_entries_add(model->entries, value, true);
}

// Up to eight inserts of values that each belong at the tail: one below the
// tail, or, on every other run, equal to it (never below 0).
void int_model_insert_run(IntModel* model, InputCursor* cursor) {
    const std::uint8_t shape = cursor_take(cursor);
    const int length = 1 + (shape & 7);
    const std::int32_t step = (shape & 8) != 0 ? 0 : 1;
    for (int index = 0; index < length; ++index) {
        const std::vector<IntModelEntry>& entries = model->entries;
        if (entries.empty()) {
            int_model_insert(model, static_cast<std::int32_t>(cursor_take(cursor) % 20));
        } else {
            const std::int32_t tail = entries.back().value;
            int_model_insert(model, tail > 0 ? tail - step : 0);
        }
    }
}

void int_model_step(IntModel* model, InputCursor* cursor) {
    std::vector<IntModelEntry>& entries = model->entries;
    switch (model->op) {
        case INT_OP_PUSH:
        case INT_OP_INSERT: {
            const std::int32_t value = int_cursor_value(cursor);
            const bool insert = model->op == INT_OP_INSERT;
            const bool accepted = insert ? int_queue_insert(value) : int_queue_push(value);
            fuzz_expect(accepted == (value >= 0), "operation %zu (%s): result %d for %d",
                        model->step, kIntOpNames[model->op], accepted ? 1 : 0, value);
            if (accepted) {
                int_model_entries_add(entries, value, insert);
            }
            break;
        }
        case INT_OP_POP: {
            const std::int32_t wanted = int_model_at(model, 0);
            int_model_expect_value(model, "popped value", int_queue_pop(), wanted);
            if (!entries.empty()) {
                entries.erase(entries.begin());
            }
            break;
        }
        case INT_OP_ERASE: {
            const std::int32_t value = int_cursor_value(cursor);
            const bool removed = int_model_entries_erase(entries, value);
            fuzz_expect(int_queue_erase(value) == removed, "operation %zu (erase): result for %d",
                        model->step, value);
            break;
        }
        case INT_OP_ITEM_AT: {
            const std::int32_t index = cursor_position(cursor);
            int_model_expect_value(model, "value at the index", int_queue_item_at(index),
                                   int_model_at(model, index));
            break;
        }
        case INT_OP_SIZE:
            int_model_expect_value(model, "size", int_queue_size(), int_model_size(model));
            break;
        case INT_OP_CLEAR:
            int_queue_clear();
            entries.clear();
            break;
        case INT_OP_INSERT_RUN:
            int_model_insert_run(model, cursor);
            break;
        case INT_OP_COUNT:
            break;
    }
    if (fuzz_whole_check_due(&model->whole, entries.size())) {
        int_model_check_queue(model);
    } else {
        int_model_check_cheap(model);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    IntModel model{{}, 0, INT_OP_SIZE, {0}};
    // Heights drawn from a fixed state, not from the process's
    // secret, so that an input replays the same wherever it runs.
    int_queue_set_level_state(kFuzzLevelState);
    // The previous input cleared the queue; it starts empty.
    int_model_check_queue(&model);

    InputCursor cursor{data, size, 0};
    while (cursor.at < cursor.size) {
        model.op = static_cast<IntOp>(cursor_take(&cursor) % INT_OP_COUNT);
        model.step += 1;
        int_model_step(&model, &cursor);
    }
    int_model_check_queue(&model);
    int_model_check_all(&model);

    model.op = INT_OP_CLEAR;
    int_queue_clear();
    model.entries.clear();
    int_model_check_queue(&model);
    return 0;
}
