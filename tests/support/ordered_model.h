// The reference that the ordered queue's model tests (the unit test, the
// facade's model test and the fuzz target) run beside the queue: the queued
// items head first, each with whether it came by insert under the installed
// comparison, changed by the queue's rules, an insert placed by a plain walk
// from the head. The items are the very pointers the queue holds; a rank
// that the test gives, rank(queued, offered) positive when the queued item
// ranks ahead, orders them, so nothing of the index is copied here. The
// checks return an empty string when the queue agrees, else what differs,
// as those of skip_check.h do. Nothing here needs GoogleTest.
#ifndef TESTS_SUPPORT_ORDERED_MODEL_H
#define TESTS_SUPPORT_ORDERED_MODEL_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "queue/ordered_queue.h"
#include "tests/support/skip_check.h"

// Two vectors side by side, as the checks of recording_callbacks.h and
// skip_check.h take them, so that no check copies the model. The flags are
// bytes, not bits, so that an item going in or out moves them as one block.
struct OrderedModel {
    std::vector<const void*> items;      // head first
    std::vector<std::uint8_t> inserted;  // of each item: it came by insert under this comparison
    // The tail came by insert under the installed comparison and has stayed
    // the tail since: the next insert that belongs behind it asks it alone.
    bool tail_appended = false;
};

// Where an insert puts its item, and whether it asks the tail alone.
struct OrderedModelPlace {
    std::size_t position;
    bool tail_append;
};

inline std::size_t ordered_model_size(const OrderedModel& model) {
    return model.items.size();
}

inline void ordered_model_push(OrderedModel& model, const void* item) {
    model.items.push_back(item);
    model.inserted.push_back(0);
    model.tail_appended = false;
}

// In front of the first queued item that does not rank ahead of `item`.
template <typename Rank>
OrderedModelPlace ordered_model_place(const OrderedModel& model, const void* item, Rank rank) {
    std::size_t position = 0;
    while (position < model.items.size() && rank(model.items[position], item) > 0) {
        ++position;
    }
    return {position, model.tail_appended && position == model.items.size()};
}

inline void ordered_model_insert(OrderedModel& model, const void* item, OrderedModelPlace place) {
    const auto at = static_cast<std::ptrdiff_t>(place.position);
    model.items.insert(model.items.begin() + at, item);
    model.inserted.insert(model.inserted.begin() + at, 1);
    if (place.position + 1 == model.items.size()) {
        model.tail_appended = true;
    }
}

// The head, taken off; null when the model is empty.
inline const void* ordered_model_pop(OrderedModel& model) {
    if (model.items.empty()) {
        return nullptr;
    }
    const void* head = model.items.front();
    model.items.erase(model.items.begin());
    model.inserted.erase(model.inserted.begin());
    if (model.items.empty()) {
        model.tail_appended = false;
    }
    return head;
}

// Takes off every item that ranks equal to the probe; they are returned
// head first, as the queue releases them.
template <typename Rank>
std::vector<const void*> ordered_model_erase(OrderedModel& model, const void* probe, Rank rank) {
    std::vector<const void*> removed;
    OrderedModel kept;
    for (std::size_t index = 0; index < model.items.size(); ++index) {
        if (rank(model.items[index], probe) == 0) {
            removed.push_back(model.items[index]);
        } else {
            kept.items.push_back(model.items[index]);
            kept.inserted.push_back(model.inserted[index]);
        }
    }
    kept.tail_appended = model.tail_appended && !kept.items.empty() &&
                         kept.items.back() == model.items.back();
    model = std::move(kept);
    return removed;
}

// The position of the first item that ranks equal to the probe, or the
// size when there is none.
template <typename Rank>
std::size_t ordered_model_find(const OrderedModel& model, const void* probe, Rank rank) {
    std::size_t position = 0;
    while (position < model.items.size() && rank(model.items[position], probe) != 0) {
        ++position;
    }
    return position;
}

// Takes off every item; they are returned head first.
inline std::vector<const void*> ordered_model_clear(OrderedModel& model) {
    std::vector<const void*> removed;
    removed.swap(model.items);
    model.inserted.clear();
    model.tail_appended = false;
    return removed;
}

// A comparison installed or removed: every queued item counts as pushed.
inline void ordered_model_forget_inserts(OrderedModel& model) {
    model.inserted.assign(model.items.size(), 0);
    model.tail_appended = false;
}

// What costs nothing to check after every step: the count and both ends.
inline std::string ordered_model_check_ends(const Queue* queue, const OrderedModel& model) {
    if (queue->count != static_cast<std::int32_t>(model.items.size())) {
        return "count " + std::to_string(queue->count) + ", the model holds " +
               std::to_string(model.items.size());
    }
    if (model.items.empty()) {
        return queue->head == nullptr && queue->tail == nullptr ? "" : "an empty queue has an end";
    }
    if (queue->head == nullptr || queue->head->item != model.items.front()) {
        return "the head is not the model's";
    }
    if (queue->tail == nullptr || queue->tail->item != model.items.back() ||
        queue->tail->next != nullptr) {
        return "the tail is not the model's last item";
    }
    return "";
}

// The whole list: the very items of the model in its order, as many nodes
// as the count says, the tail its last node, and the same items lent by
// the cursor, which ends right after the tail. Stops one node past the
// model, so that a cycle cannot make it loop.
inline std::string ordered_model_check_list(const Queue* queue, const OrderedModel& model) {
    const std::string ends = ordered_model_check_ends(queue, model);
    if (!ends.empty()) {
        return ends;
    }
    const QueueNode* node = queue->head;
    const QueueNode* last = nullptr;
    for (std::size_t index = 0; index < model.items.size(); ++index) {
        if (node == nullptr) {
            return "the list ends at position " + std::to_string(index);
        }
        if (node->item != model.items[index]) {
            return "position " + std::to_string(index) + " holds another item than the model";
        }
        last = node;
        node = node->next;
    }
    if (node != nullptr || queue->tail != last) {
        return "the list goes on past its tail";
    }
    const QueueNode* cursor = queue_first(queue);
    for (std::size_t index = 0; index < model.items.size(); ++index) {
        if (cursor == nullptr || queue_node_item(cursor) != model.items[index]) {
            return "the cursor lends another item at position " + std::to_string(index);
        }
        cursor = queue_next(cursor);
    }
    return cursor == nullptr ? "" : "the cursor goes past the tail";
}

// The list, then the index over it (skip_check_index) under `ordered`, the
// installed comparison's "ahead or equal" of two nodes.
template <typename Ordered>
std::string ordered_model_check_whole(const Queue* queue, const OrderedModel& model,
                                      Ordered ordered) {
    const std::string list = ordered_model_check_list(queue, model);
    if (!list.empty()) {
        return list;
    }
    const std::string index = skip_check_index(queue, model.inserted, ordered);
    return index.empty() ? "" : "index: " + index;
}

#endif
