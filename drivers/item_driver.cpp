#include "drivers/item_driver.h"

#include <cstdlib>

namespace {

struct ItemDriver {
    Queue* queue;  // null when creation failed; every operation copes
    const ItemKind* kind;
};

using QueueAddFn = bool (*)(Queue*, void*);

// A command whose operand is not in hand: dropped silently, or the run ends.
int status_without_operand(OperandResult read) {
    return read == OPERAND_NOT_PARSED ? STATUS_INT_NOT_PARSED : STATUS_OK;
}

// 'a' and 'i': the line shows the item before a refused one is released.
int add_item(void* context, DriverIo* io, QueueAddFn add, TraceOperation operation) {
    auto* driver = static_cast<ItemDriver*>(context);
    void* item = nullptr;
    OperandResult read = driver->kind->read_item(io->in, &item);
    if (read != OPERAND_READ) {
        return status_without_operand(read);
    }
    bool accepted = add(driver->queue, item);
    trace_result(&io->out, operation, driver->kind->write, item, accepted);
    if (!accepted) {
        driver->kind->release(item);
    }
    return STATUS_OK;
}

int command_push(void* context, DriverIo* io) {
    return add_item(context, io, queue_push, TRACE_PUSH);
}

int command_insert(void* context, DriverIo* io) {
    return add_item(context, io, queue_insert, TRACE_INSERT);
}

int command_erase(void* context, DriverIo* io) {
    auto* driver = static_cast<ItemDriver*>(context);
    void* probe = nullptr;
    OperandResult read = driver->kind->read_probe(io->in, &probe);
    if (read != OPERAND_READ) {
        return status_without_operand(read);
    }
    bool removed = queue_erase(driver->queue, probe);
    trace_result(&io->out, TRACE_ERASE, driver->kind->write, probe, removed);
    if (driver->kind->release_probe != nullptr) {
        driver->kind->release_probe(probe);
    }
    return STATUS_OK;
}

void command_pop(void* context, DriverIo* io) {
    auto* driver = static_cast<ItemDriver*>(context);
    void* item = queue_pop(driver->queue);
    if (item == nullptr) {
        trace_fixed(&io->out, TRACE_POP_NULL);
        return;
    }
    trace_pop(&io->out, driver->kind->write, item);
    driver->kind->release(item);
}

// One pass with the cursor, not an item_at walk per position. The size is
// still taken first and bounds the lines; a position that the walk does not
// reach yields no item and writes the 'NULL' line, as item_at would.
void command_print(void* context, DriverIo* io) {
    auto* driver = static_cast<ItemDriver*>(context);
    const std::int32_t size = queue_size(driver->queue);
    const QueueNode* node = queue_first(driver->queue);
    for (std::int32_t position = 0; position < size; ++position) {
        const void* item = queue_node_item(node);
        if (item == nullptr) {
            trace_print_null(&io->out, position);
        } else {
            trace_print(&io->out, position, driver->kind->write, item);
        }
        node = queue_next(node);
    }
}

std::int32_t command_size(void* context) {
    return queue_size(static_cast<ItemDriver*>(context)->queue);
}

void command_clear(void* context) {
    queue_clear(static_cast<ItemDriver*>(context)->queue);
}

void command_finish(void* context) {
    auto* driver = static_cast<ItemDriver*>(context);
    queue_clear(driver->queue);
    std::free(driver->queue);
    driver->queue = nullptr;
}

constexpr DriverTable kItemDriverTable = {
    command_push,    // push
    command_insert,  // insert
    command_erase,   // erase
    command_pop,     // pop
    command_print,   // print
    command_size,    // size
    command_clear,   // clear
    command_finish,  // finish
};

}  // namespace

int item_driver_run(const ItemKind* kind, DriverIo* io) {
    ItemDriver driver{queue_create(), kind};
    if (driver.queue != nullptr) {
        queue_set_release(driver.queue, kind->release);
        queue_set_compare(driver.queue, kind->compare);
    }
    return command_loop_run(&kItemDriverTable, &driver, io);
}
