#include "drivers/item_driver.h"

#include <cstdlib>

std::int32_t item_driver_size(void* context) {
    return queue_size(static_cast<ItemDriver*>(context)->queue);
}

void item_driver_clear(void* context) {
    queue_clear(static_cast<ItemDriver*>(context)->queue);
}

void item_driver_finish(void* context) {
    auto* driver = static_cast<ItemDriver*>(context);
    queue_clear(driver->queue);
    std::free(driver->queue);
    driver->queue = nullptr;
}

ItemDriver item_driver_start(const ItemKind* kind) {
    ItemDriver driver{queue_create()};
    if (driver.queue != nullptr) {
        queue_set_release(driver.queue, kind->release);
        queue_set_compare(driver.queue, kind->compare);
    }
    return driver;
}
