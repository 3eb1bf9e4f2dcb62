// skip_queue: what both queue libraries do around the skip index, on a
// record of skip_index.h: the limit of the count, the nodes and their
// allocation, the walk to a position, and the release of a chain of nodes.
// Each library keeps only what is its own: what a node holds, the
// callbacks, the version. Internal; never installed.
#ifndef SKIP_INDEX_SKIP_QUEUE_H
#define SKIP_INDEX_SKIP_QUEUE_H

#include <cstdint>
#include <cstdlib>

#include "skip_index/skip_index.h"

// A full list refuses more nodes, so that count, a signed 32-bit value, can
// never overflow and go on lying about the list.
template <typename Record>
static bool skip_queue_is_full(const Record* record) {
    return record->count == INT32_MAX;
}

// An uninitialised node with room for the links of its height; the links
// are set when it is linked in. Null when there is no memory.
template <typename Node>
static Node* skip_queue_node_new(int height) {
    return static_cast<Node*>(std::malloc(skip_index_node_size<Node>(height)));
}

// A node for the next insert, of the height it draws (*height). The height
// is drawn on a copy of the state, which the record takes only when the
// node is there: an insert refused for want of memory leaves the record as
// it was.
template <typename Record>
static SkipIndexNode<Record>* skip_queue_node_for_insert(Record* record, int* height) {
    std::uint64_t state = record->level_state;
    *height = skip_index_next_height(record, &state);
    auto* node = skip_queue_node_new<SkipIndexNode<Record>>(*height);
    if (node != nullptr) {
        record->level_state = state;
    }
    return node;
}

// The node at position (0 is the head); null outside 0 to count - 1.
template <typename Record>
static const SkipIndexNode<Record>* skip_queue_at(const Record* record, std::int32_t position) {
    if (position < 0) {
        return nullptr;
    }
    const SkipIndexNode<Record>* node = record->head;
    for (std::int32_t step = 0; node != nullptr && step < position; ++step) {
        node = node->next;
    }
    return node;
}

// Hands each node of a chain linked through `next`, first to last, to
// release(node) for what it holds, then frees it.
template <typename Node, typename Release>
static void skip_queue_free(Node* node, Release release) {
    while (node != nullptr) {
        Node* next = node->next;
        release(node);
        std::free(node);
        node = next;
    }
}

// Frees every node, head to tail, as skip_queue_free does, and leaves the
// list empty; the height generator goes on from its state.
template <typename Record, typename Release>
static void skip_queue_clear(Record* record, Release release) {
    skip_queue_free(record->head, release);
    skip_index_reset(record);
}

#endif
