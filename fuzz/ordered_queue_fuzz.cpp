// ordered_queue against the reference model of tests/support/ordered_model.h.
// The input is decoded into a configuration byte and a sequence of
// operations on int cells compared by value; each operation runs on a real
// Queue and on the model, inserts placed by a plain walk from the head.
// After every operation the target checks the result, the count and both
// ends, the installed callbacks, the CompareFn calls against what each
// operation promises (an erase asks every item once, head to tail; an
// insert asks only (queued, new) pairs, no item twice, none of an empty
// queue, and the tail alone when the item belongs behind a tail that an
// insert appended) and the exact sequence of ReleaseFn calls; on the
// schedule of fuzz_whole_check_due and after the last operation, the whole
// list (order of the very item pointers, the same pointers lent by the
// traversal cursor) and the skip index over the inserted items (each upper
// level a sublist of them in rank order). Any difference aborts. Runs of
// inserts that each rank behind the tail, pushes, and changes of comparison
// of both kinds drive the tail check and the index, which starts once a
// queue is long enough.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "fuzz/input_cursor.h"
#include "queue/ordered_queue.h"
#include "tests/support/ordered_model.h"
#include "tests/support/recording_callbacks.h"

namespace {

// Allocated with std::malloc, so that the queue may release it with
// std::free when no ReleaseFn is installed. The value comes first, where the
// recording callbacks read it; the id, counted from 0 in each input, tells
// cells of equal value apart and finds a cell's slot in the model.
struct ModelCell {
    std::int32_t value;
    std::int32_t id;
};

// Of a cell made: the cell while it is queued, else null, and the insert
// whose calls asked it last (0 for none).
struct CellSlot {
    const void* queued;
    std::size_t asked;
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
    Queue* queue = nullptr;
    OrderedModel list;  // the queued cells (tests/support/ordered_model.h)
    bool has_compare = false;
    // The order of the installed comparison, of either kind; greatest first
    // stands for the order of none.
    RecordingOrder compare = RECORDING_GREATER_FIRST;
    bool with_data = false;  // the comparison is recording_compare_with_data on &data
    RecordingOrder data = RECORDING_GREATER_FIRST;
    bool has_release = false;
    std::int32_t next_id = 0;
    std::vector<CellSlot> cells;  // by id
    std::size_t inserts = 0;      // inserts made, for CellSlot::asked
    std::size_t step = 0;         // operation number, for messages
    ModelOp op = OP_SIZE;
    FuzzWholeCheck whole = {0};
};

// A small range of values, so that equal items are common.
std::int32_t cursor_value(InputCursor* cursor) {
    return static_cast<std::int32_t>(cursor_take(cursor) & 0x0F) - 4;
}

void model_expect(const Model* model, bool holds, const char* what) {
    fuzz_expect(holds, "operation %zu (%s): %s", model->step, kOpNames[model->op], what);
}

// Aborts with what a check of ordered_model.h or recording_callbacks.h
// found, if anything.
void model_expect_none(const Model* model, const std::string& broken) {
    fuzz_expect(broken.empty(), "operation %zu (%s): %s", model->step, kOpNames[model->op],
                broken.c_str());
}

ModelCell* model_new_cell(Model* model, std::int32_t value) {
    auto* cell = static_cast<ModelCell*>(std::malloc(sizeof(ModelCell)));
    if (cell == nullptr) {
        fuzz_fail("out of memory");
    }
    cell->value = value;
    cell->id = model->next_id++;
    model->cells.push_back({nullptr, 0});
    return cell;
}

CellSlot& model_slot(Model* model, const void* cell) {
    return model->cells[static_cast<std::size_t>(static_cast<const ModelCell*>(cell)->id)];
}

void model_unqueue(Model* model, const std::vector<const void*>& cells) {
    for (const void* cell : cells) {
        model_slot(model, cell).queued = nullptr;
    }
}

// What an insert's calls check (recording_check_insert_calls_by) learns of
// the item that a call asked, from the cell's slot: no search of the queue.
RecordingAsk model_ask(Model* model, const void* first) {
    // The CompareFn has read this cell already.
    const std::int32_t id = static_cast<const ModelCell*>(first)->id;
    if (id < 0 || static_cast<std::size_t>(id) >= model->cells.size() ||
        model->cells[static_cast<std::size_t>(id)].queued != first) {
        return RECORDING_ASK_UNQUEUED;
    }
    CellSlot& slot = model->cells[static_cast<std::size_t>(id)];
    const bool again = slot.asked == model->inserts;
    slot.asked = model->inserts;
    return again ? RECORDING_ASK_AGAIN : RECORDING_ASK_FIRST;
}

// The rank of the installed order, as the model takes it.
auto model_rank(const Model* model) {
    return [order = model->compare](const void* queued, const void* offered) {
        return recording_rank(order, queued, offered);
    };
}

// The ReleaseFn calls that the operation made must be exactly these.
void model_expect_releases(Model* model, const std::vector<const void*>& releases) {
    model_expect(model, recording_released_items() == releases, "ReleaseFn calls differ");
    recording_log_reset();
}

// The calls that the operation made must be exactly these.
void model_expect_calls(Model* model, const std::vector<RecordedCompare>& compares,
                        const std::vector<const void*>& releases) {
    model_expect(model, recording_log.compares == compares, "CompareFn calls differ");
    model_expect_releases(model, releases);
}

void model_expect_no_calls(Model* model) {
    model_expect_calls(model, {}, {});
}

// What every operation is checked for: the count, both ends and the
// installed callbacks.
void model_check_cheap(const Model* model) {
    const Queue* queue = model->queue;
    model_expect_none(model, ordered_model_check_ends(queue, model->list));
    const bool plain = model->has_compare && !model->with_data;
    const bool with_data = model->has_compare && model->with_data;
    model_expect(model, queue->compare == (plain ? recording_compare_fns[model->compare] : nullptr),
                 "installed CompareFn differs");
    model_expect(model,
                 queue->compare_data == (with_data ? recording_compare_with_data : nullptr) &&
                     queue->data == (with_data ? &model->data : nullptr),
                 "installed CompareDataFn differs");
    model_expect(model, queue->release == (model->has_release ? recording_release : nullptr),
                 "installed ReleaseFn differs");
}

// The list must hold exactly the model's item pointers, in order, lent so
// by the cursor too, and the index must be sound over them.
void model_check_whole(const Model* model) {
    model_check_cheap(model);
    model_expect_none(model, ordered_model_check_whole(model->queue, model->list,
                                                       recording_index_order(model->compare)));
}

void model_push(Model* model, InputCursor* cursor) {
    ModelCell* cell = model_new_cell(model, cursor_value(cursor));
    model_expect(model, queue_push(model->queue, cell), "push refused");
    model_expect_no_calls(model);
    ordered_model_push(model->list, cell);
    model_slot(model, cell).queued = cell;
}

void model_insert_value(Model* model, std::int32_t value) {
    ModelCell* cell = model_new_cell(model, value);
    if (ordered_model_size(model->list) != 0 && !model->has_compare) {
        model_expect(model, !queue_insert(model->queue, cell), "insert without CompareFn accepted");
        model_expect_no_calls(model);
        std::free(cell);
        return;
    }
    const OrderedModelPlace place = ordered_model_place(model->list, cell, model_rank(model));
    model_expect(model, queue_insert(model->queue, cell), "insert refused");
    // What an insert promises of its calls; none into an empty queue.
    model->inserts += 1;
    const std::vector<const void*>& items = model->list.items;
    model_expect_none(model,
                      recording_check_insert_calls_by(
                          [model](const void* first) { return model_ask(model, first); },
                          items.empty() ? nullptr : items.back(), cell,
                          recording_mark(model->compare, model->with_data), place.tail_append));
    recording_log_reset();
    ordered_model_insert(model->list, cell, place);
    model_slot(model, cell).queued = cell;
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
        const std::vector<const void*>& items = model->list.items;
        const std::int32_t value = items.empty() ? cursor_value(cursor)
                                                 : recording_item_value(items.back()) + behind;
        model_insert_value(model, value);
    }
}

