// The commands of the programs on the ordered queue, written once over an
// ItemKind: what each program supplies is how an operand is read, how two
// items compare, how an item is released and how it is written.
#ifndef DRIVERS_ITEM_DRIVER_H
#define DRIVERS_ITEM_DRIVER_H

#include <cstdio>

#include "drivers/command_loop.h"
#include "drivers/trace.h"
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

// Runs one whole script: creates the queue (carrying on with a null one when
// that fails), installs kind->release then kind->compare, runs the command
// loop and at its end clears the queue and frees its record. Returns the run
// status.
int item_driver_run(const ItemKind* kind, DriverIo* io);

#endif
