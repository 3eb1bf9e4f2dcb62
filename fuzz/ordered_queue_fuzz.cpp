// ordered_queue against a reference model. The input is decoded into a
// configuration byte and a sequence of operations on int cells compared by
// value; each operation runs on a real Queue and on a vector that follows
// the queue's rules, inserts placed by a plain walk from the head. After
// every operation the target checks the result, the list itself (order of
// the very item pointers, count, tail, installed callbacks), the same item
// pointers lent by the traversal cursor, the skip index over the inserted
// items (each upper level a sublist of them in rank order), the CompareFn
// calls against what each operation promises (an erase asks every item
// once, head to tail; an insert asks only (queued, new) pairs, no item
// twice, none of an empty queue, and the tail alone when the item belongs
// behind a tail that an insert appended) and the exact sequence of
// ReleaseFn calls. Any difference aborts. Runs of inserts that each rank
// behind the tail, pushes, and changes of comparison of both kinds drive
// the tail check and the index, which starts once a queue is long enough.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/input_cursor.h"
#include "queue/ordered_queue.h"
#include "tests/support/recording_callbacks.h"
#include "tests/support/skip_check.h"

namespace {

// Allocated with std::malloc, so that the queue may release it with
// std::free when no ReleaseFn is installed. The value comes first, where the
// recording callbacks read it; the id tells cells of equal value apart in
// messages.
struct ModelCell {
    std::int32_t value;
    std::int32_t id;
};

enum ModelOp {
    OP_PUSH,
    OP_INSERT,
    OP_POP,
    OP_ERASE,
    OP_ITEM_AT,
    OP_SIZE,
    OP_CLEAR,
    OP_SET_COMPARE,
    OP_UNSET_COMPARE,
    OP_SET_RELEASE,
    OP_UNSET_RELEASE,
    OP_NULL_ITEM,
    OP_NULL_QUEUE,
    OP_INSERT_RUN,
    OP_SET_COMPARE_DATA,
    OP_COUNT,
};

constexpr const char* kOpNames[OP_COUNT] = {
    "push",          "insert",    "pop",         "erase",         "item_at",
    "size",          "clear",     "set_compare", "unset_compare", "set_release",
    "unset_release", "null_item", "null_queue",  "insert_run",    "set_compare_data",
};

struct Model {
    Queue* queue;
    std::vector<ModelCell*> items;  // head first
    std::vector<bool> inserted;     // of each item: it came by insert under this comparison
    bool has_compare;
    RecordingOrder compare;  // the order of the installed comparison, of either kind
    bool with_data;          // the comparison is recording_compare_with_data on &data
    RecordingOrder data;
    bool has_release;
    // The tail was appended by an insert under the installed comparison
    // and has stayed the tail since.
    bool tail_appended;
    std::int32_t next_id;
    std::size_t step;  // operation number, for messages
    ModelOp op;
};

// A small range of values, so that equal items are common.
std::int32_t cursor_value(InputCursor* cursor) {
    return static_cast<std::int32_t>(cursor_take(cursor) & 0x0F) - 4;
}

void model_expect(const Model* model, bool holds, const char* what) {
    fuzz_expect(holds, "operation %zu (%s): %s", model->step, kOpNames[model->op], what);
}

ModelCell* model_new_cell(Model* model, std::int32_t value) {
    auto* cell = static_cast<ModelCell*>(std::malloc(sizeof(ModelCell)));
    if (cell == nullptr) {
        fuzz_fail("out of memory");
    }
    cell->value = value;
    cell->id = model->next_id++;
    return cell;
}

// The calls that the operation made must be exactly these.
void model_expect_calls(Model* model, const std::vector<RecordedCompare>& compares,
                        const std::vector<const void*>& releases) {
    model_expect(model, recording_log.compares == compares, "CompareFn calls differ");
    model_expect(model, recording_released_items() == releases, "ReleaseFn calls differ");
    recording_log_reset();
}

void model_expect_no_calls(Model* model) {
    model_expect_calls(model, {}, {});
}

// The list must hold exactly the model's item pointers, in order, with a
// matching count and tail and the installed callbacks.
void model_check_structure(const Model* model) {
    const Queue* queue = model->queue;
    const std::vector<ModelCell*>& items = model->items;
    model_expect(model, queue->count == static_cast<std::int32_t>(items.size()),
                 "count differs from the model");
    const QueueNode* node = queue->head;
    const QueueNode* last = nullptr;
    for (const ModelCell* item : items) {
        if (node == nullptr) {
            fuzz_fail("operation %zu (%s): list shorter than the model", model->step,
                      kOpNames[model->op]);
        }
        model_expect(model, node->item == item, "list order differs from the model");
        last = node;
        node = node->next;
    }
    model_expect(model, node == nullptr, "list longer than the model");
    model_expect(model, queue->tail == last, "tail is not the last node");
    // The cursor must lend the same pointers, and end right after the tail.
    const QueueNode* cursor = queue_first(queue);
    for (const ModelCell* item : items) {
        model_expect(model, cursor != nullptr && queue_node_item(cursor) == item,
                     "the traversal differs from the model");
        cursor = queue_next(cursor);
    }
    model_expect(model, cursor == nullptr, "the traversal goes past the tail");
    const bool plain = model->has_compare && !model->with_data;
    const bool with_data = model->has_compare && model->with_data;
    model_expect(model, queue->compare == (plain ? recording_compare_fns[model->compare] : nullptr),
                 "installed CompareFn differs");
    model_expect(model,
                 queue->compare_data == (with_data ? recording_compare_with_data : nullptr) &&
                     queue->data == (with_data ? &model->data : nullptr),
                 "installed CompareDataFn differs");
    const std::string broken = skip_check_index(queue, model->inserted,
                                                recording_index_order(model->compare));
    fuzz_expect(broken.empty(), "operation %zu (%s): index: %s", model->step, kOpNames[model->op],
                broken.c_str());
    model_expect(model, queue->release == (model->has_release ? recording_release : nullptr),
                 "installed ReleaseFn differs");
}

void model_push(Model* model, InputCursor* cursor) {
    ModelCell* cell = model_new_cell(model, cursor_value(cursor));
    model_expect(model, queue_push(model->queue, cell), "push refused");
    model_expect_no_calls(model);
    model->items.push_back(cell);
    model->inserted.push_back(false);
    model->tail_appended = false;
}

// What an insert promises of its calls (recording_check_insert_calls).
void model_expect_insert_calls(Model* model, const ModelCell* cell, bool tail_append) {
    const std::string broken = recording_check_insert_calls(
        model->items, cell, recording_mark(model->compare, model->with_data), tail_append);
    fuzz_expect(broken.empty(), "operation %zu (%s): %s", model->step, kOpNames[model->op],
                broken.c_str());
    recording_log_reset();
}

void model_insert_value(Model* model, std::int32_t value) {
    ModelCell* cell = model_new_cell(model, value);
    std::vector<ModelCell*>& items = model->items;
    if (items.empty()) {
        model_expect(model, queue_insert(model->queue, cell), "insert into empty queue refused");
        model_expect_no_calls(model);
        items.push_back(cell);
        model->inserted.push_back(true);
        model->tail_appended = true;
        return;
    }
    if (!model->has_compare) {
        model_expect(model, !queue_insert(model->queue, cell), "insert without CompareFn accepted");
        model_expect_no_calls(model);
        std::free(cell);
        return;
    }
    // Walk from the head while the queued item ranks ahead.
    std::size_t position = 0;
    while (position < items.size() && recording_rank(model->compare, items[position], cell) > 0) {
        ++position;
    }
    const bool tail_append = model->tail_appended && position == items.size();
    model_expect(model, queue_insert(model->queue, cell), "insert refused");
    model_expect_insert_calls(model, cell, tail_append);
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(position), cell);
    model->inserted.insert(model->inserted.begin() + static_cast<std::ptrdiff_t>(position), true);
    if (position + 1 == items.size()) {
        model->tail_appended = true;
    }
}

