#include "drivers/io/operand.h"
#include "drivers/io/trace.h"
#include "drivers/programs.h"
#include "int_queue/int_queue.h"

namespace {

using ValueFn = bool (*)(std::int32_t);

// 'a', 'i' and 'r': an operand that cannot be read, or that is out of
// range, ends the run.
int value_command(DriverIo* io, ValueFn operation, TraceOperation operation_line) {
    std::int32_t value = 0;
    if (operand_read_int_on_sound_stream(io->in, &value) != OPERAND_INT_READ) {
        return STATUS_INT_NOT_PARSED;
    }
    bool result = operation(value);
    trace_result(&io->out, operation_line, trace_put_int_item, &value, result);
    return STATUS_OK;
}

int command_push(void*, DriverIo* io) {
    return value_command(io, int_queue_push, TRACE_PUSH);
}

int command_insert(void*, DriverIo* io) {
    return value_command(io, int_queue_insert, TRACE_INSERT);
}

int command_erase(void*, DriverIo* io) {
    return value_command(io, int_queue_erase, TRACE_ERASE);
}

void command_pop(void*, DriverIo* io) {
    const std::int32_t value = int_queue_pop();
    if (value < 0) {
        trace_fixed(&io->out, TRACE_POP_NEGATIVE);
        return;
    }
    trace_pop(&io->out, trace_put_int_item, &value);
}

// One pass with the cursor; the size is taken first and bounds the lines,
// and a position past the walk's end writes -1, as item_at would give.
void command_print(void*, DriverIo* io) {
    const std::int32_t size = int_queue_size();
    const IntNode* node = int_queue_first();
    for (std::int32_t position = 0; position < size; ++position) {
        const std::int32_t value = int_queue_node_value(node);
        trace_print(&io->out, position, trace_put_int_item, &value);
        node = int_queue_next(node);
    }
}

std::int32_t command_size(void*) {
    return int_queue_size();
}

void command_clear(void*) {
    int_queue_clear();
}

// The queue is process-wide, so finishing a run is clearing it.
constexpr DriverTable kIntDriverTable = {
    command_push,    // push
    command_insert,  // insert
    command_erase,   // erase
    command_pop,     // pop
    command_print,   // print
    command_size,    // size
    command_clear,   // clear
    command_clear,   // finish
};

}  // namespace

const ProgramUsage int_driver_usage = {
    "int_driver",                                            // program
    "non-negative 32-bit integers, stored as plain values",  // items
    "N",                                                     // operand
    "N: an integer, decimal, 0x hexadecimal or 0 octal; negative values are refused.",
    USAGE_INTEGER_EXIT,  // integer_exit
};

int int_driver_run(DriverIo* io) {
    return command_loop_run(&kIntDriverTable, nullptr, io);
}
