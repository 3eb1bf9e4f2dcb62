/*
 * Finds the greatest value by ranking pointers to the values in a temporary queue and popping its
 * head, then destroys the queue.
 */
#include "host_ranks.h"

#include <queue/ordered_queue.h>

namespace {

int32_t host_greater_first(const void* first, const void* second) {
    const int a = *static_cast<const int*>(first);
    const int b = *static_cast<const int*>(second);
    if (a == b) {
        return 0;
    }
    return a > b ? 1 : -1;
}

// The items are pointers into the caller's array, which the queue does not own, so releasing one
// frees nothing.
void host_keep(void*) {}

}  // namespace

// -1 when there are no values or no memory.
int host_greatest(const int* values, std::size_t count) {
    Queue* queue = queue_create();
    if (queue == nullptr) {
        return -1;
    }
    queue_set_compare(queue, host_greater_first);
    queue_set_release(queue, host_keep);
    for (std::size_t index = 0; index < count; ++index) {
        (void)queue_insert(queue, const_cast<int*>(&values[index]));
    }
    const int* head = static_cast<const int*>(queue_pop(queue));
    const int greatest = head == nullptr ? -1 : *head;
    queue_destroy(queue);
    return greatest;
}
