/*
 * Implements the C operations on the queue record. Each one settles null, full and empty cases
 * first, then leaves the linking to the skip index templates, while the code here carries items in
 * and out, adapts the installed comparison into a predicate and runs the release callback. A node
 * is allocated before anything is linked, so a refused push or insert leaves the item with the
 * caller.
 */
#include "queue/ordered_queue.h"

#include <cstdlib>

#include "skip_index/skip_queue.h"

static_assert(ORDERED_QUEUE_UPPER_LEVELS == kSkipIndexUpperLevels,
              "the record holds the ends of every upper level of the index");

namespace {

// Without a ReleaseFn the item goes to free, so such a queue may only discard items that came from
// malloc or its kin.
void release_item(const Queue* queue, void* item) {
    if (queue->release != nullptr) {
        queue->release(item);
    } else {
        std::free(item);
    }
}

// The queue and the item are there, and the queue has room for the item.
bool queue_takes(const Queue* queue, const void* item) {
    return queue != nullptr && item != nullptr && !skip_queue_is_full(queue);
}

// Each setter nulls the other pointer, so at most one is set. With neither set, queue_with_rank
// would hand out a rank that calls a null pointer.
bool queue_has_compare(const Queue* queue) {
    return queue->compare != nullptr || queue->compare_data != nullptr;
}

// Calls visit(rank) with a rank(queued, offered) that asks the installed
// comparison; one must be installed. The choice between the two kinds is
// made once per operation, not once per comparison.
template <typename Visit>
void queue_with_rank(const Queue* queue, Visit visit) {
    if (queue->compare != nullptr) {
        const CompareFn compare = queue->compare;
        visit([compare](const void* queued, const void* offered) {
            return compare(queued, offered);
        });
        // Falling through would run visit a second time, with a null compare_data.
        return;
    }
    const CompareDataFn compare = queue->compare_data;
    void* const data = queue->data;
    visit([compare, data](const void* queued, const void* offered) {
        return compare(queued, offered, data);
    });
}

}  // namespace

Queue* queue_create() {
    auto* queue = static_cast<Queue*>(std::malloc(sizeof(Queue)));
    if (queue != nullptr) {
        *queue = Queue{};
    }
    return queue;
}

void queue_destroy(Queue* queue) {
    // The nodes are reachable only through the record, so they go first. A null queue passes
    // through both calls harmlessly.
    queue_clear(queue);
    std::free(queue);
}

void queue_clear(Queue* queue) {
    if (queue == nullptr) {
        return;
    }
    skip_queue_clear(queue, [queue](const QueueNode* node) { release_item(queue, node->item); });
}

bool queue_push(Queue* queue, void* item) {
    if (!queue_takes(queue, item)) {
        return false;
    }
    // Height 1 is the plain list: a pushed node has no room for upper links.
    auto* node = skip_queue_node_new<QueueNode>(1);
    if (node == nullptr) {
        return false;
    }
    node->item = item;
    skip_index_push(queue, node);
    return true;
}

void* queue_pop(Queue* queue) {
    if (queue == nullptr || queue->count <= 0) {
        return nullptr;
    }
    QueueNode* node = skip_index_pop(queue);
    // The item is read before its node is freed, and skips release_item because the caller now
    // owns it.
    void* item = node->item;
    std::free(node);
    return item;
}

bool queue_insert(Queue* queue, void* item) {
    if (!queue_takes(queue, item)) {
        return false;
    }
    // An empty queue may lack a comparison: the rank built below then wraps a null pointer, but
    // nothing is queued to call it on.
    if (queue->count != 0 && !queue_has_compare(queue)) {
        return false;
    }
    int height = 0;
    QueueNode* node = skip_queue_node_for_insert(queue, &height);
    if (node == nullptr) {
        return false;
    }
    node->item = item;
    // Only the sign of the comparison counts.
    queue_with_rank(queue, [&](auto rank) {
        // True while the queued item ranks ahead. With greater values ahead, inserting 7 into 9,
        // 7, 3 gives true for 9 and false for 7, so the new 7 lands between them and pops before
        // the old one.
        skip_index_insert(queue, node, height, [rank, item](const QueueNode* queued) {
            return rank(queued->item, item) > 0;
        });
    });
    return true;
}

bool queue_erase(Queue* queue, const void* probe) {
    if (queue == nullptr || !queue_has_compare(queue)) {
        return false;
    }
    // The probe may be a queued item, so no item is released before every
    // item has been compared: the matches come back unlinked and chained.
    QueueNode* removed = nullptr;
    queue_with_rank(queue, [&](auto rank) {
        removed = skip_index_erase(queue, [rank, probe](const QueueNode* queued) {
            return rank(queued->item, probe) == 0;
        });
    });
    // Noted before the chain is freed, as the pointer must not be used afterwards.
    const bool any_removed = removed != nullptr;
    skip_queue_free(removed, [queue](const QueueNode* node) { release_item(queue, node->item); });
    return any_removed;
}

void* queue_item_at(const Queue* queue, std::int32_t position) {
    const QueueNode* node = queue != nullptr ? skip_queue_at(queue, position) : nullptr;
    return node != nullptr ? node->item : nullptr;
}

const QueueNode* queue_first(const Queue* queue) {
    return queue != nullptr ? queue->head : nullptr;
}

const QueueNode* queue_next(const QueueNode* node) {
    return node != nullptr ? node->next : nullptr;
}

void* queue_node_item(const QueueNode* node) {
    return node != nullptr ? node->item : nullptr;
}

std::int32_t queue_size(const Queue* queue) {
    return queue != nullptr ? queue->count : 0;
}

void queue_set_compare(Queue* queue, CompareFn compare) {
    if (queue != nullptr) {
        queue->compare = compare;
        queue->compare_data = nullptr;
        queue->data = nullptr;
        // Queued items keep their places and are not sorted again: 9, 7, 3 stays so even if the
        // new comparison puts the least ahead.
        skip_index_drop(queue);  // ranked under another comparison
    }
}

void queue_set_compare_data(Queue* queue, CompareDataFn compare, void* data) {
    if (queue != nullptr) {
        queue->compare = nullptr;
        queue->compare_data = compare;
        // A null compare also forgets data, so no stale pointer stays in the record.
        queue->data = compare != nullptr ? data : nullptr;
        skip_index_drop(queue);  // ranked under another comparison
    }
}

// The callback is looked up at the moment of release, so a new one also applies to items already
// queued and must suit them.
void queue_set_release(Queue* queue, ReleaseFn release) {
    if (queue != nullptr) {
        queue->release = release;
    }
}

const char* queue_version() {
    return ORDERED_QUEUE_VERSION_STRING;
}

std::int32_t queue_version_number() {
    return ORDERED_QUEUE_VERSION_NUMBER;
}
