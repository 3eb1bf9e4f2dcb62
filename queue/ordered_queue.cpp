#include "queue/ordered_queue.h"

#include <cstdlib>

namespace {

void release_item(const Queue* queue, void* item) {
    if (queue->release != nullptr) {
        queue->release(item);
    } else {
        std::free(item);
    }
}

// A full queue refuses more items, so that count, a signed 32-bit value,
// can never overflow and go on lying about the list.
bool queue_is_full(const Queue* queue) {
    return queue->count == INT32_MAX;
}

QueueNode* node_create(void* item) {
    auto* node = static_cast<QueueNode*>(std::malloc(sizeof(QueueNode)));
    if (node != nullptr) {
        node->item = item;
        node->next = nullptr;
    }
    return node;
}

void append_node(Queue* queue, QueueNode* node) {
    if (queue->tail == nullptr) {
        queue->head = node;
    } else {
        queue->tail->next = node;
    }
    queue->tail = node;
    queue->count += 1;
}

// A queue of one item is in order whatever the comparison; a longer one
// only while every item has come in by insert under the installed
// comparison (see queue_insert). Removals keep an order, pushes lose it.
bool queue_known_in_order(const Queue* queue) {
    return queue->in_order || queue->count == 1;
}

bool queue_has_compare(const Queue* queue) {
    return queue->compare != nullptr || queue->compare_data != nullptr;
}

// Calls visit(rank) with a rank(queued, offered) that asks the installed
// comparison; one must be installed. The choice between the two kinds is
// made once per operation, not once per comparison, so a walk under a plain
// CompareFn costs what it did before the kind with data existed.
template <typename Visit>
auto queue_with_rank(const Queue* queue, Visit visit) {
    if (queue->compare != nullptr) {
        const CompareFn compare = queue->compare;
        return visit([compare](const void* queued, const void* offered) {
            return compare(queued, offered);
        });
    }
    const CompareDataFn compare = queue->compare_data;
    void* const data = queue->data;
    return visit([compare, data](const void* queued, const void* offered) {
        return compare(queued, offered, data);
    });
}

// Unlinks the head node and returns its item; the queue must not be empty.
void* detach_head(Queue* queue) {
    QueueNode* node = queue->head;
    void* item = node->item;
    queue->head = node->next;
    std::free(node);
    queue->count -= 1;
    if (queue->head == nullptr) {
        queue->tail = nullptr;
    }
    return item;
}

}  // namespace

Queue* queue_create() {
    auto* queue = static_cast<Queue*>(std::malloc(sizeof(Queue)));
    if (queue != nullptr) {
        queue->head = nullptr;
        queue->tail = nullptr;
        queue->release = nullptr;
        queue->compare = nullptr;
        queue->count = 0;
        queue->compare_data = nullptr;
        queue->data = nullptr;
        queue->in_order = false;
    }
    return queue;
}

void queue_destroy(Queue* queue) {
    queue_clear(queue);
    std::free(queue);
}

void queue_clear(Queue* queue) {
    if (queue == nullptr) {
        return;
    }
    QueueNode* node = queue->head;
    while (node != nullptr) {
        QueueNode* next = node->next;
        release_item(queue, node->item);
        std::free(node);
        node = next;
    }
    queue->head = nullptr;
    queue->tail = nullptr;
    queue->count = 0;
}

bool queue_push(Queue* queue, void* item) {
    if (queue == nullptr || item == nullptr || queue_is_full(queue)) {
        return false;
    }
    QueueNode* node = node_create(item);
    if (node == nullptr) {
        return false;
    }
    append_node(queue, node);
    // Never compared, so nothing is known of its rank.
    queue->in_order = false;
    return true;
}

void* queue_pop(Queue* queue) {
    if (queue == nullptr || queue->count <= 0) {
        return nullptr;
    }
    return detach_head(queue);
}

bool queue_insert(Queue* queue, void* item) {
    if (queue == nullptr || item == nullptr || queue_is_full(queue)) {
        return false;
    }
    if (queue->count == 0) {
        return queue_push(queue, item);
    }
    if (!queue_has_compare(queue)) {
        return false;
    }
    QueueNode* node = node_create(item);
    if (node == nullptr) {
        return false;
    }
    // Find the first node that does not rank ahead of the new item; only the
    // sign of the comparison counts. In a queue known to be in order every
    // node ranks ahead of the item when the tail does, so one comparison
    // with the tail settles an append; otherwise that walk ends at the tail
    // at the latest, which has already answered.
    const bool in_order = queue_known_in_order(queue);
    QueueNode* const stop = in_order ? queue->tail : nullptr;
    QueueNode* previous = nullptr;
    QueueNode* current = queue->head;
    queue_with_rank(queue, [&](auto rank) {
        if (in_order && rank(queue->tail->item, item) > 0) {
            current = nullptr;
            return;
        }
        while (current != stop && rank(current->item, item) > 0) {
            previous = current;
            current = current->next;
        }
    });
    // An insert into an ordered queue keeps it in order.
    queue->in_order = in_order;
    if (current == nullptr) {
        append_node(queue, node);
        return true;
    }
    node->next = current;
    if (previous == nullptr) {
        queue->head = node;
    } else {
        previous->next = node;
    }
    queue->count += 1;
    return true;
}

bool queue_erase(Queue* queue, const void* probe) {
    if (queue == nullptr || !queue_has_compare(queue)) {
        return false;
    }
    // The probe may be a queued item, so no item is released before every
    // item has been compared: the matches are unlinked during the walk and
    // chained, in order, through their own next pointers.
    QueueNode* removed = nullptr;
    QueueNode** removed_end = &removed;
    QueueNode** link = &queue->head;
    QueueNode* kept = nullptr;
    queue_with_rank(queue, [&](auto rank) {
        while (*link != nullptr) {
            QueueNode* current = *link;
            if (rank(current->item, probe) == 0) {
                *link = current->next;
                *removed_end = current;
                removed_end = &current->next;
                queue->count -= 1;
            } else {
                kept = current;
                link = &current->next;
            }
        }
    });
    *removed_end = nullptr;
    // The last node kept ends the list; none kept leaves the queue empty.
    queue->tail = kept;
    const bool any_removed = removed != nullptr;
    while (removed != nullptr) {
        QueueNode* next = removed->next;
        release_item(queue, removed->item);
        std::free(removed);
        removed = next;
    }
    return any_removed;
}

void* queue_item_at(const Queue* queue, std::int32_t position) {
    if (queue == nullptr || position < 0) {
        return nullptr;
    }
    const QueueNode* node = queue->head;
    for (std::int32_t step = 0; node != nullptr && step < position; ++step) {
        node = node->next;
    }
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
        queue->in_order = false;  // ranked under another comparison
    }
}

void queue_set_compare_data(Queue* queue, CompareDataFn compare, void* data) {
    if (queue != nullptr) {
        queue->compare = nullptr;
        queue->compare_data = compare;
        queue->data = compare != nullptr ? data : nullptr;
        queue->in_order = false;  // ranked under another comparison
    }
}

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