void model_insert(Model* model, InputCursor* cursor) {
    model_insert_value(model, cursor_value(cursor));
}

// Up to eight inserts, each of an item that ranks behind the tail (or, on
// every other run, ties with it) under the installed order, as events that
// arrive in the order they rank.
void model_insert_run(Model* model, InputCursor* cursor) {
    const std::uint8_t shape = cursor_take(cursor);
    const int length = 1 + (shape & 7);
    const std::int32_t step = (shape & 8) != 0 ? 0 : 1;
    const std::int32_t behind = model->compare == RECORDING_SMALLER_FIRST ? step : -step;
    for (int index = 0; index < length; ++index) {
        const std::int32_t value = model->items.empty()
                                       ? cursor_value(cursor)
                                       : recording_item_value(model->items.back()) + behind;
        model_insert_value(model, value);
    }
}

void model_pop(Model* model) {
    void* item = queue_pop(model->queue);
    std::vector<ModelCell*>& items = model->items;
    model_expect(model, item == (items.empty() ? nullptr : items.front()),
                 "pop did not hand back the head");
    model_expect_no_calls(model);
    if (!items.empty()) {
        items.erase(items.begin());
        model->inserted.erase(model->inserted.begin());
    }
    if (items.empty()) {
        model->tail_appended = false;
    }
    std::free(item);
}