void model_pop(Model* model) {
    void* item = queue_pop(model->queue);
    const void* head = ordered_model_pop(model->list);
    model_expect(model, item == head, "pop did not hand back the head");
    if (head != nullptr) {
        model_slot(model, head).queued = nullptr;
    }
    model_expect_no_calls(model);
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
    // The model goes first: the queue frees what it releases.
    const std::vector<const void*> before = model->list.items;
    std::vector<const void*> releases = ordered_model_erase(model->list, &probe, model_rank(model));
    model_unqueue(model, releases);
    model_expect(model, queue_erase(model->queue, &probe) == !releases.empty(),
                 "erase result differs");
    model_expect_none(model, recording_check_erase_calls(
                                 before, &probe, recording_mark(model->compare, model->with_data)));
    if (!model->has_release) {
        releases.clear();  // released by std::free, unseen
    }
    model_expect_releases(model, releases);
}

void model_item_at(Model* model, InputCursor* cursor) {
    const std::int32_t position = cursor_position(cursor);
    const std::vector<const void*>& items = model->list.items;
    const bool inside = position >= 0 && static_cast<std::size_t>(position) < items.size();
    model_expect(model,
                 queue_item_at(model->queue, position) ==
                     (inside ? items[static_cast<std::size_t>(position)] : nullptr),
                 "item_at differs");
    model_expect_no_calls(model);
}

void model_clear(Model* model) {
    // The model goes first: the queue frees what it releases.
    std::vector<const void*> releases = ordered_model_clear(model->list);
    model_unqueue(model, releases);
    queue_clear(model->queue);
    if (!model->has_release) {
        releases.clear();
    }
    model_expect_calls(model, {}, releases);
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
                         queue_size(model->queue) ==
                             static_cast<std::int32_t>(ordered_model_size(model->list)),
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
            ordered_model_forget_inserts(model->list);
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
            ordered_model_forget_inserts(model->list);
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
    if (fuzz_whole_check_due(&model->whole, ordered_model_size(model->list))) {
        model_check_whole(model);
    } else {
        model_check_cheap(model);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputCursor cursor{data, size, 0};
    // No callbacks yet.
    Model model;
    model.queue = queue_create();
    recording_log_reset();
    if (model.queue == nullptr) {
        fuzz_fail("queue_create failed");
    }
    // Heights drawn from a fixed state, not from the process's
    // secret, so that an input replays the same wherever it runs.
    model.queue->level_state = kFuzzLevelState;
    model_check_whole(&model);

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
    model_check_whole(&model);

    // The owner's end of a queue's life: clear, then free the record.
    model.op = OP_CLEAR;
    model.step += 1;
    model_clear(&model);
    model_check_whole(&model);
    std::free(model.queue);
    return 0;
}
