#include <cstdlib>

#include "drivers/boxed_int_item.h"
#include "drivers/io/operand.h"
#include "drivers/item_driver.h"
#include "drivers/programs.h"

std::int32_t compare_int_items(const void* first, const void* second) {
    const std::int32_t a = *static_cast<const std::int32_t*>(first);
    const std::int32_t b = *static_cast<const std::int32_t*>(second);
    if (a == b) {
        return 0;
    }
    return a > b ? 1 : -1;
}

void release_int_item(void* item) {
    std::free(item);
}

namespace {

// Every operand is read into this one variable; its address is the erase
// probe, so the probe needs no allocation and outlives the erase call.
std::int32_t operand_value;

// No number, or one out of range, ends the run.
OperandResult read_int_operand(std::FILE* in, void** item) {
    if (operand_read_int_on_sound_stream(in, &operand_value) != OPERAND_INT_READ) {
        return OPERAND_NOT_PARSED;
    }
    auto* cell = static_cast<std::int32_t*>(std::malloc(sizeof(std::int32_t)));
    if (cell == nullptr) {
        return OPERAND_DROPPED;
    }
    *cell = operand_value;
    *item = cell;
    return OPERAND_READ;
}

OperandResult read_int_probe(std::FILE* in, void** probe) {
    if (operand_read_int_on_sound_stream(in, &operand_value) != OPERAND_INT_READ) {
        return OPERAND_NOT_PARSED;
    }
    *probe = &operand_value;
    return OPERAND_READ;
}

constexpr ItemKind kBoxedIntKind = {
    read_int_operand,    // read_item
    read_int_probe,      // read_probe
    nullptr,             // release_probe: the probe is operand_value itself
    release_int_item,    // release
    compare_int_items,   // compare
    trace_put_int_item,  // write
};

}  // namespace

const ProgramUsage boxed_int_driver_usage = {
    "boxed_int_driver",                                        // program
    "signed 32-bit integers, each in a heap cell of its own",  // items
    "N",                                                       // operand
    "N: an integer, decimal, 0x hexadecimal or 0 octal.",      // operand_rule
    USAGE_INTEGER_EXIT,                                        // integer_exit
};

int boxed_int_driver_run(DriverIo* io) {
    return item_driver_run<kBoxedIntKind>(io);
}