void model_erase(Model* model, InputCursor* cursor) {
    // The probe is not allocated: the queue may only compare against it.
    const ModelCell probe{cursor_value(cursor), -1};
    if (!model->has_compare) {
        model_expect(model, !queue_erase(model->queue, &probe), "erase without CompareFn");
        model_expect_no_calls(model);
        return;
    }
    std::vector<RecordedCompare> compares;
    std::vector<const void*> releases;
    std::vector<ModelCell*> kept;
    std::vector<bool> kept_inserted;
    const char mark = recording_mark(model->compare, model->with_data);
    for (std::size_t index = 0; index < model->items.size(); ++index) {
        ModelCell* item = model->items[index];
        compares.push_back({item, &probe, mark});
        if (recording_rank(model->compare, item, &probe) == 0) {
            releases.push_back(item);
        } else {
            kept.push_back(item);
            kept_inserted.push_back(model->inserted[index]);
        }
    }
    const bool removed = !releases.empty();
    model_expect(model, queue_erase(model->queue, &probe) == removed, "erase result differs");
    if (removed && (kept.empty() || kept.back() != model->items.back())) {
        model->tail_appended = false;
    }
    if (!model->has_release) {
        releases.clear();  // released by std::free, unseen
    }
    model_expect_calls(model, compares, releases);
    model->items.swap(kept);
    model->inserted.swap(kept_inserted);
}

void model_item_at(Model* model, InputCursor* cursor) {
    const std::int32_t position = cursor_position(cursor);
    const std::vector<ModelCell*>& items = model->items;
    const bool inside = position >= 0 && static_cast<std::size_t>(position) < items.size();
    model_expect(model,
                 queue_item_at(model->queue, position) ==
                     (inside ? items[static_cast<std::size_t>(position)] : nullptr),
                 "item_at differs");
    model_expect_no_calls(model);
}

void model_clear(Model* model) {
    queue_clear(model->queue);
    std::vector<const void*> releases;
    if (model->has_release) {
        releases.assign(model->items.begin(), model->items.end());
    }
    model_expect_calls(model, {}, releases);
    model->items.clear();
    model->inserted.clear();
    model->tail_appended = false;
}

// Every operation on a null queue reports failure or emptiness and calls
// nothing.
void model_null_queue(Model* model, InputCursor* cursor) {
    ModelCell* cell = model_new_cell(model, cursor_value(cursor));
    model_expect(model, !queue_push(nullptr, cell), "push into a null queue");
    model_expect(model, !queue_insert(nullptr, cell), "insert into a null queue");
    model_expect(model, queue_pop(nullptr) == nullptr, "pop from a null queue");
    model_expect(model, !queue_erase(nullptr, cell), "erase from a null queue");
    model_expect(model, queue_item_at(nullptr, 0) == nullptr, "item_at of a null queue");
    model_expect(model, queue_first(nullptr) == nullptr, "traversal of a null queue");
    model_expect(model, queue_next(nullptr) == nullptr && queue_node_item(nullptr) == nullptr,
                 "cursor at a null node");
    model_expect(model, queue_size(nullptr) == 0, "size of a null queue");
    queue_clear(nullptr);
    queue_set_compare(nullptr, recording_compare_greater_first);
    queue_set_release(nullptr, recording_release);
    model_expect_no_calls(model);
    std::free(cell);
}

