/*
 * Turns the untyped context back into the queue that item_driver_start made, until
 * item_driver_finish frees it.
 */
#include "drivers/item_driver.h"

#include <cstdlib>

std::int32_t item_driver_size(void* context) {
    return queue_size(static_cast<Queue*>(context));
}

void item_driver_clear(void* context) {
    queue_clear(static_cast<Queue*>(context));
}

void item_driver_finish(void* context) {
    auto* queue = static_cast<Queue*>(context);
    // Must precede the free, which takes the record this call needs.
    queue_clear(queue);
    std::free(queue);
}

Queue* item_driver_start(const ItemKind* kind) {
    Queue* queue = queue_create();
    if (queue != nullptr) {
        // Both are set while the queue is still empty.
        queue_set_release(queue, kind->release);
        queue_set_compare(queue, kind->compare);
    }
    return queue;
}
