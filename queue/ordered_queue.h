// ordered_queue: a singly linked queue of untyped item pointers.
//
// The queue never looks inside an item. It orders items through a CompareFn
// and disposes of the items it discards through a ReleaseFn, both installed
// by the owner. Appending goes through the kept tail pointer and the size is
// a kept count, so push, pop and size cost O(1); insert, erase and item_at
// walk from the head, O(n), because a singly linked list has no index and
// needs only one pointer of overhead per node. Visiting every item goes
// through the cursor (queue_first, queue_next), O(1) a step, never through
// item_at, which would cost O(n^2) for the whole queue.
//
// Ownership moves with the item: an item that push or insert accepts belongs
// to the queue until pop hands it back or erase/clear releases it. A refused
// item stays with the caller. Every operation accepts a null queue pointer
// and then changes nothing and reports failure or emptiness, so a program can
// carry on after queue_create failed. Nothing here prints or exits.
#ifndef ORDERED_QUEUE_H
#define ORDERED_QUEUE_H

#include <cstdint>

// Positive: first ranks ahead of second (nearer the head); zero: equal;
// negative: first ranks behind. The queue passes a queued item first and
// the caller's new item or probe second.
using CompareFn = std::int32_t (*)(const void* first, const void* second);

// Releases an item and everything it owns.
using ReleaseFn = void (*)(void* item);

struct QueueNode {
    void* item;       // exactly as handed in; never null
    QueueNode* next;  // null in the last node
};

struct Queue {
    QueueNode* head;  // taken next by queue_pop; null when empty
    QueueNode* tail;  // last node; null when empty
    ReleaseFn release;
    CompareFn compare;
    std::int32_t count;
};

// A new empty queue with no callbacks; null when the record cannot be
// allocated. The owner frees the record with std::free after queue_clear.
Queue* queue_create();

// Releases every item (ReleaseFn, else std::free) and node, head to tail.
// Keeps both callbacks and the record, so the queue is usable at once.
void queue_clear(Queue* queue);

// Appends at the tail whatever the item's rank; never calls the CompareFn.
// 1: the queue owns the item. 0 (null queue or item, no memory, or count
// already INT32_MAX): unchanged, the caller keeps the item.
bool queue_push(Queue* queue, void* item);

// Removes the head and hands its item to the caller, unreleased.
// Null when the queue is null or empty.
void* queue_pop(Queue* queue);

// Links the item in front of the first item, from the head, that does not
// rank ahead of it, so equal items pop newest first. An empty queue takes
// the item without a CompareFn; a non-empty one without it refuses.
// 1: the queue owns the item. 0 (null queue or item, no CompareFn, no
// memory, or count already INT32_MAX): unchanged, the caller keeps the item.
bool queue_insert(Queue* queue, void* item);

// Removes and releases every item that compares equal to the probe, each
// compared once and released in head-to-tail order. The probe is only
// compared, never kept. 1 when anything was removed; 0 otherwise, and
// always for a null queue or when no CompareFn is installed.
bool queue_erase(Queue* queue, const void* probe);

// Lends the item at position (0 is the head); it stays queued. Null for a
// null queue or a position outside 0 to size - 1.
void* queue_item_at(const Queue* queue, std::int32_t position);

// Traversal in one pass, head to tail:
//     for (const QueueNode* node = queue_first(queue); node != nullptr;
//          node = queue_next(node)) { use(queue_node_item(node)); }
// Items are lent, as by queue_item_at. Each step costs O(1); a cursor stays
// valid until the queue is changed, so nothing may push, insert, pop, erase
// or clear while a traversal is under way.

// The head node; null for a null or empty queue.
const QueueNode* queue_first(const Queue* queue);

// The node after `node`; null after the tail or for a null node.
const QueueNode* queue_next(const QueueNode* node);

// The item of `node`, lent; null for a null node.
void* queue_node_item(const QueueNode* node);

// The item count; 0 for a null queue.
std::int32_t queue_size(const Queue* queue);

// Install or replace a callback; null uninstalls. A null queue is ignored.
void queue_set_compare(Queue* queue, CompareFn compare);
void queue_set_release(Queue* queue, ReleaseFn release);

#endif
