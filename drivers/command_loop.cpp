#include "drivers/command_loop.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "drivers/io/char_class.h"
#include "drivers/io/stream_access.h"
#include "drivers/io/trace.h"

namespace {

struct StatusMessage {
    int status;
    bool with_reason;  // the text is followed by the error's text and a line end
    const char* text;
    std::size_t length;
};

// The misspelt "aplha" is part of the message callers compare against.
constexpr char kUnexpectedInput[] = "ERROR: Unexpected input\n";
constexpr char kNonAlpha[] = "ERROR: Unexpected non-aplha character\n";
constexpr char kUnknownCommand[] = "ERROR: unknown command, terminate parsing\n";
constexpr char kIntNotParsed[] = "ERROR: expected int value has not been parsed\n";
constexpr char kOutputLost[] = "ERROR: standard output could not be written: ";

constexpr StatusMessage kMessages[] = {
    {STATUS_UNEXPECTED_INPUT, false, kUnexpectedInput, sizeof kUnexpectedInput - 1},
    {STATUS_NON_ALPHA, false, kNonAlpha, sizeof kNonAlpha - 1},
    {STATUS_UNKNOWN_COMMAND, false, kUnknownCommand, sizeof kUnknownCommand - 1},
    {STATUS_INT_NOT_PARSED, false, kIntNotParsed, sizeof kIntNotParsed - 1},
    {STATUS_OUTPUT_LOST, true, kOutputLost, sizeof kOutputLost - 1},
};

// The longest message: the longest text, a reason of the C library (well
// under a hundred bytes in every locale it ships) and the line end.
constexpr std::size_t kMessageCapacity = 256;

// The error message of a status as one raw write; nothing for STATUS_OK.
// `error` is the errno value behind a message that takes a reason.
void report(int err_fd, int status, int error) {
    for (const StatusMessage& message : kMessages) {
        if (message.status != status) {
            continue;
        }
        char line[kMessageCapacity];
        std::memcpy(line, message.text, message.length);
        std::size_t length = message.length;
        if (message.with_reason) {
            const char* reason = std::strerror(error);
            const std::size_t reason_length = strnlen(reason, kMessageCapacity - length - 1);
            std::memcpy(line + length, reason, reason_length);
            length += reason_length;
            line[length++] = '\n';
        }
        // Standard error is the last place left to tell of a failure, so a
        // message that cannot be written there is given up: the result of
        // the write has no use.
        [[maybe_unused]] const ssize_t written = write(err_fd, line, length);
        return;
    }
}

// What run_command returns for 'q': it ends the loop like an error, and
// the run then ends with STATUS_OK. Set apart from every run status.
constexpr int kQuit = -1;

// Runs the command of a byte that is no white space; the status that ends
// the run (kQuit at 'q'), or STATUS_OK. A letter without a command is an
// unknown command, any other byte no letter. One switch on the byte, so
// the common command costs one dispatch.
int run_command(const DriverTable* table, void* context, DriverIo* io, int byte) {
    switch (byte) {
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
            trace_size(&io->out, table->size(context));
            return STATUS_OK;
        case 'c':
            trace_fixed(&io->out, TRACE_CLEAR);
            table->clear(context);
            return STATUS_OK;
        case 'q':
            trace_fixed(&io->out, TRACE_EXIT);
            return kQuit;
        default:
            return char_is_letter(byte) ? STATUS_UNKNOWN_COMMAND : STATUS_NON_ALPHA;
    }
}

// The next byte that is not white space, or EOF (end of input or a failed
// read). The white space that the stream's buffer holds is skipped in place;
// the stream is read, by getc, only where its buffer runs out, just where a
// getc of every byte would read it. White space lies at or below ' ', so
// the one comparison settles every byte above it.
int next_command_byte(std::FILE* in) {
    const char* bytes = nullptr;
    const std::size_t count = stream_buffered(in, &bytes);
    for (std::size_t taken = 0; taken < count; ++taken) {
        const auto byte = static_cast<unsigned char>(bytes[taken]);
        if (byte > ' ' || !char_is_space(byte)) {
            stream_consume(in, taken + 1);
            return byte;
        }
    }
    stream_consume(in, count);
    int byte = getc_unlocked(in);
    while (char_is_space(byte)) {
        byte = getc_unlocked(in);
    }
    return byte;
}

}  // namespace

int command_loop_run(const DriverTable* table, void* context, DriverIo* io) {
    int status = STATUS_OK;
    // A single-byte read yields a byte, or EOF at end of input and on a read
    // error; the stream's error indicator tells the two apart.
    for (;;) {
        const int byte = next_command_byte(io->in);
        if (byte == EOF) {
            break;
        }
        status = run_command(table, context, io, byte);
        // The operand readers stop at a failed read, but a stream's read
        // error is not final: a later read may yield bytes again, which would
        // go on with a script that has a hole in it. So nothing more is read.
        if (status != STATUS_OK || stream_error(io->in)) {
            break;
        }
    }
    if (status == kQuit) {
        status = STATUS_OK;
    }
    // Ahead of what a command made of its operand (STATUS_INT_NOT_PARSED),
    // since the operand was not there to be read.
    if (stream_error(io->in)) {
        status = STATUS_UNEXPECTED_INPUT;
    }
    report(io->err_fd, status, 0);
    table->finish(context);
    return status;
}

int command_loop_flush_output(DriverIo* io, int status) {
    std::FILE* out = io->out.stream;
    const bool flushed = std::fflush(out) == 0;
    const int flush_error = errno;
    if (flushed && ferror(out) == 0) {
        return status;
    }
    // The first failure's reason; a failure outside every trace line (the
    // flush just made, or the library's own flush of a line-buffered stream
    // before a read) has only the flush's, or none that is known.
    int error = trace_take_write_error(&io->out);
    if (error == 0) {
        error = flushed ? EIO : flush_error;
    }
    report(io->err_fd, STATUS_OUTPUT_LOST, error);
    return STATUS_OUTPUT_LOST;
}

DriverIo driver_io(std::FILE* in, std::FILE* out, int err_fd) {
    return DriverIo{in, trace_output(out), err_fd};
}

DriverIo driver_standard_io() {
    return driver_io(stdin, stdout, STDERR_FILENO);
}