// A comparison installed or removed: every queued item counts as pushed.
void model_forget_inserts(Model* model) {
    model->inserted.assign(model->items.size(), false);
    model->tail_appended = false;
}

void model_step(Model* model, InputCursor* cursor) {
    switch (model->op) {
        case OP_PUSH:
            model_push(model, cursor);
            break;
        case OP_INSERT:
            model_insert(model, cursor);
            break;
        case OP_INSERT_RUN:
            model_insert_run(model, cursor);
            break;
        case OP_POP:
            model_pop(model);
            break;
        case OP_ERASE:
            model_erase(model, cursor);
            break;
        case OP_ITEM_AT:
            model_item_at(model, cursor);
            break;
        case OP_SIZE:
            model_expect(model,
                         queue_size(model->queue) == static_cast<std::int32_t>(model->items.size()),
                         "size differs");
            break;
        case OP_CLEAR:
            model_clear(model);
            break;
        case OP_SET_COMPARE:
        case OP_SET_COMPARE_DATA:
            model->compare = static_cast<RecordingOrder>(cursor_take(cursor) %
                                                         RECORDING_ORDER_COUNT);
            model->has_compare = true;
            model->with_data = model->op == OP_SET_COMPARE_DATA;
            model_forget_inserts(model);
            if (model->with_data) {
                model->data = model->compare;
                queue_set_compare_data(model->queue, recording_compare_with_data, &model->data);
            } else {
                queue_set_compare(model->queue, recording_compare_fns[model->compare]);
            }
            break;
        case OP_UNSET_COMPARE:
            model->has_compare = false;
            model->with_data = false;
            model_forget_inserts(model);
            queue_set_compare(model->queue, nullptr);
            break;
        case OP_SET_RELEASE:
            model->has_release = true;
            queue_set_release(model->queue, recording_release);
            break;
        case OP_UNSET_RELEASE:
            model->has_release = false;
            queue_set_release(model->queue, nullptr);
            break;
        case OP_NULL_ITEM:
            model_expect(model,
                         (cursor_take(cursor) & 1) != 0 ? !queue_insert(model->queue, nullptr)
                                                        : !queue_push(model->queue, nullptr),
                         "a null item was accepted");
            break;
        case OP_NULL_QUEUE:
            model_null_queue(model, cursor);
            break;
        case OP_COUNT:
            break;
    }
    model_expect_no_calls(model);
    model_check_structure(model);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputCursor cursor{data, size, 0};
    // Zeroed: no callbacks, greatest first recorded as the order of none.
    Model model{};
    model.queue = queue_create();
    model.op = OP_SIZE;
    recording_log_reset();
    if (model.queue == nullptr) {
        fuzz_fail("queue_create failed");
    }
    model_check_structure(&model);

    // The first byte picks the start-up: a ReleaseFn or none, then one of
    // the orders or none, installed in the programs' order.
    const std::uint8_t config = cursor_take(&cursor);
    if ((config & 1) != 0) {
        model.has_release = true;
        queue_set_release(model.queue, recording_release);
    }
    const int kind = (config >> 1) % (RECORDING_ORDER_COUNT + 1);
    if (kind < RECORDING_ORDER_COUNT) {
        model.has_compare = true;
        model.compare = static_cast<RecordingOrder>(kind);
        queue_set_compare(model.queue, recording_compare_fns[kind]);
    }

    while (cursor.at < cursor.size) {
        model.op = static_cast<ModelOp>(cursor_take(&cursor) % OP_COUNT);
        model.step += 1;
        model_step(&model, &cursor);
    }

    // The owner's end of a queue's life: clear, then free the record.
    model.op = OP_CLEAR;
    model.step += 1;
    model_clear(&model);
    model_check_structure(&model);
    std::free(model.queue);
    return 0;
}
