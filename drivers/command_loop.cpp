#include "drivers/command_loop.h"

#include <unistd.h>

#include <cstddef>

#include "drivers/char_class.h"
#include "drivers/trace.h"

namespace {

struct StatusMessage {
    int status;
    const char* text;
    std::size_t length;
};

// The misspelt "aplha" is part of the message callers compare against.
constexpr char kUnexpectedInput[] = "ERROR: Unexpected input\n";
constexpr char kNonAlpha[] = "ERROR: Unexpected non-aplha character\n";
constexpr char kUnknownCommand[] = "ERROR: unknown command, terminate parsing\n";
constexpr char kIntNotParsed[] = "ERROR: expected int value has not been parsed\n";

constexpr StatusMessage kMessages[] = {
    {STATUS_UNEXPECTED_INPUT, kUnexpectedInput, sizeof kUnexpectedInput - 1},
    {STATUS_NON_ALPHA, kNonAlpha, sizeof kNonAlpha - 1},
    {STATUS_UNKNOWN_COMMAND, kUnknownCommand, sizeof kUnknownCommand - 1},
    {STATUS_INT_NOT_PARSED, kIntNotParsed, sizeof kIntNotParsed - 1},
};

// Runs the command of a lower-case command letter; the status that ends the
// run, or STATUS_OK. Any other letter is an unknown command.
int run_command(const DriverTable* table, void* context, const DriverIo* io, int letter) {
    switch (letter) {
        case 'a':
            return table->push(context, io);
        case 'i':
            return table->insert(context, io);
        case 'r':
            return table->erase(context, io);
        case 'g':
            table->pop(context, io);
            return STATUS_OK;
        case 'p':
            table->print(context, io);
            return STATUS_OK;
        case 's':
            trace_size(io->out, table->size(context));
            return STATUS_OK;
        case 'c':
            trace_line(io->out, TRACE_CLEAR);
            table->clear(context);
            return STATUS_OK;
        default:
            return STATUS_UNKNOWN_COMMAND;
    }
}

}  // namespace

void command_loop_report(int err_fd, int status) {
    for (const StatusMessage& message : kMessages) {
        if (message.status == status) {
            // Nothing else goes to standard error, so a failed write has
            // nowhere to be reported.
            if (write(err_fd, message.text, message.length) < 0) {
            }
            return;
        }
    }
}

int command_loop_run(const DriverTable* table, void* context, const DriverIo* io) {
    int status = STATUS_OK;
    // A single-byte read yields a byte or end of input (a read error counts as
    // end of input), never nothing at all, so STATUS_UNEXPECTED_INPUT cannot
    // arise from this read.
    for (int byte = getc_unlocked(io->in); byte != EOF; byte = getc_unlocked(io->in)) {
        if (char_is_space(byte)) {
            continue;
        }
        if (!char_is_letter(byte)) {
            status = STATUS_NON_ALPHA;
            break;
        }
        if (byte == 'q') {
            trace_line(io->out, TRACE_EXIT);
            break;
        }
        status = run_command(table, context, io, byte);
        if (status != STATUS_OK) {
            break;
        }
    }
    command_loop_report(io->err_fd, status);
    table->finish(context);
    return status;
}

DriverIo driver_standard_io() {
    return DriverIo{stdin, stdout, STDERR_FILENO};
}
