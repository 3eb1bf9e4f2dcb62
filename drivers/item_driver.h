// The commands of the programs on the ordered queue, written once over an
// ItemKind: what each program supplies is how an operand is read, how two
// items compare, how an item is released and how it is written. The kind is
// a template argument, so that each program's commands call its own
// functions directly, with no look-up in the hot loop.
#ifndef DRIVERS_ITEM_DRIVER_H
#define DRIVERS_ITEM_DRIVER_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "drivers/command_loop.h"
#include "drivers/io/trace.h"
#include "queue/ordered_queue.h"

enum OperandResult {
    OPERAND_READ,        // an item (or probe) is in hand
    OPERAND_DROPPED,     // none: the command is dropped silently
    OPERAND_NOT_PARSED,  // none: the run ends with STATUS_INT_NOT_PARSED
};

struct ItemKind {
    // The operand of 'a' and 'i', as a new item owned by the caller.
    OperandResult (*read_item)(std::FILE* in, void** item);
    // The probe of 'r'; released after the trace line by release_probe
    // unless that is null (a probe the program keeps itself).
    OperandResult (*read_probe)(std::FILE* in, void** probe);
    void (*release_probe)(void* probe);
    ReleaseFn release;
    CompareFn compare;
    ItemWriter write;
};

// The operand reader of a kind whose reader `read` gives a new item or null,
// for items and probes alike: an unreadable operand drops the command.
template <auto read>
OperandResult item_driver_read_or_drop(std::FILE* in, void** item) {
    *item = read(in);
    return *item != nullptr ? OPERAND_READ : OPERAND_DROPPED;
}

// The context of every command below is the run's Queue itself, null when
// creation failed (every queue operation copes with that).

// The status of a command whose operand was not read (OPERAND_DROPPED or
// OPERAND_NOT_PARSED): STATUS_OK, the command dropped silently, or the
// status that ends the run.
constexpr int item_driver_unread_status(OperandResult read) {
    return read == OPERAND_NOT_PARSED ? STATUS_INT_NOT_PARSED : STATUS_OK;
}

// 'a' and 'i': the line shows the item before a refused one is released.
template <const ItemKind& kKind, bool (*add)(Queue*, void*), TraceOperation operation>
int item_driver_add(void* context, DriverIo* io) {
    auto* queue = static_cast<Queue*>(context);
    void* item = nullptr;
    const OperandResult read = kKind.read_item(io->in, &item);
    if (read != OPERAND_READ) {
        return item_driver_unread_status(read);
    }
    const bool accepted = add(queue, item);
    trace_result(&io->out, operation, kKind.write, item, accepted);
    if (!accepted) {
        kKind.release(item);
    }
    return STATUS_OK;
}

template <const ItemKind& kKind>
int item_driver_erase(void* context, DriverIo* io) {
    auto* queue = static_cast<Queue*>(context);
    void* probe = nullptr;
    const OperandResult read = kKind.read_probe(io->in, &probe);
    if (read != OPERAND_READ) {
        return item_driver_unread_status(read);
    }
    const bool removed = queue_erase(queue, probe);
    trace_result(&io->out, TRACE_ERASE, kKind.write, probe, removed);
    if (kKind.release_probe != nullptr) {
        kKind.release_probe(probe);
    }
    return STATUS_OK;
}

template <const ItemKind& kKind>
void item_driver_pop(void* context, DriverIo* io) {
    auto* queue = static_cast<Queue*>(context);
    void* item = queue_pop(queue);
    if (item == nullptr) {
        trace_fixed(&io->out, TRACE_POP_NULL);
        return;
    }
    trace_pop(&io->out, kKind.write, item);
    kKind.release(item);
}

// One pass with the cursor, not an item_at walk per position. The size is
// still taken first and bounds the lines; a position that the walk does not
// reach yields no item and writes the 'NULL' line, as item_at would.
template <const ItemKind& kKind>
void item_driver_print(void* context, DriverIo* io) {
    auto* queue = static_cast<Queue*>(context);
    const std::int32_t size = queue_size(queue);
    const QueueNode* node = queue_first(queue);
    for (std::int32_t position = 0; position < size; ++position) {
        const void* item = queue_node_item(node);
        if (item == nullptr) {
            trace_print_null(&io->out, position);
        } else {
            trace_print(&io->out, position, kKind.write, item);
        }
        node = queue_next(node);
    }
}

std::int32_t item_driver_size(void* context);
void item_driver_clear(void* context);
// Clears the queue and frees its record.
void item_driver_finish(void* context);

template <const ItemKind& kKind>
inline constexpr DriverTable kItemDriverTable = {
    item_driver_add<kKind, queue_push, TRACE_PUSH>,      // push
    item_driver_add<kKind, queue_insert, TRACE_INSERT>,  // insert
    item_driver_erase<kKind>,                            // erase
    item_driver_pop<kKind>,                              // pop
    item_driver_print<kKind>,                            // print
    item_driver_size,                                    // size
    item_driver_clear,                                   // clear
    item_driver_finish,                                  // finish
};

// Creates the queue and installs kind->release then kind->compare; null
// when creation failed, and the run carries on with it.
Queue* item_driver_start(const ItemKind* kind);

// Runs one whole script: creates the queue, runs the command loop and at its
// end clears the queue and frees its record. Returns the run status.
template <const ItemKind& kKind>
int item_driver_run(DriverIo* io) {
    return command_loop_run(&kItemDriverTable<kKind>, item_driver_start(&kKind), io);
}

#endif
